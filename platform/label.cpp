#include "platform/label.h"

#include <QMouseEvent>

namespace zentik {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Moves are taken, and dropped, here so that they never reach the panel below.
    setMouseTracking(true);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    clicks.Press(*event);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    clicks.Release(*event, rect().contains(event->position().toPoint()));
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    clicks.DoubleClick(*event);
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace zentik
