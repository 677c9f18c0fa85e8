/*
 * Drives end-to-end runs of the viewer for the gtest fixtures. Launch starts an X session, spawns
 * the program with a controlled environment, and polls until its window appears. Sample grabs that
 * window and reads it through the FrameSet shared by every suite. The waiting and measuring
 * helpers all loop on Sample against Clock deadlines, and on failure save the last capture under a
 * name built from the current test. Launch must succeed before any sampling or input call, since
 * those use x_, window_ and geometry_.
 */
#include "viewer_session.h"

#include "leftovers.h"

#include <filesystem>
#include <iostream>
#include <thread>

namespace e2e {
namespace {

// How long Launch keeps polling for the program's first visible window.
constexpr milliseconds kWindowLimit{20000};

// Joins suite and test name with a dot and turns '/' into '-', so a parameterised name makes one
// file-name part: "Ways/Quitting" and "EndsTheProcessAndLeavesNothingBehind/Esc" give
// "Ways-Quitting.EndsTheProcessAndLeavesNothingBehind-Esc". info is dereferenced, so this needs a
// running test.
std::string TestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    return name;
}

}  // namespace

// Loaded on the first SetUpTestSuite and kept for every later suite of the run.
std::unique_ptr<FrameSet> ViewerTest::frames_;

// ahead is the forward distance folded into 0..cycle-1, even when to < from. Up to half a cycle
// counts forward, anything longer as the shorter way back. With a cycle of 9, 8→0 gives ahead 1,
// so +1, and 0→8 gives ahead 8, so 16 > 9 and the result is -1. With a cycle of 10, 0→5 is a tie
// and gives +5.
int PhaseStep(int from, int to, int cycle)
{
    const int ahead = ((to - from) % cycle + cycle) % cycle;
    return ahead * 2 <= cycle ? ahead : ahead - cycle;
}

void ViewerTest::SetUpTestSuite()
{
    // Decodes the frames from the Qt resource path once; later suites reuse them.
    if (!frames_) frames_ = std::make_unique<FrameSet>(":/e2e");
}

std::string ViewerTest::Caption()
{
    // Compared exactly with the window name xdotool reports and with _NET_WM_NAME.
    return "    Tolvaren Skyrill    Conventional Rotors / Parallel Crankshafts / Cardan Joints      "
           "Use: SpaceBar + - / * mouse , .   ESC to Quit";
}

std::string FreshLogFolder(const std::string& name)
{
    // Earlier contents are removed first, so the folder starts empty.
    const std::string folder = std::string(E2E_OUTPUT_DIR) + "/logs/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

WindowlessRun RunProgramUntilItEnds(const std::string& folder, const EnvChanges& env, milliseconds limit)
{
    ChildProcess::Options options;
    options.env = env;
    options.workingDir = folder;
    options.outputFile = folder + "/output.log";
    ChildProcess viewer({E2E_VIEWER}, options);
    const std::optional<Ending> ending = viewer.WaitFor(limit);
    // The output file is read after the wait, whether or not the program ended within the limit.
    return {ending, ReadFile(options.outputFile)};
}

void ViewerTest::SetUp()
{
    // Screenshots of an earlier failure of this test would mislead.
    const std::filesystem::path folder = std::string(E2E_OUTPUT_DIR) + "/failures";
    // Names from SaveFailure start with the test name plus '-'. The '-' keeps test "A.B" from
    // removing files of a test "A.Bx".
    if (!std::filesystem::exists(folder)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(TestName() + "-", 0) == 0) std::filesystem::remove(entry.path());
    }
}

bool ViewerTest::Launch(XSession::Manager manager, const DesktopSetup& desktop)
{
    // The whole log folder goes, then home and runtime folders are made anew. The runtime folder
    // is owner-only, as XDG runtime directories must be.
    logDir_ = std::string(E2E_OUTPUT_DIR) + "/logs/" + TestName();
    std::filesystem::remove_all(logDir_);
    std::filesystem::create_directories(ProgramHome());
    std::filesystem::create_directories(ProgramRuntimeDir());
    std::filesystem::permissions(ProgramRuntimeDir(), std::filesystem::perms::owner_all);
    try {
        // A server that cannot start becomes a test failure instead of an escaping exception.
        x_ = std::make_unique<XSession>(manager, logDir_, desktop.screen);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "no X server for the test: " << error.what();
        return false;
    }
    // Start with the pointer off the window, so that no movement sets the speed.
    x_->Xdotool({"mousemove", "0", "0"});
    ChildProcess::Options options;
    options.env = x_->Environment();
    // The same whatever the desktop running the suite offers.
    options.env["HOME"] = ProgramHome();
    options.env["XDG_RUNTIME_DIR"] = ProgramRuntimeDir();
    options.env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    options.env["QT_SCALE_FACTOR"] = std::nullopt;
    if (desktop.scale) options.env["QT_SCALE_FACTOR"] = std::to_string(*desktop.scale);
    // Applied last, so the desktop's own variables override any set above, HOME and the scale
    // factor included.
    for (const auto& [name, value] : desktop.env) options.env[name] = value;
    options.outputFile = logDir_ + "/zentik.log";
    viewer_ = std::make_unique<ChildProcess>(std::vector<std::string>{E2E_VIEWER}, options);

    // Polls every 20 ms. The first visible window of the program's pid is taken, and its geometry
    // is kept for Sample and MoveTo.
    const Clock::time_point deadline = Clock::now() + kWindowLimit;
    while (Clock::now() < deadline) {
        const std::vector<WindowId> windows = x_->VisibleWindowsOf(viewer_->Pid());
        if (!windows.empty()) {
            window_ = windows.front();
            geometry_ = x_->Geometry(window_);
            return true;
        }
        if (!viewer_->Running()) {
            ADD_FAILURE() << "the program ended before showing a window; its output:\n" << ReadFile(options.outputFile);
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    ADD_FAILURE() << "no window of the program appeared; its output:\n" << ReadFile(options.outputFile);
    return false;
}

std::string ViewerTest::ProgramOutput() const
{
    // The same file Launch gave the program as its output file.
    return ReadFile(logDir_ + "/zentik.log");
}

std::vector<std::string> ViewerTest::LeftBehind(pid_t program) const
{
    // The program's home reaches whatever it started, in a session of its own or not.
    return ProcessesLeftBy(program, "HOME=" + ProgramHome());
}

void ViewerTest::TearDown()
{
    // A final screenshot only when the test failed and an X session exists.
    if (HasFailure() && x_) {
        SaveFailure(x_->GrabScreen(), "screen at the end");
        std::cout << "program output: " << logDir_ << "/zentik.log\n";
    }
    // The program's process object goes before the X session it was shown on.
    viewer_.reset();
    x_.reset();
}

Shown ViewerTest::Sample()
{
    // Only the window's rectangle is grabbed, matching the window-sized capture Read expects. It
    // is kept for failure screenshots.
    lastCapture_ = x_->Grab(geometry_);
    return frames_->Read(lastCapture_);
}

std::string ViewerTest::SaveFailure(const QImage& image, const std::string& what)
{
    const std::string folder = std::string(E2E_OUTPUT_DIR) + "/failures";
    std::filesystem::create_directories(folder);
    // saved_ numbers the screenshots of one test from 1: "Viewer.X-1.png", then "Viewer.X-2.png".
    const std::string path = folder + "/" + TestName() + "-" + std::to_string(++saved_) + ".png";
    image.save(QString::fromStdString(path));
    std::cout << "screenshot (" << what << "): " << path << "\n";
    return path;
}

std::optional<Shown> ViewerTest::WaitFor(const std::function<bool(const Shown&)>& condition, milliseconds limit,
                                         const std::string& what)
{
    const Clock::time_point deadline = Clock::now() + limit;
    Shown shown;
    // At least one sample even with a zero limit, so the failure message always has a reading.
    do {
        shown = Sample();
        if (condition(shown)) return shown;
    } while (Clock::now() < deadline);
    const std::string path = SaveFailure(lastCapture_, what);
    ADD_FAILURE() << "waited " << limit.count() << " ms for " << what << "; last seen: " << shown.Describe()
                  << "; screenshot " << path;
    return std::nullopt;
}

std::optional<Shown> ViewerTest::WaitForScene(Scene scene, milliseconds limit)
{
    Shown wanted;
    wanted.scene = scene;
    // wanted only builds the description. The condition checks the scene alone, not the label.
    wanted.label = scene == Scene::Perspective || scene == Scene::Explanation;
    return WaitFor([scene](const Shown& s) { return s.scene == scene; }, limit, "the " + wanted.Describe());
}

bool ViewerTest::Holds(const std::function<bool(const Shown&)>& condition, milliseconds duration,
                       const std::string& what)
{
    const Clock::time_point end = Clock::now() + duration;
    int recognised = 0;
    while (Clock::now() < end) {
        const Shown shown = Sample();
        // Unknown readings neither fail the check nor count as recognised.
        if (shown.scene == Scene::Unknown) continue;
        ++recognised;
        if (!condition(shown)) {
            const std::string path = SaveFailure(lastCapture_, what);
            ADD_FAILURE() << "expected " << what << " for " << duration.count() << " ms, but saw " << shown.Describe()
                          << "; screenshot " << path;
            return false;
        }
    }
    // A whole duration with nothing recognised fails instead of passing by default.
    if (recognised == 0) {
        const std::string path = SaveFailure(lastCapture_, what);
        ADD_FAILURE() << "nothing recognisable on screen while checking " << what << "; screenshot " << path;
        return false;
    }
    return true;
}

std::vector<Shown> ViewerTest::Changes(int changes, milliseconds limit)
{
    // The first entry is the starting scene, so n changes need n + 1 entries.
    return ChangesUntil([changes](const std::vector<Shown>& seen) { return static_cast<int>(seen.size()) > changes; },
                        limit);
}

std::vector<Shown> ViewerTest::ChangesUntil(const std::function<bool(const std::vector<Shown>&)>& enough,
                                            milliseconds limit)
{
    std::vector<Shown> seen;
    const Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline && !enough(seen)) {
        const Shown shown = Sample();
        if (shown.scene == Scene::Unknown) continue;
        // SameAs compares scene and phase only, so readings that differ just in label or detail
        // collapse into one entry.
        if (seen.empty() || !seen.back().SameAs(shown)) seen.push_back(shown);
    }
    return seen;
}

ViewerTest::Pace ViewerTest::MeasurePace(milliseconds duration)
{
    Pace pace;
    // This first grab sets the drawing count the timer starts from. Readings of other scenes are
    // skipped without resetting last.
    Sample();
    const Clock::time_point start = Clock::now();
    const long drawnAtStart = x_->DrawnAtLastGrab();
    std::optional<Shown> last;
    while (Clock::now() < start + duration) {
        const Shown shown = Sample();
        if (shown.scene != Scene::Perspective) continue;
        if (last && !last->SameAs(shown)) ++pace.phaseChanges;
        last = shown;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Drawings between the first grab and the last, per elapsed second.
    pace.picturesPerSecond = static_cast<double>(x_->DrawnAtLastGrab() - drawnAtStart) / seconds;
    return pace;
}

double ViewerTest::SecondsPerPicture(int pictures, milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    Sample();
    const long before = x_->DrawnAtLastGrab();
    std::optional<Clock::time_point> first;
    while (Clock::now() < deadline) {
        Sample();
        const long drawn = x_->DrawnAtLastGrab() - before;
        if (drawn >= 1 && !first) first = Clock::now();
        // first is the time of the grab that first saw a new drawing, so drawn - 1 gaps follow it.
        // For pictures = 4 this returns once drawn reaches 5 or more, dividing by at least 4.
        if (drawn >= pictures + 1) return std::chrono::duration<double>(Clock::now() - *first).count() / (drawn - 1);
    }
    return 0.0;
}

void ViewerTest::WatchPicture1Drawing()
{
    // A point of Picture1 that the inset never covers: each new picture redraws it.
    x_->WatchDrawing(window_, place::kPicture1Inner + QPoint(50, 50));
}

void ViewerTest::Key(const std::string& keysym)
{
    EXPECT_EQ(x_->Xdotool({"key", keysym}), 0) << "xdotool could not press " << keysym;
}

void ViewerTest::MoveTo(QPoint client)
{
    // Client coordinates become screen coordinates through the window's corner and kClient. A
    // window at (100, 50) and client (202, 168) give (305, 240).
    const QPoint screen = geometry_.topLeft() + place::kClient + client;
    EXPECT_EQ(x_->Xdotool({"mousemove", std::to_string(screen.x()), std::to_string(screen.y())}), 0);
}

void ViewerTest::ClickAt(QPoint client)
{
    MoveTo(client);
    EXPECT_EQ(x_->Xdotool({"click", "1"}), 0);
}

void ViewerTest::DoubleClickAt(QPoint client)
{
    MoveTo(client);
    // Two clicks of button 1, 60 ms apart.
    EXPECT_EQ(x_->Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
}

}  // namespace e2e
