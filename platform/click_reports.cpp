/*
 * Turns the control's own left-button events into Click and DblClick reports. A left press sets
 * pressed_. A left release inside the control then fires onClick. A double-click fires onDblClick
 * and clears pressed_, so the release that follows it reports nothing. The filter swallows every
 * press, release and double-click of the control, of any button.
 */
#include "platform/click_reports.h"

#include <QMouseEvent>
#include <QWidget>

namespace zentik {

ClickReports::ClickReports(QWidget& control) : QObject(&control), control_(control)
{
    control.installEventFilter(this);
}

bool ClickReports::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != &control_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                                 type != QEvent::MouseButtonDblClick)) {
        return false;
    }
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    // Returning true here swallows right and middle button events as well, without reporting them.
    if (mouse.button() != Qt::LeftButton) return true;
    switch (type) {
    case QEvent::MouseButtonPress: pressed_ = true; break;
    case QEvent::MouseButtonRelease: {
        // A press that is dragged off the control and released outside it clears pressed_ without
        // a Click.
        const bool clicked = pressed_ && control_.rect().contains(mouse.position().toPoint());
        pressed_ = false;
        if (clicked && onClick) onClick();
        break;
    }
    default:
        pressed_ = false;
        if (onDblClick) onDblClick();
        break;
    }
    return true;
}

}  // namespace zentik
