#include "platform/label.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/frame_lines.h"

namespace zentik {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent), clicks(*new ClickReports(*this))
{
    // A one-pixel border that paintEvent draws: on an enlarged screen a
    // frame's own line stays one screen pixel wide, or strays inside.
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    // Moves are taken, and dropped, here so that they never reach the panel below.
    setMouseTracking(true);
}

void Label::IndentAsInAFrame()
{
    setIndent(fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
    indentMeasured_ = true;
}

void Label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    const QColor border = palette().color(foregroundRole());
    FillFrameLine(painter, rect(), border, border);
}

void Label::changeEvent(QEvent* event)
{
    // Measuring a font loads it, which need not hold up the start of the
    // program: a hidden label measures when it is first shown.
    if (event->type() == QEvent::FontChange) {
        indentMeasured_ = false;
        if (isVisible()) IndentAsInAFrame();
    }
    QLabel::changeEvent(event);
}

void Label::showEvent(QShowEvent* event)
{
    if (!indentMeasured_) IndentAsInAFrame();
    QLabel::showEvent(event);
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace zentik
