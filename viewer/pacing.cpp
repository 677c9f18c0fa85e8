#include "viewer/pacing.h"

#include <utility>

namespace zentik {
namespace {

using Clock = std::chrono::steady_clock;

// Reading the clock costs about as much as a count; reading it every 64th
// count keeps the pacing exact without slowing short counts.
constexpr std::int64_t kCountsPerClockCheck = 64;

void SpinUntil(Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
    }
}

}  // namespace

Pacing::Pacing(std::chrono::nanoseconds countLength, EventProcessing processEvents)
    : countLength_(countLength), processEvents_(std::move(processEvents))
{
}

std::int64_t Pacing::CountTo(double end) const
{
    const bool paced = countLength_ > std::chrono::nanoseconds::zero();
    const Clock::time_point start = Clock::now();
    // 64-bit, so that the counter passes every whole number up to any end a
    // single-precision k can hold.
    std::int64_t counter = 0;
    for (; static_cast<double>(counter) <= end; ++counter) {
        if (paced && counter % kCountsPerClockCheck == 0) {
            SpinUntil(start + counter * countLength_);
        }
        // Keeps the optimiser from folding the run into one addition.
        asm volatile("" : "+r"(counter));
    }
    if (paced) SpinUntil(start + counter * countLength_);
    return counter;
}

std::int64_t Pacing::StartupDelay() const
{
    std::int64_t counts = 0;
    for (std::int64_t pass = 1; pass <= kStartupPasses; ++pass) {
        counts += CountTo(static_cast<double>(kStartupPassEnd));
    }
    return counts;
}

std::int64_t Pacing::FrameDelay(const ViewState& state) const
{
    const std::int64_t counts = CountTo(NumericValue(state.k));
    processEvents_();
    return counts;
}

}  // namespace zentik
