#pragma once

#include <cstdint>

class QMouseEvent;

namespace zentik {

// Button and shift states as bit sets: left 1, right 2, middle 4; shift 1, ctrl 2, alt 4.
std::int16_t ButtonState(const QMouseEvent& event);
std::int16_t ShiftState(const QMouseEvent& event);

}  // namespace zentik
