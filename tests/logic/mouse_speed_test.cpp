/*
 * Checks PacingCountAt, which turns a pointer position reported by Picture1 or Picture2 into a
 * pacing count, and which returns no value when its arithmetic faults. Each expected count in the
 * table equals 30·x·y taken in Picture1's coordinates, with a Picture2 point first offset by (496,
 * 344). For example, Picture2 (10, 20) and Picture1 (506, 364) both give 506·364·30 = 5525520. One
 * test also passes a negative-zero count on to Pacing::FrameDelay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "viewer/mouse_speed.h"
#include "viewer/pacing.h"

namespace zentik {
namespace {

struct SpeedCase {
    const char* what;
    ReportingPanel panel;
    float x, y;
    float k;
};

TEST(PacingCountAt, SpeedRule)
{
    // The product 1101·1101·30 = 36366030 lies exactly between the floats 36366028 and 36366032,
    // which are 4 apart at that size, and the expected value is the one that round-to-even picks.
    // Negative coordinates from a drag keep their signs in the product, so (-10, -300) gives a
    // positive count.
    const std::vector<SpeedCase> cases = {
        {"left column", ReportingPanel::Picture1, 0, 300, 0},
        {"top row", ReportingPanel::Picture1, 500, 0, 0},
        {"inside Picture1", ReportingPanel::Picture1, 100, 200, 600000},
        {"Picture2 corner", ReportingPanel::Picture2, 0, 0, 5118720},
        {"inside Picture2", ReportingPanel::Picture2, 10, 20, 5525520},
        {"same point from Picture1", ReportingPanel::Picture1, 506, 364, 5525520},
        {"under the inset", ReportingPanel::Picture2, 102, 54, 7140120},
        {"same point, inset hidden", ReportingPanel::Picture1, 600, 400, 7200000},
        {"dragged left", ReportingPanel::Picture1, -10, 300, -90000},
        {"dragged up and left", ReportingPanel::Picture1, -10, -300, 90000},
        {"dragged far right and down", ReportingPanel::Picture1, 2000, 1500, 90000000},
        {"halfway between two floats", ReportingPanel::Picture1, 1101, 1101, 36366032},
        {"largest visible with Picture2 shown", ReportingPanel::Picture2, 400, 252, 16020480},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<float> k = PacingCountAt(c.panel, c.x, c.y);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, c.k);
    }
}

TEST(PacingCountAt, NegativeZeroCountsAsZero)
{
    // The product 0·(-5)·30 gives -0.0f, which compares equal to 0.0f but keeps its sign bit.
    // FrameDelay must still treat it as zero and make exactly one count.
    const std::optional<float> k = PacingCountAt(ReportingPanel::Picture1, 0, -5);
    ASSERT_TRUE(k.has_value());
    EXPECT_TRUE(std::signbit(*k)) << "a zero of negative sign, not " << *k;
    EXPECT_EQ(*k, 0.0f);
    ViewState s;
    s.k = *k;
    const Pacing pacing(std::chrono::nanoseconds{0}, [] {});
    EXPECT_EQ(pacing.FrameDelay(s), 1) << "counts as 0: one count";
}

TEST(PacingCountAt, FaultsLeaveNoValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    // The four reports give, in turn, a float overflow, inf·0 (which is NaN), an infinite count
    // and a NaN input, and each must come back empty rather than as a count.
    EXPECT_FALSE(PacingCountAt(ReportingPanel::Picture1, huge, huge).has_value()) << "overflow";
    EXPECT_FALSE(PacingCountAt(ReportingPanel::Picture1, inf, 0).has_value()) << "invalid";
    EXPECT_FALSE(PacingCountAt(ReportingPanel::Picture1, inf, 1).has_value()) << "infinite wait";
    EXPECT_FALSE(PacingCountAt(ReportingPanel::Picture2, nan, 1).has_value()) << "not a number";
    // A fault does not stick to the next, ordinary report.
    EXPECT_TRUE(PacingCountAt(ReportingPanel::Picture1, 1, 1).has_value());
}

}  // namespace
}  // namespace zentik
