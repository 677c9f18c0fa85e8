#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "viewer/view_state.h"

namespace zentik {

// Wall-clock length of one count, the same on every processor.
constexpr std::chrono::nanoseconds kCountLength{40};

// The start-up delay: 200 passes of 200001 counts each, 1.6 s in all.
constexpr std::int64_t kStartupPasses = 200;
constexpr std::int64_t kStartupPassEnd = 200000;

// The viewer measures time only by counting on its own thread: no timer, no
// sleep, no yield. Each run of counts is paced against the monotonic clock so
// that a count lasts countLength whatever the processor's speed.
class Pacing {
public:
    using EventProcessing = std::function<void()>;

    Pacing(std::chrono::nanoseconds countLength, EventProcessing processEvents);

    // Counts through the start-up delay without processing events.
    // Returns the number of counts made.
    std::int64_t StartupDelay() const;

    // Counts from 0 to k as it stands now, then processes pending events once.
    // Returns the number of counts made.
    std::int64_t FrameDelay(const ViewState& state) const;

private:
    std::int64_t CountTo(double end) const;

    std::chrono::nanoseconds countLength_;
    EventProcessing processEvents_;
};

}  // namespace zentik
