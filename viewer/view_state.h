#pragma once

#include <cstdint>
#include <variant>

namespace zentik {

// The pacing count keeps the kind of number it was stored as: the 32-bit start
// value, or the single-precision figure the mouse computes.
using PacingCount = std::variant<std::int32_t, float>;

double NumericValue(const PacingCount& k);

// Run and view state of the viewer window. Every field starts at 0.
struct ViewState {
    PacingCount k{std::int32_t{0}};
    std::int16_t l = 0;   // phase within the running cycle
    std::int16_t m = 0;   // 1 while running backward
    std::int16_t mm = 0;  // 1 while running forward after a run-forward command
    std::int16_t n = 0;   // run state (1 running, 0 stopped) or a pending step command
    std::int16_t gh = 0;  // view mode
};

// Values of n.
namespace step {
constexpr std::int16_t kStopped = 0;
constexpr std::int16_t kRunning = 1;
constexpr std::int16_t kRunBackward = -1;
constexpr std::int16_t kRunForward = 3;
constexpr std::int16_t kStopOrStepBack = -2;
constexpr std::int16_t kStopOrStepForward = 2;
}  // namespace step

// Values of gh, in the order the view cycles through them.
namespace view {
constexpr std::int16_t kPerspective = 0;  // perspective phases with a close-up inset
constexpr std::int16_t kExplanation = 1;  // explanatory page with the small title scene
constexpr std::int16_t kFront = 2;        // front-view phases, no inset
constexpr std::int16_t kCount = 3;
}  // namespace view

constexpr int kPerspectivePhases = 9;
constexpr int kFrontPhases = 10;

// Number of phases the step wraps at in view mode gh.
int CycleLength(std::int16_t gh);

// Applies the pending step command, then the running direction, to l.
void StepPhase(ViewState& s);

// Moves gh on to the next view mode.
void NextView(ViewState& s);

}  // namespace zentik
