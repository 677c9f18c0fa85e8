/*
 * Runs the viewer's display loop under a scripted input source and checks what it records at each
 * event point: the end of the start-up delay, the head of each pass and the end of each wait. A
 * Script maps a Moment (an event point and its occurrence) to the inputs delivered there.
 * RunScripted returns the records, how the run ended and any errors. Shown reduces each wait's
 * record to the entries Picture1 and Picture2 display, and EXPECT_SHOWN compares a run's leading
 * waits with an expected list. In these cases view 0 shows the phase and phase + 9, view 1 shows
 * 19 and 20, view 2 shows 21 + phase with Picture2 hidden, and 18 is the title scene.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/loop/scripted_viewer.h"

namespace zentik::scripted {
namespace {

// The start-up point occurs once, so its occurrence is 0. Pass heads and waits are counted from 0,
// and the head of pass n comes before wait n.
constexpr Moment kDuringStartup{EventPoint::EndOfStartup, 0};
Moment DuringWait(int wait) { return {EventPoint::EndOfWait, wait}; }
Moment AtHeadOfPass(int pass) { return {EventPoint::PassHead, pass}; }

const QPointF kOnLabel{5, 5};

// Picture1's entry, Picture2's entry (-1 while hidden), one per wait.
struct Shown {
    int picture1;
    int picture2;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "(" << shown.picture1 << "," << shown.picture2 << ")";
}

// A hidden Picture2 is recorded as -1, so whatever entry it still holds stays out of the
// comparison.
std::vector<Shown> ShownInWaits(const ViewerRun& run)
{
    std::vector<Shown> shown;
    for (const Record& r : run.Waits()) shown.push_back({r.picture1, r.picture2Visible ? r.picture2 : -1});
    return shown;
}

std::string Print(const std::vector<Shown>& shown)
{
    std::ostringstream text;
    for (const Shown& s : shown) {
        PrintTo(s, &text);
        text << " ";
    }
    return text.str();
}

// Cuts the actual list to the expected length so that only the leading waits are checked, while a
// run with too few waits stays short and fails. The do/while lets the macro stand as one
// statement.
#define EXPECT_SHOWN(run, ...)                                            \
    do {                                                                  \
        const std::vector<Shown> expected{__VA_ARGS__};                   \
        std::vector<Shown> actual = ShownInWaits(run);                    \
        actual.resize(std::min(actual.size(), expected.size()));          \
        EXPECT_EQ(actual, expected) << Print(actual) << "\n" << run.errors; \
    } while (false)

TEST(DisplayLoop, WithoutInputStepsThroughThePerspectivePhases)
{
    const ViewerRun run = RunScripted({}, 40);
    ASSERT_EQ(run.ending, Ending::ScriptSpent) << run.errors;
    const Record& startup = run.records.front();
    EXPECT_EQ(startup.point, EventPoint::EndOfStartup);
    EXPECT_EQ(startup.picture1, 18);
    EXPECT_FALSE(startup.picture2Visible);
    // Without input, the initial run steps +1 per pass through the nine perspective phases, with 8
    // wrapping to 0.
    EXPECT_SHOWN(run, {1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {8, 17}, {0, 9}, {1, 10});
    for (const Record& wait : run.Waits()) EXPECT_EQ(wait.k, 1000000);
    // One head of pass, then one wait, pass after pass.
    for (std::size_t i = 1; i + 1 < run.records.size(); i += 2) {
        EXPECT_EQ(run.records[i].point, EventPoint::PassHead);
        EXPECT_EQ(run.records[i + 1].point, EventPoint::EndOfWait);
    }
}

TEST(DisplayLoop, ViewChangesDuringTheStartupDelayStand)
{
    struct Case {
        const char* what;
        std::vector<Input> inputs;
        Shown first;
    };
    // No pass runs during the start-up delay, but each view change made there is kept, so the
    // first wait shows the view the changes ended in. One change gives view 1, two give view 2
    // with Picture2 hidden, and three bring view 0 back. Clicks and spaces count alike.
    const std::vector<Case> cases = {
        {"one click", {Click()}, {19, 20}},
        {"one space", {Key(' ')}, {19, 20}},
        {"two clicks", {Click(), Click()}, {22, -1}},
        {"space and click", {Key(' '), Click()}, {22, -1}},
        {"three spaces", {Key(' '), Key(' '), Key(' ')}, {1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerRun run = RunScripted({{kDuringStartup, c.inputs}}, 3);
        EXPECT_SHOWN(run, c.first);
    }
}

TEST(DisplayLoop, StepKeysAndMovesDuringTheStartupDelayLeaveNoTrace)
{
    // Step commands and pointer moves during the delay are dropped. The first wait still has the
    // start value of k, phase 1 from one plain step, and the n of the initial run; a kept '-'
    // would have given phase 7.
    const ViewerRun run = RunScripted({{kDuringStartup, {Key('-'), Key('/'), Move(Target::Picture1, {3, 4})}}}, 3);
    ASSERT_EQ(run.Waits().size(), 1u) << run.errors;
    const Record first = run.Waits().front();
    EXPECT_EQ(first.k, 1000000);
    EXPECT_EQ(first.l, 1);
    EXPECT_EQ(first.n, 1);
}

TEST(DisplayLoop, QuittingDuringTheStartupDelayEndsBeforeTheLoop)
{
    // Esc and a double click each end the program at the start-up point itself, so neither a pass
    // head nor a wait is recorded.
    for (const Input& quit : {Key(27), DoubleClick()}) {
        const ViewerRun run = RunScripted({{kDuringStartup, {quit}}}, 10);
        EXPECT_EQ(run.ending, Ending::ProgramEnd) << Describe(run.ending) << run.errors;
        ASSERT_EQ(run.records.size(), 1u);
        EXPECT_EQ(run.records.front().point, EventPoint::EndOfStartup);
    }
}

TEST(DisplayLoop, ViewChangesDuringAWaitRunLaterViewsInTheSamePass)
{
    struct Case {
        const char* what;
        Script script;
        std::vector<Shown> shown;
    };
    // After a click in view 0, the new view shows the same phase 2 that wait 1 showed, as in (23,
    // -1). No step is taken between the views of one pass.
    const std::vector<Case> cases = {
        {"one click in view 0: view 1 in the same pass, then ten-phase steps",
         {{DuringWait(1), {Click()}}},
         {{1, 10}, {2, 11}, {19, 20}, {19, 20}}},
        {"two clicks in view 0: view 2 in the same pass with the nine-phase step",
         {{DuringWait(1), {Click(), Click()}}},
         {{1, 10}, {2, 11}, {23, -1}, {24, -1}}},
        {"three clicks in view 0: nothing more in this pass",
         {{DuringWait(1), {Click(), Click(), Click()}}},
         {{1, 10}, {2, 11}, {3, 12}}},
        {"click in view 2: back to view 0 from the next pass, nine phases",
         {{kDuringStartup, {Click(), Click()}}, {DuringWait(1), {Click()}}},
         {{22, -1}, {23, -1}, {3, 12}, {4, 13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerRun run = RunScripted(c.script, 12);
        EXPECT_SHOWN(run, c.shown);
    }
}

TEST(DisplayLoop, PhaseNineShowsAsPhaseZeroInThePerspectiveView)
{
    // To the explanatory page, stop at phase 9 of ten, then back to view 0.
    const ViewerRun run = RunScripted({{kDuringStartup, {Key(' ')}},
                                 {DuringWait(7), {Key('*')}},
                                 {DuringWait(8), {Key(' '), Key(' ')}}},
                                24);
    // With the explanatory view's ten phases, '*' during wait 7 steps the initial run once from 8
    // to 9 and stops there. The two spaces during wait 8 then return to view 0, which wait 9
    // shows.
    const std::vector<Record> waits = run.Waits();
    ASSERT_GE(waits.size(), 10u) << run.errors;
    EXPECT_EQ(waits[8].l, 9);
    EXPECT_EQ(waits[9].l, 9);
    EXPECT_EQ(waits[9].picture1, 0);
    EXPECT_EQ(waits[9].picture2, 9);
}

TEST(DisplayLoop, KeysTakeEffectOnTheNextPass)
{
    // Each key is typed during the wait that shows phase 3 of the initial run.
    struct Case {
        char16_t key;
        Shown next;
        Shown then;
    };
    // What the run shows next without any key.
    const Shown kNoEffect{4, 13};
    const Shown kNoEffectThen{5, 14};
    // Trace from phase 3: '+' steps 3+2 = 5, then 6; '-' steps 3-2 = 1, then 0. '/' and '*' step
    // the initial run once, to 2 or 4, and stop there. Space moves to view 1. ')' and '0' lie just
    // outside the command characters, and the letters show that matching uses the full character
    // code.
    const std::vector<Case> cases = {
        {u'+', {5, 14}, {6, 15}},
        {u',', {5, 14}, {6, 15}},
        {u'-', {1, 10}, {0, 9}},
        {u'/', {2, 11}, {2, 11}},
        {u'*', {4, 13}, {4, 13}},
        {u'.', {4, 13}, {4, 13}},
        {u' ', {19, 20}, {19, 20}},
        {u')', kNoEffect, kNoEffectThen},
        {u'0', kNoEffect, kNoEffectThen},
        {u'a', kNoEffect, kNoEffectThen},
        {u'7', kNoEffect, kNoEffectThen},
        {u'=', kNoEffect, kNoEffectThen},
        // Letters whose code's low byte is a command character or Esc.
        {u'\u012B', kNoEffect, kNoEffectThen},
        {u'\u042C', kNoEffect, kNoEffectThen},
        {u'\u012D', kNoEffect, kNoEffectThen},
        {u'\u012F', kNoEffect, kNoEffectThen},
        {u'\u042A', kNoEffect, kNoEffectThen},
        {u'\u012E', kNoEffect, kNoEffectThen},
        {u'\u0120', kNoEffect, kNoEffectThen},
        {u'\u011B', kNoEffect, kNoEffectThen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(c.key));
        const ViewerRun run = RunScripted({{DuringWait(2), {Key(c.key)}}}, 12);
        const std::vector<Shown> shown = ShownInWaits(run);
        ASSERT_GE(shown.size(), 5u) << Print(shown) << "\n" << run.errors;
        EXPECT_EQ(shown[2], (Shown{3, 12}));
        EXPECT_EQ(shown[3], c.next) << Print(shown);
        EXPECT_EQ(shown[4], c.then) << Print(shown);
    }
}

TEST(DisplayLoop, RunCommandsThroughTheWindow)
{
    // "/" stops in place while running forward, then steps back; "." steps forward; "-" runs backward.
    const ViewerRun run = RunScripted({{DuringWait(1), {Key('+')}},
                                 {DuringWait(3), {Key('/')}},
                                 {DuringWait(5), {Key('/')}},
                                 {DuringWait(6), {Key('.')}},
                                 {DuringWait(7), {Key('-')}}},
                                24);
    // Trace: '+' in wait 1 (phase 2) gives 4, then 5. '/' in wait 3 stops at 5 while running
    // forward. The next '/' in wait 5, now stopped, steps back to 4, and '.' steps forward to 5.
    // '-' then steps 5-2 = 3, then 2 and 1.
    std::vector<int> phases;
    for (const Record& r : run.Waits()) phases.push_back(r.picture1);
    phases.resize(std::min<std::size_t>(phases.size(), 11));
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 4, 5, 5, 5, 4, 5, 3, 2, 1})) << run.errors;
}

TEST(DisplayLoop, QuittingDuringAWaitEndsTheProgramThere)
{
    for (const Input& quit :
         {Key(27), DoubleClick(Target::Picture2), DoubleClick(Target::Label1, kOnLabel), CloseRequest()}) {
        // The space after each quit input is never acted on. The run ends at wait 2, its last
        // record, after exactly three waits.
        const ViewerRun run = RunScripted({{DuringWait(2), {quit, Key(' ')}}}, 20);
        EXPECT_EQ(run.ending, Ending::ProgramEnd) << Describe(run.ending) << run.errors;
        EXPECT_EQ(run.Waits().size(), 3u);
        EXPECT_EQ(run.records.back().point, EventPoint::EndOfWait);
    }
}

TEST(DisplayLoop, ViewCycleFromStart)
{
    // Clicks at the heads of passes, so that each pass runs one view only.
    const ViewerRun run = RunScripted({{AtHeadOfPass(1), {Click()}},
                                       {AtHeadOfPass(2), {Click(Target::Picture2)}},
                                       {AtHeadOfPass(3), {Click()}},
                                       {AtHeadOfPass(4), {Click(Target::Label1, kOnLabel)}}},
                                      20);
    // Clicks on Picture1, Picture2 and Label1 each advance the view by one, and a click at the
    // head of pass n shows in wait n.
    std::vector<int> views;
    for (const Record& r : run.Waits()) views.push_back(r.gh);
    views.resize(std::min<std::size_t>(views.size(), 5));
    EXPECT_EQ(views, (std::vector<int>{0, 1, 2, 0, 1})) << run.errors;
}

TEST(DisplayLoop, PointerSetsThePacingOfTheNextWaits)
{
    struct Case {
        const char* what;
        Script script;
        int wait;  // the wait whose count is checked
        double k;
    };
    const QPointF underInset{600, 400};
    // A move during wait n sets k for wait n+1. A move onto Label1 leaves k as it was, only the
    // last move of a wait counts, a drag keeps coordinates outside the window, and moves during
    // the start-up delay leave the start value 1000000. The point (600, 400) gives 7140120 while
    // the inset shows, through Picture2, and 7200000 once two clicks have hidden it.
    const std::vector<Case> cases = {
        {"over Picture1", {{DuringWait(0), {Move(Target::Picture1, {100, 200})}}}, 1, 600000},
        {"over Picture2", {{DuringWait(0), {Move(Target::Picture2, {10, 20})}}}, 1, 5525520},
        {"top-left of Picture2", {{DuringWait(0), {Move(Target::Picture2, {0, 0})}}}, 1, 5118720},
        {"point under the inset, inset shown",
         {{DuringWait(0), {Move(Target::Picture1, underInset)}}}, 1, 7140120},
        {"same point, inset hidden",
         {{kDuringStartup, {Click(), Click()}}, {DuringWait(0), {Move(Target::Picture1, underInset)}}}, 1, 7200000},
        {"onto the label, then resting there",
         {{DuringWait(0), {Move(Target::Picture1, {100, 200})}}, {DuringWait(1), {Move(Target::Label1, kOnLabel)}}},
         3, 600000},
        {"last of several moves counts",
         {{DuringWait(0), {Move(Target::Picture1, {1, 1}), Move(Target::Picture1, {100, 200})}}}, 1, 600000},
        {"dragged left of the window",
         {{DuringWait(0), {Press(Target::Picture1, {10, 10}), Move(Target::Picture1, {-10, 300}, true)}}}, 1, -90000},
        {"dragged far beyond the window",
         {{DuringWait(0), {Press(Target::Picture1, {10, 10}), Move(Target::Picture1, {2000, 1500}, true)}}}, 1,
         90000000},
        {"moved during the start-up delay", {{kDuringStartup, {Move(Target::Picture1, {100, 200})}}}, 0, 1000000},
        {"at the head of a pass: that pass's own wait", {{AtHeadOfPass(2), {Move(Target::Picture1, {100, 200})}}}, 2,
         600000},
        {"at the head of a pass: not the wait before it", {{AtHeadOfPass(2), {Move(Target::Picture1, {100, 200})}}},
         1, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerRun run = RunScripted(c.script, 10);
        ASSERT_GT(run.Waits().size(), static_cast<std::size_t>(c.wait)) << run.errors;
        EXPECT_EQ(run.Waits()[static_cast<std::size_t>(c.wait)].k, c.k);
    }
}

TEST(DisplayLoop, OfTwoCommandsInOneWaitOnlyTheLastCounts)
{
    // Running forward from wait 1 on; the commands come in one later wait.
    struct Case {
        const char* what;
        std::vector<Input> keys;
        std::vector<Input> lastAlone;
    };
    const std::vector<Case> cases = {
        {"run backward, then stop", {Key('-'), Key('/')}, {Key('/')}},
        {"stop, then run backward", {Key('/'), Key('-')}, {Key('-')}},
        {"run forward, then step forward", {Key('+'), Key('*')}, {Key('*')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case compares the whole shown sequence of a run given both keys with a run given
        // only the second key. Equal sequences mean the earlier key of that wait left no effect.
        const ViewerRun both = RunScripted({{DuringWait(1), {Key('+')}}, {DuringWait(4), c.keys}}, 20);
        const ViewerRun alone = RunScripted({{DuringWait(1), {Key('+')}}, {DuringWait(4), c.lastAlone}}, 20);
        ASSERT_GE(both.Waits().size(), 8u) << both.errors;
        EXPECT_EQ(ShownInWaits(both), ShownInWaits(alone)) << Print(ShownInWaits(both)) << "\n"
                                                            << Print(ShownInWaits(alone));
    }
}

TEST(DisplayLoop, KeysActThroughThePanelThatHoldsTheFocus)
{
    // A click gives Picture2 the focus; the front view hides it, and the focus
    // passes on. The view changes at the heads of passes: one view per pass.
    const ViewerRun run = RunScripted({{AtHeadOfPass(1), {WindowSystemClick(Target::Picture2)}},
                                       {AtHeadOfPass(2), {Key('+')}},
                                       {AtHeadOfPass(3), {Key(' ')}},
                                       {AtHeadOfPass(4), {Key('-')}},
                                       {AtHeadOfPass(5), {Key(' ')}}},
                                      14);
    // Each waits[n] reflects the input given at the head of pass n, so each index below pairs with
    // one scripted moment above.
    const std::vector<Record> waits = run.Waits();
    ASSERT_GE(waits.size(), 6u) << run.errors;
    EXPECT_EQ(waits[1].gh, 1) << "the click on Picture2 changes the view";
    EXPECT_TRUE(waits[1].focusKnown && waits[1].focus == Target::Picture2) << "Picture2 holds the focus";
    EXPECT_EQ(waits[2].mm, 1) << "\"+\" typed on Picture2 runs forward";
    EXPECT_EQ(waits[3].gh, 2) << "space typed on Picture2 changes the view";
    EXPECT_FALSE(waits[3].picture2Visible);
    EXPECT_TRUE(waits[3].focusKnown && waits[3].focus == Target::Picture1) << "the focus left the hidden Picture2";
    EXPECT_EQ(waits[4].m, 1) << "\"-\" typed with Picture2 hidden runs backward";
    EXPECT_EQ(waits[5].gh, 0) << "space typed with Picture2 hidden changes the view";
}

TEST(DisplayLoop, TheStartRunsOnlyOnce)
{
    // The window deactivated and activated again, and hidden and exposed again,
    // during a wait and at the head of a pass.
    const ViewerRun run = RunScripted({{DuringWait(1), {Reactivate()}},
                                       {AtHeadOfPass(3), {Reactivate(), Reexpose()}},
                                       {DuringWait(4), {Reexpose()}}},
                                      16);
    // Deactivating, reactivating and re-exposing the window must not begin the start-up delay
    // again. There must be one start-up record and one display of the title entry 18, and the
    // phases must continue without a gap.
    int starts = 0;
    for (const Record& r : run.records) starts += r.point == EventPoint::EndOfStartup ? 1 : 0;
    EXPECT_EQ(starts, 1) << "a second title hold began";
    int titles = 0;
    for (const PictureChange& change : run.picture1Changes) titles += change.picture1 == 18 ? 1 : 0;
    EXPECT_EQ(titles, 1) << "the title scene went up again";
    EXPECT_SHOWN(run, {1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16});
}

TEST(DisplayLoop, TheTitleSceneGoesUpBeforeTheRestOfTheTableIsFilled)
{
    const ViewerRun run = RunScripted({}, 3);
    ASSERT_GE(run.picture1Changes.size(), 2u) << run.errors;
    // picture1Changes records each change of Picture1 together with the number of table entries
    // filled at that moment.
    const PictureChange first = run.picture1Changes[0];
    EXPECT_EQ(first.picture1, 18) << "the first picture Picture1 shows is the title scene";
    EXPECT_EQ(first.filledEntries, 1) << "only the title scene's entry is filled when it goes up";
    const PictureChange next = run.picture1Changes[1];
    EXPECT_EQ(next.picture1, 1);
    EXPECT_EQ(next.filledEntries, 31);
}

TEST(DisplayLoop, ADoubleClickSplitByAnEventPointShowsTheViewItAdvancedTo)
{
    struct Case {
        const char* what;
        Script script;
        std::vector<Shown> shown;
        Moment end;  // the event point that ends the program
    };
    // In each case the first click has already advanced the view to 1 when the second click ends
    // the program. So the last wait shows (19, 20), and the run ends at the event point that
    // receives the second click.
    const std::vector<Case> cases = {
        {"first click in a wait, second at the head of the next pass",
         {{DuringWait(1), {Click()}}, {AtHeadOfPass(2), {SecondClickOfDoubleClick()}}},
         {{1, 10}, {2, 11}, {19, 20}},
         AtHeadOfPass(2)},
        {"first click at the head of a pass, second in its wait",
         {{AtHeadOfPass(2), {Click()}}, {DuringWait(2), {SecondClickOfDoubleClick()}}},
         {{1, 10}, {2, 11}, {19, 20}},
         DuringWait(2)},
        {"on the label: first click in one wait, second in the next",
         {{DuringWait(1), {Click(Target::Label1, kOnLabel)}},
          {DuringWait(2), {SecondClickOfDoubleClick(Target::Label1, kOnLabel)}}},
         {{1, 10}, {2, 11}, {19, 20}},
         DuringWait(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerRun run = RunScripted(c.script, 20);
        EXPECT_EQ(run.ending, Ending::ProgramEnd) << Describe(run.ending) << run.errors;
        EXPECT_EQ(ShownInWaits(run), c.shown) << Print(ShownInWaits(run));
        ASSERT_FALSE(run.records.empty());
        EXPECT_EQ(Moment(run.records.back().point, run.records.back().occurrence), c.end);
    }
}

TEST(DisplayLoop, ADragDoesNotClickWhenReleasedOutside)
{
    // A press, a drag to (-50, -50) and a release there must not count as a click, so gh stays 0
    // in every record.
    const ViewerRun run = RunScripted({{DuringWait(0),
                                  {Press(Target::Picture1, {10, 10}), Move(Target::Picture1, {-50, -50}, true),
                                   Release(Target::Picture1, {-50, -50})}}},
                                8);
    for (const Record& r : run.records) EXPECT_EQ(r.gh, 0);
}

}  // namespace
}  // namespace zentik::scripted
