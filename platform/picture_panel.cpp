#include "platform/picture_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/pointer_state.h"

namespace zentik {

PicturePanel::PicturePanel(QWidget* parent) : QFrame(parent), clicks(*new ClickReports(*this))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // the classic 2-pixel sunken panel
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::SetPicture(const Picture& picture)
{
    picture_ = picture;
    if (isVisible()) repaint(contentsRect());
}

void PicturePanel::SetShown(bool shown)
{
    if (shown == isVisibleTo(parentWidget())) return;
    setVisible(shown);
    if (shown) {
        repaint();
    } else if (parentWidget() != nullptr) {
        parentWidget()->repaint(geometry());
    }
}

void PicturePanel::paintEvent(QPaintEvent* event)
{
    const QRect inside = contentsRect();
    {
        // The frame's lines are one device pixel wide whatever the scale, so
        // above scale 1 they leave part of the frame bare, and this panel
        // paints opaquely: the frame's own place is filled first.
        QPainter painter(this);
        painter.setClipRegion(event->region().subtracted(inside));
        painter.fillRect(rect(), palette().window());
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRegion(event->region().intersected(inside));
    // The background shows only where no picture covers the inside.
    const QRect covered = QRect(inside.topLeft(), picture_.size()).intersected(inside);
    for (const QRect& bare : QRegion(inside).subtracted(covered)) painter.fillRect(bare, palette().window());
    if (!picture_.isNull()) painter.drawPixmap(inside.topLeft(), picture_);
}

void PicturePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!onMouseMove) return;
    const QPointF inner = event->position() - QPointF(contentsRect().topLeft());
    const float x = static_cast<float>(inner.x());
    const float y = static_cast<float>(inner.y());
    onMouseMove(ButtonState(*event), ShiftState(*event), x, y);
}

void PicturePanel::keyPressEvent(QKeyEvent* event)
{
    // Only keys that produce a character are reported; the rest do nothing.
    const QString text = event->text();
    if (text.isEmpty() || !onKeyPress) return;
    const std::int16_t characterCode = static_cast<std::int16_t>(text.at(0).unicode());
    onKeyPress(characterCode);
}

}  // namespace zentik
