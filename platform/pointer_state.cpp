/*
 * Packs Qt's mouse button and modifier flags into small bit sets for handlers.
 */
#include "platform/pointer_state.h"

#include <QMouseEvent>

namespace zentik {

std::int16_t ButtonState(const QMouseEvent& event)
{
    const Qt::MouseButtons buttons = event.buttons();
    // Reads buttons(), all buttons held at the event, not the one that caused it. Left plus middle
    // gives 1|4 = 5, and other buttons add nothing.
    return static_cast<std::int16_t>((buttons.testFlag(Qt::LeftButton) ? 1 : 0) |
                                     (buttons.testFlag(Qt::RightButton) ? 2 : 0) |
                                     (buttons.testFlag(Qt::MiddleButton) ? 4 : 0));
}

std::int16_t ShiftState(const QMouseEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Meta and keypad modifiers are not mapped. Shift with Alt gives 1|4 = 5.
    return static_cast<std::int16_t>((modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
                                     (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
                                     (modifiers.testFlag(Qt::AltModifier) ? 4 : 0));
}

}  // namespace zentik
