#include "viewer/view_state.h"

namespace zentik {

double NumericValue(const PacingCount& k)
{
    return std::visit([](auto value) { return static_cast<double>(value); }, k);
}

int CycleLength(std::int16_t gh)
{
    return gh == view::kPerspective ? kPerspectivePhases : kFrontPhases;
}

void StepPhase(ViewState& s)
{
    // Chosen once: nothing can change gh while a step runs.
    const int cycle = CycleLength(s.gh);
    const int backStep = cycle - 1;
    const auto wrap = [cycle](int sum) { return static_cast<std::int16_t>(sum % cycle); };

    // Six separate tests; each sees what the ones before it left.
    if (s.n == step::kRunBackward) {
        s.l = wrap(s.l + backStep);
        s.mm = 0;
        s.m = 1;
        s.n = step::kRunning;
    }
    if (s.n == step::kRunForward) {
        s.l = wrap(s.l + 1);
        s.m = 0;
        s.mm = 1;
        s.n = step::kRunning;
    }
    // A stop halts a directed run in place, but steps one phase from a standstill
    // or from the initial run, where both flags are 0.
    if (s.n == step::kStopOrStepBack) {
        s.l = wrap(s.l + backStep + s.m + s.mm);
        s.mm = 0;
        s.m = 0;
        s.n = step::kStopped;
    }
    if (s.n == step::kStopOrStepForward) {
        s.l = wrap(s.l + 1 - s.m - s.mm);
        s.mm = 0;
        s.m = 0;
        s.n = step::kStopped;
    }
    if (s.n != step::kStopped && s.m == 0) {
        s.l = wrap(s.l + s.n);
    }
    if (s.m == 1) {
        s.l = wrap(s.l + backStep);
    }
}

void NextView(ViewState& s)
{
    s.gh = static_cast<std::int16_t>((s.gh + 1) % view::kCount);
}

}  // namespace zentik
