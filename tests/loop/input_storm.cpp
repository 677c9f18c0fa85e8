/*
 * Builds random input scripts for the scripted viewer and checks a run's records. Storm draws
 * every choice from one seeded mt19937, so the seed and the quitting flag fix the whole script.
 */
#include "tests/loop/input_storm.h"

#include <gtest/gtest.h>

namespace zentik::scripted {
namespace {

// Each view number gh allows its own pictures. For 0, picture2 must be picture1's entry plus 9, so
// entry 3 pairs with 12. For 2, picture2 is hidden and only picture1 is checked.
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

}  // namespace

Script Storm::Make(int moments, int inputs)
{
    Script script;
    for (int i = 0; i < inputs; ++i) {
        // One input in three lands at a pass head and the rest at a wait end. moments must be
        // above zero, because Below takes its modulo.
        const Moment at = Chance(3) ? Moment{EventPoint::PassHead, Below(moments)}
                                    : Moment{EventPoint::EndOfWait, Below(moments)};
        script[at].push_back(AnyInput());
    }
    // This assigns rather than appends, but no random input is ever placed at EndOfStartup, so
    // nothing is replaced.
    script[{EventPoint::EndOfStartup, 0}] = {AnyInput(), AnyInput()};
    return script;
}

// Reduces one draw modulo bound, giving 0 to bound-1; a draw of 23 with bound 10 gives 3.
int Storm::Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
bool Storm::Chance(int oneIn) { return Below(oneIn) == 0; }
Target Storm::AnyTarget() { return static_cast<Target>(Below(3)); }

// Mostly near the top-left, where waits are short; now and then far outside.
QPointF Storm::AnyPoint()
{
    if (Chance(40)) return QPointF(Below(3000) - 1500, Below(3000) - 1500);
    return QPointF(Below(260) - 60, Below(260) - 60);
}

Input Storm::AnyKey()
{
    if (Chance(10)) return KeyWithoutCharacter(Qt::Key_Left + Below(4));
    // Any character at all; Esc only rarely, so that runs go on.
    char16_t code = static_cast<char16_t>(1 + Below(0xFFFE));
    // Chance(20) is drawn only for an Esc while quitting is on, so a storm without quitting never
    // sends Esc.
    if (code == 27 && !(quitting_ && Chance(20))) code = u'+';
    if (Chance(3)) code = u"-+,/*. "[Below(7)];
    return Key(code);
}

Input Storm::AnyInput()
{
    switch (Below(10)) {
    case 0:
    case 1:
    case 2: return AnyKey();
    case 3: return Click(AnyTarget(), AnyPoint());
    case 4: return Press(AnyTarget(), AnyPoint());
    case 5: return Release(AnyTarget(), AnyPoint());
    case 6: return quitting_ && Chance(40) ? DoubleClick(AnyTarget(), AnyPoint()) : Click(AnyTarget(), AnyPoint());
    default: return Move(AnyTarget(), AnyPoint(), Chance(2));
    }
}

void ExpectSoundAfterEveryPass(const ViewerRun& run)
{
    // Set at a pass head and kept through other points until the next wait end, so only the first
    // wait after each head gets the stricter checks.
    bool firstWaitOfPass = false;
    for (const Record& r : run.records) {
        SCOPED_TRACE(::testing::Message() << "event point " << static_cast<int>(r.point) << " #" << r.occurrence);
        ASSERT_TRUE(r.l >= 0 && r.l <= 9) << r.l;
        ASSERT_TRUE(r.gh >= 0 && r.gh <= 2) << r.gh;
        if (r.point == EventPoint::PassHead) {
            firstWaitOfPass = true;
            continue;
        }
        if (r.point != EventPoint::EndOfWait) continue;
        ExpectShownBelongsToItsView(r);
        if (firstWaitOfPass) {
            EXPECT_TRUE(r.n == 0 || r.n == 1) << r.n;
            EXPECT_LE(r.m + r.mm, 1);
        }
        firstWaitOfPass = false;
        // Stops at the first wait once the current test has any failure, which keeps one bad run
        // from flooding the output.
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace zentik::scripted
