/*
 * Checks StepPhase, which moves the phase l one step within the current view's cycle and consumes
 * any command left in n, and NextView, which cycles gh. The run state is the triple n, m, mm. The
 * named RunStates are the four combinations expected after a step, and RunStateOf maps a state
 * back to one of those names. As HandleKey does, a test writes a command into n before a call. The
 * table test then checks the move of that call and of the next call without a command, in all
 * three views and from both sides of the wrap.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "viewer/view_state.h"

namespace zentik {
namespace {

struct RunState {
    const char* name;
    std::int16_t n, m, mm;
};

// kInitialRun differs from kForward only in mm. Without a command both step +1, but a stop command
// steps once from kInitialRun and stops in place from kForward.
constexpr RunState kInitialRun{"initial", 1, 0, 0};
constexpr RunState kForward{"forward", 1, 0, 1};
constexpr RunState kBackward{"backward", 1, 1, 0};
constexpr RunState kStopped{"stopped", 0, 0, 0};

ViewState With(const RunState& run, std::int16_t l, std::int16_t gh)
{
    ViewState s;
    s.n = run.n;
    s.m = run.m;
    s.mm = run.mm;
    s.l = l;
    s.gh = gh;
    return s;
}

// Falls back to the raw triple so that a failing expectation shows the unexpected state.
std::string RunStateOf(const ViewState& s)
{
    for (const RunState& r : {kInitialRun, kForward, kBackward, kStopped}) {
        if (s.n == r.n && s.m == r.m && s.mm == r.mm) return r.name;
    }
    return "n=" + std::to_string(s.n) + " m=" + std::to_string(s.m) + " mm=" + std::to_string(s.mm);
}

struct Transition {
    RunState before;
    std::optional<std::int16_t> command;
    int move;               // phases moved in this pass
    RunState after;
    int laterMove;          // phases moved in each later pass without a command
};

// A run command moves two phases in its own call and one per call afterwards. For example, -2 from
// 0 in the nine-phase cycle lands on 7. A stop command stops in place while running forward or
// backward, but steps once from the stopped state or the initial run.
const std::vector<Transition> kTransitions = {
    {kInitialRun, {}, +1, kInitialRun, +1},
    {kForward, {}, +1, kForward, +1},
    {kBackward, {}, -1, kBackward, -1},
    {kStopped, {}, 0, kStopped, 0},
    {kInitialRun, step::kRunBackward, -2, kBackward, -1},
    {kForward, step::kRunBackward, -2, kBackward, -1},
    {kBackward, step::kRunBackward, -2, kBackward, -1},
    {kStopped, step::kRunBackward, -2, kBackward, -1},
    {kInitialRun, step::kRunForward, +2, kForward, +1},
    {kForward, step::kRunForward, +2, kForward, +1},
    {kBackward, step::kRunForward, +2, kForward, +1},
    {kStopped, step::kRunForward, +2, kForward, +1},
    {kInitialRun, step::kStopOrStepBack, -1, kStopped, 0},
    {kForward, step::kStopOrStepBack, 0, kStopped, 0},
    {kBackward, step::kStopOrStepBack, 0, kStopped, 0},
    {kStopped, step::kStopOrStepBack, -1, kStopped, 0},
    {kInitialRun, step::kStopOrStepForward, +1, kStopped, 0},
    {kForward, step::kStopOrStepForward, 0, kStopped, 0},
    {kBackward, step::kStopOrStepForward, 0, kStopped, 0},
    {kStopped, step::kStopOrStepForward, +1, kStopped, 0},
};

TEST(StepPhase, FollowsTheTransitionTableInEveryViewMode)
{
    for (std::int16_t gh : {view::kPerspective, view::kExplanation, view::kFront}) {
        // CycleLength gives 9 in the perspective view and 10 in the front view, as the wrap test
        // shows.
        const int cycle = CycleLength(gh);
        for (const Transition& t : kTransitions) {
            // Start near the wrap so every move crosses it in one direction or the other.
            for (std::int16_t l0 : {std::int16_t{0}, static_cast<std::int16_t>(cycle - 1)}) {
                SCOPED_TRACE(std::string(t.before.name) + " command " +
                             (t.command ? std::to_string(*t.command) : "none") + " gh " +
                             std::to_string(gh) + " l " + std::to_string(l0));
                ViewState s = With(t.before, l0, gh);
                if (t.command) s.n = *t.command;
                StepPhase(s);
                // The added cycle and the second % keep the expected phase non-negative, because
                // C++ % keeps the dividend's sign. For example, l0 = 0 with move -2 in a cycle of
                // 9 gives (-2 + 9) % 9 = 7.
                EXPECT_EQ(s.l, ((l0 + t.move) % cycle + cycle) % cycle);
                EXPECT_EQ(RunStateOf(s), t.after.name);
                const std::int16_t l1 = s.l;
                StepPhase(s);
                EXPECT_EQ(s.l, ((l1 + t.laterMove) % cycle + cycle) % cycle);
                EXPECT_EQ(RunStateOf(s), t.after.name);
            }
        }
    }
}

TEST(StepPhase, WorkedSequenceInPerspectiveView)
{
    ViewState s;
    s.n = step::kRunning;
    std::vector<int> seen;
    const auto stepWith = [&](std::optional<std::int16_t> command, int calls) {
        if (command) s.n = *command;
        for (int i = 0; i < calls; ++i) {
            StepPhase(s);
            seen.push_back(s.l);
        }
    };
    stepWith({}, 3);
    stepWith(step::kRunBackward, 3);
    stepWith(step::kStopOrStepBack, 1);
    stepWith(step::kStopOrStepBack, 1);
    stepWith(step::kStopOrStepForward, 1);
    stepWith(step::kRunForward, 2);
    stepWith(step::kStopOrStepForward, 1);
    // Trace: running gives 1, 2, 3. Run backward moves 3 to 1, then 0, then 8 across the wrap. The
    // first stop-or-step-back stops at 8; the second, now stopped, steps to 7. Step forward gives
    // 8. Run forward moves 8+2 = 10, which wraps to 1, then 2. The last stop-or-step-forward stops
    // in place at 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 0, 8, 8, 7, 8, 1, 2, 2}));
    EXPECT_EQ(RunStateOf(s), "stopped");
}

TEST(StepPhase, FromStartValuesRunsThroughNinePhasesAndWraps)
{
    ViewState s;
    s.n = step::kRunning;
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        StepPhase(s);
        seen.push_back(s.l);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
}

TEST(StepPhase, WrapsAtBothEnds)
{
    struct Case {
        std::int16_t gh;
        RunState run;
        std::int16_t from;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {view::kPerspective, kForward, 6, {7, 8, 0}},
        {view::kPerspective, kBackward, 2, {1, 0, 8}},
        {view::kFront, kForward, 7, {8, 9, 0}},
        {view::kFront, kBackward, 2, {1, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gh) + " " + c.run.name);
        ViewState s = With(c.run, c.from, c.gh);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            StepPhase(s);
            seen.push_back(s.l);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(StepPhase, PhaseNineInPerspectiveView)
{
    struct Case {
        const char* what;
        RunState run;
        std::optional<std::int16_t> command;
        int expected;
    };
    // Phase 9 lies outside the perspective cycle of nine. Any move is reduced mod 9 (9+2 = 11
    // gives 2, 9-2 gives 7), and stopping in place turns 9 into 0. Only a stopped state with no
    // command leaves it at 9.
    const std::vector<Case> cases = {
        {"stopped stays", kStopped, {}, 9},
        {"stopped, step forward", kStopped, step::kStopOrStepForward, 1},
        {"stopped, step back", kStopped, step::kStopOrStepBack, 8},
        {"stopped, run forward", kStopped, step::kRunForward, 2},
        {"stopped, run backward", kStopped, step::kRunBackward, 7},
        {"running forward", kForward, {}, 1},
        {"initial run", kInitialRun, {}, 1},
        {"running backward", kBackward, {}, 8},
        {"forward, stop", kForward, step::kStopOrStepForward, 0},
        {"backward, stop", kBackward, step::kStopOrStepBack, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewState s = With(c.run, 9, view::kPerspective);
        if (c.command) s.n = *c.command;
        StepPhase(s);
        EXPECT_EQ(s.l, c.expected);
    }
}

TEST(StepPhase, ViewChangeTakesEffectOnTheNextStep)
{
    ViewState s = With(kForward, 8, view::kExplanation);
    StepPhase(s);
    EXPECT_EQ(s.l, 9);
    NextView(s);  // to the front view: still ten phases
    StepPhase(s);
    EXPECT_EQ(s.l, 0);
}

TEST(StepPhase, RandomCommandsAndViewChangesKeepTheInvariants)
{
    // The fixed seed keeps the 100000 calls the same on every run. A quarter of the iterations set
    // a random command, a quarter change the view, and half do neither.
    std::mt19937 random(20261214);
    const std::int16_t commands[] = {step::kRunBackward, step::kRunForward, step::kStopOrStepBack,
                                     step::kStopOrStepForward};
    ViewState s;
    s.n = step::kRunning;
    for (int i = 0; i < 100000; ++i) {
        switch (random() % 4) {
        case 0: s.n = commands[random() % 4]; break;
        case 1: NextView(s); break;
        default: break;
        }
        const std::int16_t before = s.l;
        const int cycle = CycleLength(s.gh);
        StepPhase(s);
        ASSERT_TRUE(s.n == 0 || s.n == 1) << "call " << i;
        ASSERT_LE(s.m + s.mm, 1) << "call " << i;
        ASSERT_TRUE(s.m == 0 || s.m == 1) << "call " << i;
        ASSERT_TRUE(s.mm == 0 || s.mm == 1) << "call " << i;
        // A view change can leave l at 9 in the nine-phase view until StepPhase next moves it. So
        // the cycle bound is checked only after a move, while 0..9 must hold after every call.
        if (s.l != before) {
            ASSERT_LT(s.l, cycle) << "call " << i;
        }
        ASSERT_GE(s.l, 0) << "call " << i;
        ASSERT_LE(s.l, 9) << "call " << i;
    }
}

TEST(NextView, CyclesThroughTheThreeViews)
{
    ViewState s;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        NextView(s);
        seen.push_back(s.gh);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
}

}  // namespace
}  // namespace zentik
