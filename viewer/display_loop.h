#pragma once

#include <chrono>
#include <functional>

#include "viewer/pacing.h"

namespace zentik {

class Vardeck_TQX;

// The three places where the viewer lets window events in.
enum class EventPoint { EndOfStartup, PassHead, EndOfWait };

// How the display loop waits and lets events in. The defaults are the real
// ones; tests shorten the counts and watch or script the event points.
struct LoopServices {
    std::chrono::nanoseconds countLength = kCountLength;
    std::function<void(EventPoint)> processEvents;  // empty: the platform's event processing
};

// Puts up the title scene, waits out the start-up delay, then shows the views
// one pass after another until a handler ends the program. Never returns.
[[noreturn]] void RunViewer(Vardeck_TQX& window, const LoopServices& services);

}  // namespace zentik
