#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "viewer_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string Phases(const std::vector<Shown>& seen)
{
    std::string text;
    for (const Shown& s : seen) {
        if (!text.empty()) text += ' ';
        text += std::to_string(s.phase);
    }
    return text;
}

// Steps between phases read one after another.
struct Steps {
    int along = 0;
    int against = 0;
    int total = 0;
};

// Counts the steps of one phase in the given direction and of one phase the
// other way. A sampler held up on a loaded machine misses a phase now and
// then, which shows as a longer step.
Steps CountSteps(const std::vector<Shown>& seen, int direction, int cycle)
{
    Steps steps;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const int step = PhaseStep(seen[i - 1].phase, seen[i].phase, cycle);
        ++steps.total;
        if (step == direction) ++steps.along;
        if (step == -direction) ++steps.against;
    }
    return steps;
}

class Viewer : public ViewerTest {
protected:
    // The perspective view runs one phase at a time in the direction given:
    // most steps read are one phase that way, none is one phase back.
    void ExpectRunning(int direction, const std::string& after)
    {
        ASSERT_TRUE(WaitForScene(Scene::Perspective));
        const std::vector<Shown> seen = Changes(10, 8000ms);
        for (const Shown& s : seen) ASSERT_EQ(s.scene, Scene::Perspective) << "after " << after << ": " << s.Describe();
        // The pass that takes a run command moves two phases; the runs after it one.
        const std::vector<Shown> run(seen.begin() + std::min<std::size_t>(1, seen.size()), seen.end());
        const Steps steps = CountSteps(run, direction, role::kPerspectivePhases);
        EXPECT_GE(steps.total, 8) << "after " << after << ", phases seen: " << Phases(seen);
        EXPECT_EQ(steps.against, 0) << "after " << after << ", phases seen: " << Phases(seen);
        EXPECT_GE(steps.along * 3, steps.total * 2) << "after " << after << ", phases seen: " << Phases(seen);
    }

    // The perspective view stands on one phase; returns it.
    int ExpectStoppedAt(std::optional<int> phase, const std::string& after)
    {
        const std::optional<Shown> now = WaitFor(
            [&](const Shown& s) { return s.scene == Scene::Perspective && (!phase || s.phase == *phase); }, 3000ms,
            "perspective phase " + (phase ? std::to_string(*phase) : std::string("any")) + " after " + after);
        if (!now) return -1;
        const int at = now->phase;
        Holds([at](const Shown& s) { return s.scene == Scene::Perspective && s.phase == at; }, 500ms,
              "the view stopped on perspective phase " + std::to_string(at) + " after " + after);
        return at;
    }
};

TEST_F(Viewer, WindowIsFixedCentredAndCaptionedWithoutButtons)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    EXPECT_EQ(geometry_.size(), place::kWindow);
    const int left = geometry_.left();
    const int top = geometry_.top();
    const int right = kScreenSize.width() - geometry_.right() - 1;
    const int bottom = kScreenSize.height() - geometry_.bottom() - 1;
    EXPECT_LE(std::abs(left - right), 1) << "window at " << left << "," << top;
    EXPECT_LE(std::abs(top - bottom), 1) << "window at " << left << "," << top;

    EXPECT_EQ(x_->XdotoolOutput({"getwindowname", std::to_string(window_)}).output, Caption() + "\n");
    EXPECT_EQ(x_->Utf8Property(window_, "_NET_WM_NAME"), Caption());

    const SizeHints hints = x_->NormalHints(window_);
    EXPECT_EQ(hints.min, place::kWindow);
    EXPECT_EQ(hints.max, place::kWindow);
    // The window manager drew no frame of its own, so it put no buttons on one.
    const std::vector<long> extents = x_->CardinalProperty(window_, "_NET_FRAME_EXTENTS");
    EXPECT_EQ(extents, std::vector<long>(4, 0));

    // The title scene fills Picture1's inside exactly: the client area sits
    // where the program's own frame says and is 903 x 602.
    ASSERT_TRUE(WaitForScene(Scene::Title));
    const QImage window = lastCapture_;
    // The caption bar holds the caption alone: in the space before the text
    // and after it every column is one colour from top to bottom, as no icon
    // or button would be.
    const auto plainColumns = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            int low = 255 * 3;
            int high = 0;
            for (int y = place::kCaptionBar.top(); y <= place::kCaptionBar.bottom(); ++y) {
                const QRgb p = window.pixel(x, y);
                const int sum = qRed(p) + qGreen(p) + qBlue(p);
                low = std::min(low, sum);
                high = std::max(high, sum);
            }
            if (high - low > 24) return x;
        }
        return -1;
    };
    EXPECT_EQ(plainColumns(place::kCaptionBar.left(), place::kCaptionBar.left() + 12), -1)
        << "something other than caption text at the left of the caption bar; screenshot "
        << SaveFailure(window, "caption bar");
    EXPECT_EQ(plainColumns(place::kCaptionBar.right() - 150, place::kCaptionBar.right() + 1), -1)
        << "something other than caption text at the right of the caption bar; screenshot "
        << SaveFailure(window, "caption bar");

    // A resize request through the window manager leaves the size as it is.
    x_->Xdotool({"windowsize", std::to_string(window_), "1100", "800"});
    const Clock::time_point end = Clock::now() + 700ms;
    while (Clock::now() < end) {
        ASSERT_EQ(x_->Geometry(window_).size(), place::kWindow);
        std::this_thread::sleep_for(20ms);
    }
}

TEST_F(Viewer, StartHoldsTheTitleThenRunsThePerspectivePhasesForward)
{
    const Clock::time_point launched = Clock::now();
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    WatchPicture1Drawing();
    ASSERT_TRUE(WaitForScene(Scene::Title, 10000ms));
    const Clock::time_point titleSeen = Clock::now();
    std::cout << "title scene seen " << std::chrono::duration_cast<milliseconds>(titleSeen - launched).count()
              << " ms after launch\n";
    ASSERT_TRUE(WaitFor([](const Shown& s) { return s.scene != Scene::Title; }, 8000ms, "the end of the title scene"));
    const double held = std::chrono::duration<double>(Clock::now() - titleSeen).count();
    std::cout << "title scene held " << held << " s\n";
    EXPECT_GE(held, 1.2) << "the start-up delay of about 1.6 s was cut short";

    // The first pass steps the phase from 0 to 1. On a loaded machine that
    // picture may be gone before it is read; the server's count of drawings
    // tells whether the first reading after the title is the first picture.
    Shown first;
    long drawnWithTitle = x_->DrawnAtLastGrab();
    const Clock::time_point deadline = Clock::now() + 3000ms;
    do {
        first = Sample();
        if (first.scene == Scene::Title) drawnWithTitle = x_->DrawnAtLastGrab();
    } while ((first.scene == Scene::Unknown || first.scene == Scene::Title) && Clock::now() < deadline);
    ASSERT_EQ(first.scene, Scene::Perspective) << first.Describe() << "; screenshot "
                                               << SaveFailure(lastCapture_, "the first phase");
    const long picturesSinceTitle = x_->DrawnAtLastGrab() - drawnWithTitle;
    if (picturesSinceTitle == 1) {
        EXPECT_EQ(first.phase, 1) << "the first pass shows phase 1";
    } else {
        std::cout << "first read " << picturesSinceTitle << " pictures after the title: its phase is not checked\n";
    }

    // Every phase shows in turn, each with its close-up and the label.
    std::vector<Shown> seen = ChangesUntil(
        [](const std::vector<Shown>& so) {
            std::set<int> phases;
            for (const Shown& s : so) phases.insert(s.phase);
            return phases.size() == static_cast<std::size_t>(role::kPerspectivePhases) && so.size() > 12;
        },
        8000ms);
    std::set<int> phases;
    for (const Shown& s : seen) {
        ASSERT_EQ(s.scene, Scene::Perspective) << s.Describe();
        phases.insert(s.phase);
    }
    const Steps steps = CountSteps(seen, +1, role::kPerspectivePhases);
    EXPECT_EQ(steps.against, 0) << Phases(seen);
    EXPECT_GE(steps.along * 4, steps.total * 3) << Phases(seen);
    EXPECT_EQ(phases.size(), static_cast<std::size_t>(role::kPerspectivePhases)) << Phases(seen);
}

TEST_F(Viewer, WithoutWindowManagerItStartsCentredAndEscEnds)
{
    ASSERT_TRUE(Launch(XSession::Manager::Absent));
    EXPECT_EQ(geometry_.size(), place::kWindow);
    EXPECT_LE(std::abs(2 * geometry_.left() + geometry_.width() - kScreenSize.width()), 1);
    EXPECT_LE(std::abs(2 * geometry_.top() + geometry_.height() - kScreenSize.height()), 1);
    EXPECT_EQ(x_->XdotoolOutput({"getwindowname", std::to_string(window_)}).output, Caption() + "\n");
    ASSERT_TRUE(WaitForScene(Scene::Title, 10000ms));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 8000ms));

    EXPECT_EQ(x_->Xdotool({"windowfocus", "--sync", std::to_string(window_)}), 0);
    Key("Escape");
    const std::optional<Ending> ending = viewer_->WaitFor(3000ms);
    ASSERT_TRUE(ending) << "Esc did not end the program";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
}

TEST_F(Viewer, SpaceAndClicksCycleTheThreeViews)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));

    // Each input advances the view once: the next view shows and stays.
    const auto advancesTo = [&](Scene scene, const std::string& input) {
        const std::optional<Shown> shown = WaitForScene(scene);
        if (!shown) return false;
        return Holds([scene](const Shown& s) { return s.scene == scene; }, 300ms,
                     "the view reached by " + input + " to stay");
    };

    Key("space");
    ASSERT_TRUE(advancesTo(Scene::Explanation, "space"));
    Key("space");
    ASSERT_TRUE(advancesTo(Scene::Front, "space"));
    // The front view has ten phases and runs through them all, forward.
    const std::vector<Shown> front = ChangesUntil(
        [](const std::vector<Shown>& so) {
            std::set<int> phases;
            for (const Shown& s : so) phases.insert(s.phase);
            return phases.size() == static_cast<std::size_t>(role::kFrontPhases) && so.size() > 12;
        },
        8000ms);
    std::set<int> frontPhases;
    for (const Shown& s : front) {
        ASSERT_EQ(s.scene, Scene::Front) << s.Describe();
        frontPhases.insert(s.phase);
    }
    EXPECT_EQ(frontPhases.size(), static_cast<std::size_t>(role::kFrontPhases)) << Phases(front);
    EXPECT_EQ(CountSteps(front, +1, role::kFrontPhases).against, 0) << Phases(front);
    Key("space");
    ASSERT_TRUE(advancesTo(Scene::Perspective, "space"));

    ClickAt(spot::kPicture1Ordinary);
    ASSERT_TRUE(advancesTo(Scene::Explanation, "a click on Picture1"));
    ClickAt(spot::kPicture2NearCorner);
    ASSERT_TRUE(advancesTo(Scene::Front, "a click on Picture2"));
    ClickAt(spot::kPicture1Ordinary);
    ASSERT_TRUE(advancesTo(Scene::Perspective, "a click on Picture1"));
    ClickAt(spot::kLabel);
    ASSERT_TRUE(advancesTo(Scene::Explanation, "a click on the label"));
    ClickAt(spot::kPicture1Ordinary);
    ASSERT_TRUE(advancesTo(Scene::Front, "a click on Picture1"));
    // With the inset hidden, its place belongs to Picture1.
    ClickAt(spot::kLabel);
    ASSERT_TRUE(advancesTo(Scene::Perspective, "a click where the hidden label was"));
}

// Keys of the run commands, each changing the direction the run had.
struct RunKey {
    const char* keysym;
    int direction;
};

TEST_F(Viewer, RunCommandsSetTheDirection)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    // Slower than the start, so that a loaded machine's sampler sees every phase.
    MoveTo(spot::kPicture1Slow);
    const RunKey keys[] = {{"minus", -1}, {"comma", +1}, {"KP_Subtract", -1}, {"plus", +1}, {"minus", -1},
                           {"KP_Add", +1}};
    for (const RunKey& key : keys) {
        Key(key.keysym);
        ExpectRunning(key.direction, key.keysym);
    }
}

// Keys pressed while the view stands, and the phase step each makes.
struct StepKey {
    const char* keysym;
    int step;
};

TEST_F(Viewer, StopCommandsStopInPlaceThenStepOnePhase)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    MoveTo(spot::kPicture1Slow);
    Key("comma");
    ExpectRunning(+1, "comma");

    // Slow the run down so that a stop lands well inside the wait of the
    // phase just seen: running, "/" leaves that phase on screen.
    MoveTo(spot::kBottomRight);
    const std::optional<Shown> before = WaitForScene(Scene::Perspective);
    ASSERT_TRUE(before);
    const std::optional<Shown> changed =
        WaitFor([&](const Shown& s) { return s.scene == Scene::Perspective && !s.SameAs(*before); }, 3000ms,
                "the slow run to move on");
    ASSERT_TRUE(changed);
    Key("slash");
    int phase = ExpectStoppedAt(changed->phase, "slash while running forward");
    ASSERT_GE(phase, 0);
    Holds([phase](const Shown& s) { return s.phase == phase; }, 1500ms, "the stopped phase to stay");
    MoveTo(spot::kPicture1Ordinary);

    const StepKey steps[] = {{"slash", -1},     {"slash", -1},       {"period", +1}, {"asterisk", +1},
                             {"KP_Divide", -1}, {"KP_Multiply", +1}, {"a", 0},       {"0", 0},
                             {"parenright", 0}, {"Right", 0}};
    for (const StepKey& key : steps) {
        Key(key.keysym);
        const int expected = (phase + key.step + role::kPerspectivePhases) % role::kPerspectivePhases;
        phase = ExpectStoppedAt(expected, std::string("stopped, then ") + key.keysym);
        ASSERT_GE(phase, 0);
    }

    MoveTo(spot::kPicture1Slow);
    Key("minus");
    ExpectRunning(-1, "minus");
    Key("asterisk");
    const int stopped = ExpectStoppedAt(std::nullopt, "asterisk while running backward");
    Holds([stopped](const Shown& s) { return s.phase == stopped; }, 800ms, "the view to stay stopped after asterisk");
}

TEST_F(Viewer, PointerSetsTheSpeed)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    WatchPicture1Drawing();
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    // After a move, the next wait that begins takes the new speed.
    const auto moveAndSettle = [&](QPoint where) {
        MoveTo(where);
        const Shown before = Sample();
        return WaitFor([&](const Shown& s) { return s.scene == Scene::Perspective && !s.SameAs(before); }, 3000ms,
                       "the run to go on after the pointer moved")
            .has_value();
    };
    const Pace start = MeasurePace(2000ms);
    ASSERT_TRUE(moveAndSettle(spot::kPicture1TopRow));
    const Pace top = MeasurePace(2000ms);
    ASSERT_TRUE(moveAndSettle(spot::kBottomRight));
    const Pace corner = MeasurePace(4000ms);
    std::cout << "pictures per second (phase changes seen): at start " << start.picturesPerSecond << " ("
              << start.phaseChanges << "), pointer on the top row " << top.picturesPerSecond << " ("
              << top.phaseChanges << "), near the bottom-right corner " << corner.picturesPerSecond << " ("
              << corner.phaseChanges << ")\n";
    // The view keeps running throughout: the count is of phases, not of redraws.
    EXPECT_GE(start.phaseChanges, 10);
    EXPECT_GE(top.phaseChanges, 10);
    EXPECT_GE(corner.phaseChanges, 2);
    EXPECT_GE(top.picturesPerSecond, 3.0 * start.picturesPerSecond) << "the top row should run far faster";
    EXPECT_LE(corner.picturesPerSecond * 4.0, start.picturesPerSecond) << "the corner should run far slower";
    // Seen on screen as well: the corner's phases change far less often.
    EXPECT_LE(corner.phaseChanges * 2, start.phaseChanges);

    // Over the inset the speed follows Picture1's scale: the same point gives
    // about the same speed with the inset shown and, in the front view, hidden.
    ASSERT_TRUE(moveAndSettle(spot::kInsetMiddle));
    const double overInset = SecondsPerPicture(4, 8000ms);
    Key("space");
    Key("space");
    ASSERT_TRUE(WaitForScene(Scene::Front));
    MoveTo(spot::kInsetMiddle + QPoint(1, 1));
    MoveTo(spot::kInsetMiddle);
    SecondsPerPicture(1, 3000ms);
    const double overPicture1 = SecondsPerPicture(4, 8000ms);
    std::cout << "seconds per picture at one point: over the inset " << overInset << ", over Picture1 "
              << overPicture1 << "\n";
    ASSERT_GT(overInset, 0.0);
    ASSERT_GT(overPicture1, 0.0);
    EXPECT_NEAR(overInset / overPicture1, 1.0, 0.25);
}

TEST_F(Viewer, DragBeyondTheWindowGoesOnSettingTheSpeed)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    WatchPicture1Drawing();
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    const double startInterval = SecondsPerPicture(10, 5000ms);

    // While the button pressed over Picture1 is held, Picture1 reports the
    // pointer beyond its edges: left of the window the speed count turns
    // negative, so no wait at all; far right and below it grows past any
    // value inside the window.
    MoveTo(spot::kPicture1Ordinary);
    ASSERT_EQ(x_->Xdotool({"mousedown", "1"}), 0);
    MoveTo(QPoint(-100, spot::kPicture1Ordinary.y()));
    SecondsPerPicture(1, 3000ms);
    const double leftInterval = SecondsPerPicture(20, 5000ms);
    MoveTo(QPoint(kScreenSize.width() - 10, kScreenSize.height() - 10) - geometry_.topLeft() - place::kClient);
    SecondsPerPicture(1, 3000ms);
    const double farInterval = SecondsPerPicture(2, 8000ms);
    // Let go outside: that is no click, so the view stays.
    ASSERT_EQ(x_->Xdotool({"mouseup", "1"}), 0);
    std::cout << "seconds per picture: at start " << startInterval << ", dragged left of the window " << leftInterval
              << ", dragged far right and below " << farInterval << "\n";
    ASSERT_GT(startInterval, 0.0);
    ASSERT_GT(leftInterval, 0.0);
    ASSERT_GT(farInterval, 0.0);
    EXPECT_LE(leftInterval * 3.0, startInterval);
    EXPECT_GE(farInterval, 10.0 * startInterval);
    Holds([](const Shown& s) { return s.scene == Scene::Perspective; }, 500ms,
          "the perspective view to stay after a release outside the window");
}

class Quitting;

// Ways to end the program, each from a running program.
struct QuitWay {
    const char* name;
    std::function<void(Quitting&)> act;
};

void PrintTo(const QuitWay& way, std::ostream* out)
{
    *out << way.name;
}

class Quitting : public ViewerTest, public testing::WithParamInterface<QuitWay> {
public:
    void Press(const std::string& keysym) { Key(keysym); }
    void DoubleClick(QPoint where) { DoubleClickAt(where); }
    void AskWindowManagerToClose() { x_->RequestClose(window_); }
    // The window manager's shortcuts act on the window it has made active.
    void PressOnActiveWindow(const std::string& keysym)
    {
        EXPECT_EQ(x_->Xdotool({"windowactivate", "--sync", std::to_string(window_)}), 0);
        Key(keysym);
    }
};

TEST_P(Quitting, EndsTheProcessAndLeavesNothingBehind)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    const pid_t pid = viewer_->Pid();
    GetParam().act(*this);
    const std::optional<Ending> ending = viewer_->WaitFor(2000ms);
    ASSERT_TRUE(ending) << GetParam().name << " did not end the program";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_FALSE(ending->coreDumped);
    EXPECT_EQ(LeftBehind(pid), std::vector<std::string>{}) << "processes left behind";
    EXPECT_TRUE(x_->VisibleWindowsOf(pid).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Quitting,
    testing::Values(
        QuitWay{"Esc", [](Quitting& t) { t.Press("Escape"); }},
        QuitWay{"DoubleClickOnPicture1", [](Quitting& t) { t.DoubleClick(spot::kPicture1Ordinary); }},
        QuitWay{"DoubleClickOnLabel", [](Quitting& t) { t.DoubleClick(spot::kLabel); }},
        QuitWay{"WindowManagerCloseRequest", [](Quitting& t) { t.AskWindowManagerToClose(); }},
        QuitWay{"WindowManagerCloseShortcut", [](Quitting& t) { t.PressOnActiveWindow("alt+F4"); }}),
    [](const testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

// Another program destroys the window, as `xdotool windowclose` does.
struct DestroyMoment {
    const char* name;
    XSession::Manager manager;
    Scene shown;  // when the window is destroyed
};

void PrintTo(const DestroyMoment& moment, std::ostream* out)
{
    *out << moment.name;
}

class DestroyedFromOutside : public ViewerTest, public testing::WithParamInterface<DestroyMoment> {};

TEST_P(DestroyedFromOutside, TheProgramEndsSayingWhyAndLeavesNothingBehind)
{
    ASSERT_TRUE(Launch(GetParam().manager));
    ASSERT_TRUE(WaitForScene(GetParam().shown, 10000ms));
    const pid_t pid = viewer_->Pid();
    ASSERT_EQ(x_->Xdotool({"windowclose", std::to_string(window_)}), 0);
    // At the latest when the title hold of 1.6 s ends.
    const std::optional<Ending> ending = viewer_->WaitFor(5000ms);
    ASSERT_TRUE(ending) << "the program went on without its window";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_EQ(ending->code, 1);
    EXPECT_EQ(ProgramOutput(), "zentik: the window was destroyed by another program\n");
    EXPECT_EQ(LeftBehind(pid), std::vector<std::string>{}) << "processes left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DestroyedFromOutside,
    testing::Values(DestroyMoment{"DuringTheTitle", XSession::Manager::Openbox, Scene::Title},
                    DestroyMoment{"DuringTheAnimation", XSession::Manager::Openbox, Scene::Perspective},
                    DestroyMoment{"WithoutWindowManager", XSession::Manager::Absent, Scene::Perspective}),
    [](const testing::TestParamInfo<DestroyMoment>& info) { return std::string(info.param.name); });

// Displays the program cannot reach.
struct NoDisplay {
    const char* name;
    std::optional<std::string> display;
};

void PrintTo(const NoDisplay& what, std::ostream* out)
{
    *out << what.name;
}

class WithoutDisplay : public testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutDisplay, SaysSoAndFailsWithoutCoreDump)
{
    if (GetParam().display) {
        const std::string socket = "/tmp/.X11-unix/X" + GetParam().display->substr(1);
        ASSERT_FALSE(std::filesystem::exists(socket)) << "a server runs on " << *GetParam().display;
    }
    const std::string dir = FreshLogFolder(std::string("WithoutDisplay-") + GetParam().name);
    const auto [ending, output] = RunProgramUntilItEnds(
        dir, {{"DISPLAY", GetParam().display}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}},
        20000ms);
    ASSERT_TRUE(ending) << "the program kept running without a display";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code << "; output:\n" << output;
    EXPECT_NE(ending->code, 0);
    EXPECT_FALSE(ending->coreDumped);
    std::string lower = output;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(lower.find("display"), std::string::npos) << "no word of the display in:\n" << output;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutDisplay,
                         testing::Values(NoDisplay{"DisplayUnset", std::nullopt},
                                         NoDisplay{"NoServerOnDisplay", std::string(":999")}),
                         [](const testing::TestParamInfo<NoDisplay>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
