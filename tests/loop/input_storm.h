#pragma once

// Random input for the scripted viewer, and what must hold after any of it.

#include <random>

#include "tests/loop/scripted_viewer.h"

namespace zentik::scripted {

class Storm {
public:
    // quitting: Esc and double-clicks now and then, which end the run early.
    Storm(unsigned seed, bool quitting) : random_(seed), quitting_(quitting) {}

    // inputs spread over the heads of the first `moments` passes and the ends
    // of the first `moments` waits, and two during the start-up delay.
    Script Make(int moments, int inputs);

private:
    int Below(int bound);
    bool Chance(int oneIn);
    Target AnyTarget();
    QPointF AnyPoint();
    Input AnyKey();
    Input AnyInput();

    std::mt19937 random_;
    bool quitting_;
};

// The state stays within its ranges at every event point, every wait shows
// pictures of its view, and right after each step no command is left pending.
void ExpectSoundAfterEveryPass(const ViewerRun& run);

}  // namespace zentik::scripted
