#pragma once

#include <cstdint>

#include "viewer/view_state.h"

namespace zentik {

constexpr std::int16_t kEscape = 27;

enum class KeyEffect { None, Quit };

// Applies one typed character to the state: Esc asks to quit, the space bar
// moves to the next view, and the step keys leave a command for the next step.
KeyEffect HandleKey(ViewState& state, const std::int16_t& characterCode);

}  // namespace zentik
