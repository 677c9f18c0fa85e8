#include "platform/picture_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/frame_lines.h"
#include "platform/pointer_state.h"

namespace zentik {

PicturePanel::PicturePanel(QWidget* parent) : QFrame(parent), clicks(*new ClickReports(*this))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // the classic 2-pixel sunken panel; paintEvent draws it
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

void PicturePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    // The background shows only where no picture covers the inside.
    const QRect covered = QRect(inside.topLeft(), picture_.size()).intersected(inside);
    for (const QRect& bare : QRegion(inside).subtracted(covered)) painter.fillRect(bare, palette().window());
    if (!picture_.isNull()) painter.drawPixmap(inside.topLeft(), picture_);
    // The frame goes over the picture's edge: on an enlarged screen the two
    // may share a screen pixel, which then shows the frame.
    FillFrameLine(painter, rect(), palette().color(QPalette::Dark), palette().color(QPalette::Light));
    FillFrameLine(painter, rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Shadow),
                  palette().color(QPalette::Midlight));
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
