#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/loop/scripted_viewer.h"

namespace zentik::scripted {
namespace {

constexpr int kRuns = 5;
constexpr int kCallsPerRun = 200;
constexpr int kInputsPerRun = 600;

class Storm {
public:
    explicit Storm(unsigned seed) : random_(seed) {}

    Script Make()
    {
        Script script;
        for (int i = 0; i < kInputsPerRun; ++i) {
            const Moment at = Chance(3) ? Moment{EventPoint::PassHead, Below(kCallsPerRun / 2)}
                                        : Moment{EventPoint::EndOfWait, Below(kCallsPerRun / 2)};
            script[at].push_back(AnyInput());
        }
        script[{EventPoint::EndOfStartup, 0}] = {AnyInput(), AnyInput()};
        return script;
    }

private:
    int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
    bool Chance(int oneIn) { return Below(oneIn) == 0; }
    Target AnyTarget() { return static_cast<Target>(Below(3)); }

    // Mostly near the top-left, where waits are short; now and then far outside.
    QPointF AnyPoint()
    {
        if (Chance(40)) return QPointF(Below(3000) - 1500, Below(3000) - 1500);
        return QPointF(Below(260) - 60, Below(260) - 60);
    }

    Input AnyInput()
    {
        switch (Below(10)) {
        case 0:
        case 1:
        case 2: {
            // Any character at all, but quitting only rarely, so that runs go on.
            char16_t code = static_cast<char16_t>(1 + Below(0xFFFE));
            if (code == 27 && !Chance(20)) code = u'+';
            if (Chance(3)) code = u"-+,/*. "[Below(7)];
            return Key(code);
        }
        case 3: return Click(AnyTarget(), AnyPoint());
        case 4: return Press(AnyTarget(), AnyPoint());
        case 5: return Release(AnyTarget(), AnyPoint());
        case 6: return Chance(40) ? DoubleClick(AnyTarget(), AnyPoint()) : Click(AnyTarget(), AnyPoint());
        default: return Move(AnyTarget(), AnyPoint(), Chance(2));
        }
    }

    std::mt19937 random_;
};

void ExpectShownBelongsToItsView(const Record& wait)
{
    switch (wait.gh) {
    case 0:
        EXPECT_TRUE(wait.picture1 >= 0 && wait.picture1 <= 8) << wait.picture1;
        EXPECT_EQ(wait.picture2, wait.picture1 + 9);
        EXPECT_TRUE(wait.picture2Visible);
        break;
    case 1:
        EXPECT_EQ(wait.picture1, 19);
        EXPECT_EQ(wait.picture2, 20);
        EXPECT_TRUE(wait.picture2Visible);
        break;
    case 2:
        EXPECT_TRUE(wait.picture1 >= 21 && wait.picture1 <= 30) << wait.picture1;
        EXPECT_FALSE(wait.picture2Visible);
        break;
    default: ADD_FAILURE() << "view " << wait.gh;
    }
}

TEST(InputStorm, NoCrashAndTheStateStaysSound)
{
    for (int seed = 1; seed <= kRuns; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ViewerRun run = RunScripted(Storm(static_cast<unsigned>(seed)).Make(), kCallsPerRun);
        ASSERT_TRUE(run.ending == Ending::ScriptSpent || run.ending == Ending::ProgramEnd)
            << Describe(run.ending) << "\n" << run.errors;
        bool firstWaitOfPass = false;
        for (const Record& r : run.records) {
            ASSERT_TRUE(r.l >= 0 && r.l <= 9) << r.l;
            ASSERT_TRUE(r.gh >= 0 && r.gh <= 2) << r.gh;
            if (r.point == EventPoint::PassHead) {
                firstWaitOfPass = true;
                continue;
            }
            if (r.point != EventPoint::EndOfWait) continue;
            ExpectShownBelongsToItsView(r);
            if (firstWaitOfPass) {
                // Straight after a step: no command left pending, one direction at most.
                EXPECT_TRUE(r.n == 0 || r.n == 1) << r.n;
                EXPECT_LE(r.m + r.mm, 1);
            }
            firstWaitOfPass = false;
        }
    }
}

}  // namespace
}  // namespace zentik::scripted
