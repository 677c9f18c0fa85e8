#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "screen_reading.h"
#include "x_session.h"

namespace e2e {

// Places inside the client area where the pointer goes, and what speed the
// program takes from each: k = 30 * X * Y from Picture1's inner corner.
namespace spot {
constexpr QPoint kPicture1Ordinary{202, 168};     // inner 200, 166: about the start speed
constexpr QPoint kPicture1Slow{402, 252};         // inner 400, 250: three times the start wait
constexpr QPoint kPicture1TopRow{450, 2};         // inner row 0: no wait at all
constexpr QPoint kPicture2NearCorner{505, 353};   // inset, inner 5, 5
constexpr QPoint kBottomRight{896, 560};          // inset, right of the label: the slowest speeds
constexpr QPoint kLabel{852, 584};
constexpr QPoint kInsetMiddle{600, 408};          // inset inner 100, 60; Picture1 inner 598, 406
}  // namespace spot

// One phase step from one phase to another in a cycle, as a signed distance:
// +1 forward, -1 back.
int PhaseStep(int from, int to, int cycle);

// An empty folder for one test's logs, named after the test.
std::string FreshLogFolder(const std::string& name);

// How a run of the program that never reaches a window system ended, and what
// it printed.
struct WindowlessRun {
    std::optional<Ending> ending;  // nullopt: still running at the limit, then stopped
    std::string output;
};
// Runs the program in the folder with only the given changes to the
// environment, until it ends or the limit passes.
WindowlessRun RunProgramUntilItEnds(const std::string& folder, const EnvChanges& env, milliseconds limit);

// How the desktop the program meets differs from the usual one.
struct DesktopSetup {
    QSize screen = kScreenSize;
    std::optional<double> scale;  // QT_SCALE_FACTOR
    EnvChanges env;               // for the program, over the usual ones
};

// A test that starts its own X server and the program on it, drives it with
// xdotool and reads what it shows from the screen.
class ViewerTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the X server, the window manager and the program, and finds the
    // program's window. Records a failure and returns false when any of it fails.
    // The program gets a home and runtime folder of its own, and no message bus.
    bool Launch(XSession::Manager manager, const DesktopSetup& desktop = {});
    // The folders given to the program as its home and runtime folder.
    std::string ProgramHome() const { return logDir_ + "/home"; }
    std::string ProgramRuntimeDir() const { return logDir_ + "/runtime"; }
    // What the program wrote to stdout and stderr so far.
    std::string ProgramOutput() const;
    // Processes the program left running, by number and command line; call
    // once it has ended.
    std::vector<std::string> LeftBehind(pid_t program) const;

    Shown Sample();
    // Samples until the condition holds or the limit passes.
    std::optional<Shown> WaitFor(const std::function<bool(const Shown&)>& condition, milliseconds limit,
                                 const std::string& what);
    std::optional<Shown> WaitForScene(Scene scene, milliseconds limit = milliseconds(5000));
    // Every recognised sample for the whole duration meets the condition.
    bool Holds(const std::function<bool(const Shown&)>& condition, milliseconds duration, const std::string& what);
    // The recognised scenes in the order they appear, each change once, until
    // `changes` changes were seen or the limit passed.
    std::vector<Shown> Changes(int changes, milliseconds limit);
    std::vector<Shown> ChangesUntil(const std::function<bool(const std::vector<Shown>&)>& enough, milliseconds limit);
    // How fast the perspective view runs: pictures Picture1 is given per
    // second, counted by the X server as they are drawn, and the phase
    // changes seen on screen meanwhile.
    struct Pace {
        double picturesPerSecond = 0;
        int phaseChanges = 0;
    };
    // Needs WatchPicture1Drawing first.
    Pace MeasurePace(milliseconds duration);
    // The mean time between the next few pictures Picture1 is given; needs
    // WatchPicture1Drawing first. Zero when they did not come within the limit.
    double SecondsPerPicture(int pictures, milliseconds limit);
    // From now on each grab tells how many pictures Picture1 was given before it.
    void WatchPicture1Drawing();

    void Key(const std::string& keysym);
    void MoveTo(QPoint client);
    void ClickAt(QPoint client);
    void DoubleClickAt(QPoint client);

    // Saves a capture under the build's failure folder and returns its path.
    std::string SaveFailure(const QImage& image, const std::string& what);

    static std::string Caption();

    std::unique_ptr<XSession> x_;
    std::unique_ptr<ChildProcess> viewer_;
    WindowId window_ = 0;
    QRect geometry_;
    QImage lastCapture_;
    static std::unique_ptr<FrameSet> frames_;

private:
    std::string logDir_;
    int saved_ = 0;
};

}  // namespace e2e
