/*
 * Checks Pacing, which is built from the length of one count and an event-processing callback.
 * FrameDelay reads k from the ViewState, makes floor(k)+1 counts (none for a negative k) and then
 * runs the callback exactly once. StartupDelay makes a fixed number of counts and never runs the
 * callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "viewer/pacing.h"

namespace zentik {
namespace {

using std::chrono::nanoseconds;

TEST(FrameDelay, MakesFloorOfKPlusOneCountsThenProcessesEventsOnce)
{
    struct Case {
        const char* what;
        PacingCount k;
        std::int64_t counts;
    };
    // 16777216.0f + 1 cannot be represented as a float, so the expected 16777217 shows that the
    // count is formed in integer arithmetic. A k of -30 would give -29 counts and is held at 0.
    const std::vector<Case> cases = {
        {"start value", std::int32_t{1000000}, 1000001},
        {"zero", 0.0f, 1},
        {"negative zero", -0.0f, 1},
        {"below one", 0.5f, 1},
        {"fraction", 2.5f, 3},
        {"negative", -30.0f, 0},
        {"beyond single precision steps", 16777216.0f, 16777217},
        {"integer zero", std::int32_t{0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int processed = 0;
        const Pacing pacing(nanoseconds{0}, [&] { ++processed; });
        ViewState s;
        s.k = c.k;
        EXPECT_EQ(pacing.FrameDelay(s), c.counts);
        EXPECT_EQ(processed, 1);
    }
}

TEST(FrameDelay, ReadsKBeforeProcessingEvents)
{
    ViewState s;
    s.k = std::int32_t{10};
    const Pacing pacing(nanoseconds{0}, [&] { s.k = 100.0f; });
    // If the callback ran before k was read, the first call would give 101 instead of 11.
    EXPECT_EQ(pacing.FrameDelay(s), 11);
    EXPECT_EQ(pacing.FrameDelay(s), 101);
}

TEST(StartupDelay, Makes200PassesOf200001CountsWithoutEvents)
{
    int processed = 0;
    const Pacing pacing(nanoseconds{0}, [&] { ++processed; });
    // 200 passes of 200001 counts make 40000200.
    EXPECT_EQ(pacing.StartupDelay(), 40000200);
    EXPECT_EQ(processed, 0);
}

TEST(FrameDelay, TakesAtLeastItsCountsTimesTheCountLength)
{
    // A lower bound only: how close it comes is the pacing benchmark's business.
    const Pacing pacing(nanoseconds{1000}, [] {});
    ViewState s;
    // A k of 999 gives 1000 counts of 1000 ns each, so the call must last at least 1 ms.
    s.k = std::int32_t{999};
    const auto start = std::chrono::steady_clock::now();
    pacing.FrameDelay(s);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds{1000});
}

}  // namespace
}  // namespace zentik
