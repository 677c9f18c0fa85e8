#include "platform/label.h"

#include <QMouseEvent>

namespace zentik {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent), clicks(*new ClickReports(*this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    // Moves are taken, and dropped, here so that they never reach the panel below.
    setMouseTracking(true);
}

void Label::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace zentik
