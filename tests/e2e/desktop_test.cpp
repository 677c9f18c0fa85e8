// The program on the desktops people run it on: other window managers, none
// at all, enlarged screens, sessions without a message bus or without X.

#include <QLibraryInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "busy_cores.h"
#include "leftovers.h"
#include "tests/common/enlargement.h"
#include "viewer_session.h"

namespace e2e {

std::string ManagerName(XSession::Manager manager)
{
    switch (manager) {
    case XSession::Manager::Absent: return "NoWindowManager";
    case XSession::Manager::Openbox: return "Openbox";
    case XSession::Manager::Icewm: return "Icewm";
    case XSession::Manager::Fluxbox: return "Fluxbox";
    case XSession::Manager::LateFrame: return "LateFrame";
    }
    return "?";
}

// gtest names the managers in test listings; it finds this beside the type.
void PrintTo(XSession::Manager manager, std::ostream* out)
{
    *out << ManagerName(manager);
}

namespace {

using namespace std::chrono_literals;

// Caption bar colours at its left end, and the window frame's outer shadow.
constexpr QRgb kActiveCaptionLeft = 0x0a246a;
constexpr QRgb kInactiveCaptionLeft = 0x808080;
constexpr QRgb kActiveCaptionRight = 0xa6caf0;
constexpr QRgb kInactiveCaptionRight = 0xc0c0c0;
constexpr QRgb kFrameDarkShadow = 0x404040;
constexpr int kColourSlack = 12;
// Before the caption text: the four leading spaces and the indent.
constexpr QPoint kCaptionLeftEnd = place::kCaptionBar.topLeft() + QPoint(2, 9);
constexpr QPoint kCaptionRightEnd = place::kCaptionBar.topRight() + QPoint(-2, 9);

bool Near(QRgb seen, QRgb wanted)
{
    return ColourNear(seen, wanted, kColourSlack);
}

std::string Hex(QRgb colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", colour & 0xffffffu);
    return text;
}

class Desktop : public ViewerTest {};

// A window manager makes the new window active as it appears. Whenever the
// window holds the keyboard focus during the title hold, the caption bar
// must say so, launch after launch on a loaded machine: the hold takes no
// events, so an activation the program had not taken before it shows only
// after it.
class LoadedCaption : public ViewerTest, public testing::WithParamInterface<XSession::Manager> {
protected:
    static constexpr int kLaunches = 12;

    // One launch, on a fresh X session. Returns whether the caption bar was
    // active in every sample of the title hold taken while the window held
    // the focus.
    bool CaptionFollowsTheFocus(int launch)
    {
        const std::string where = "launch " + std::to_string(launch) + ": ";
        if (!Launch(GetParam()) || !WaitForScene(Scene::Title, 10000ms)) return false;
        bool focused = false;
        const Clock::time_point deadline = Clock::now() + 8000ms;
        for (;;) {
            // The focus read on both sides of the grab: it held at the grab.
            const bool focusBefore = x_->HoldsInputFocus(window_);
            const Shown shown = Sample();
            const bool focusAfter = x_->HoldsInputFocus(window_);
            if (shown.scene != Scene::Title && shown.scene != Scene::Unknown) break;
            if (Clock::now() > deadline) {
                ADD_FAILURE() << where << "the title was still held after 8 s";
                return false;
            }
            if (shown.scene != Scene::Title || !focusBefore || !focusAfter) continue;
            focused = true;
            const QRgb caption = lastCapture_.pixel(kCaptionLeftEnd);
            if (!Near(caption, kActiveCaptionLeft)) {
                ADD_FAILURE() << where << "the window held the focus during the title, but its caption bar showed "
                              << Hex(caption) << " (inactive " << Hex(kInactiveCaptionLeft) << ", active "
                              << Hex(kActiveCaptionLeft) << "); screenshot "
                              << SaveFailure(lastCapture_, "caption bar during the title");
                return false;
            }
        }
        EXPECT_TRUE(focused) << where << "the window manager never gave the window the focus during the title";
        return true;
    }
};

TEST_P(LoadedCaption, ActiveThroughTheTitleHoldWheneverTheWindowHoldsTheFocus)
{
    const BusyCores busy;
    std::vector<int> grey;
    for (int launch = 1; launch <= kLaunches; ++launch) {
        if (!CaptionFollowsTheFocus(launch)) grey.push_back(launch);
        viewer_.reset();
        x_.reset();
    }
    std::cout << "caption grey while the window held the focus, or the title not seen: " << grey.size() << " of "
              << kLaunches << " launches, beside " << busy.Loops() << " busy loops\n";
}

INSTANTIATE_TEST_SUITE_P(Managers, LoadedCaption,
                         testing::Values(XSession::Manager::Openbox, XSession::Manager::Fluxbox),
                         [](const testing::TestParamInfo<XSession::Manager>& info) {
                             return ManagerName(info.param);
                         });

// This manager shows the window's frame only well after mapping the window
// inside it and offering it the focus: what is drawn before then never
// reaches the screen, and the title hold takes no events to draw it again.
TEST_F(Desktop, AWindowFramedLateHoldsTheTitleWholeWithAnActiveCaptionBar)
{
    ASSERT_TRUE(Launch(XSession::Manager::LateFrame));
    ASSERT_TRUE(WaitForScene(Scene::Title, 5000ms));
    // Drawn again only when the hold ends, the title would show for a moment.
    EXPECT_TRUE(Holds(
        [&](const Shown& s) {
            const QRgb corner = lastCapture_.pixel(place::kWindow.width() - 1, place::kWindow.height() - 1);
            return s.scene == Scene::Title && Near(lastCapture_.pixel(kCaptionLeftEnd), kActiveCaptionLeft) &&
                   Near(corner, kFrameDarkShadow);
        },
        500ms, "the title, in a window drawn whole with an active caption bar"));
}

TEST_F(Desktop, WithoutWindowManagerKeysActWithThePointerOutside)
{
    ASSERT_TRUE(Launch(XSession::Manager::Absent));
    ASSERT_FALSE(geometry_.contains(QPoint(0, 0))) << "the pointer, parked at 0,0, is over the window";
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    Key("space");
    EXPECT_TRUE(WaitForScene(Scene::Explanation, 3000ms)) << "the space bar did not reach the program";
}

class OutsideResize : public ViewerTest, public testing::WithParamInterface<XSession::Manager> {};

TEST_P(OutsideResize, TheWindowReturnsToItsSizeAndDrawsItselfWhole)
{
    ASSERT_TRUE(Launch(GetParam()));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    ASSERT_EQ(x_->Xdotool({"windowsize", std::to_string(window_), "500", "400"}), 0);
    // Back at full size, the parts that were cut off are drawn again: the
    // panels with the inset and the label, the end of the caption bar and the
    // window's bottom-right corner.
    const auto whole = [&](const Shown& s) {
        const QRgb captionEnd = lastCapture_.pixel(kCaptionRightEnd);
        const QRgb corner = lastCapture_.pixel(place::kWindow.width() - 1, place::kWindow.height() - 1);
        return s.scene == Scene::Perspective && s.label &&
               (Near(captionEnd, kActiveCaptionRight) || Near(captionEnd, kInactiveCaptionRight)) &&
               Near(corner, kFrameDarkShadow);
    };
    const Clock::time_point deadline = Clock::now() + 5000ms;
    bool restored = false;
    while (!restored && Clock::now() < deadline) {
        geometry_ = x_->Geometry(window_);
        restored = geometry_.size() == place::kWindow && whole(Sample());
    }
    EXPECT_EQ(geometry_.size(), place::kWindow) << "the window kept the size it was given from outside";
    EXPECT_TRUE(restored) << "not drawn whole again; screenshot " << SaveFailure(x_->GrabScreen(), "after the resize");
}

INSTANTIATE_TEST_SUITE_P(Managers, OutsideResize,
                         testing::Values(XSession::Manager::Absent, XSession::Manager::Icewm,
                                         XSession::Manager::Fluxbox),
                         [](const testing::TestParamInfo<XSession::Manager>& info) {
                             return ManagerName(info.param);
                         });

// The screen scaled by a factor: the window and everything in it are that
// many times larger in the screen's pixels.
class Scaled : public ViewerTest, public testing::WithParamInterface<double> {
protected:
    static constexpr QSize kLargeScreen{2560, 1600};

    double Scale() const { return GetParam(); }
    // The first and one-past-last screen pixels wholly inside a span of the
    // window's own pixels.
    std::pair<int, int> Inside(int from, int to) const
    {
        return {static_cast<int>(std::ceil(from * Scale())), static_cast<int>(std::floor(to * Scale()))};
    }
    QImage Window() { return x_->Grab(geometry_); }

    bool LabelShownNow()
    {
        const QImage window = Window();
        const QPoint middle = place::kLabel.topLeft() + QPoint(4, place::kLabel.height() / 2);
        const auto [left, right] = Inside(middle.x(), middle.x() + 4);
        const int y = Inside(middle.y(), middle.y() + 1).first;
        for (int x = left; x < right; ++x) {
            if (!Near(window.pixel(x, y), kLabelBackground)) return false;
        }
        return true;
    }
    bool WaitForLabel(bool shown, const std::string& what)
    {
        const Clock::time_point deadline = Clock::now() + 8000ms;
        while (Clock::now() < deadline) {
            if (LabelShownNow() == shown) return true;
        }
        ADD_FAILURE() << "waited for " << what << "; screenshot " << SaveFailure(Window(), what);
        return false;
    }

    // The inset's frame must look as Picture1's own frame does, at every
    // depth from the outer edge, along its top and its left edge: no pixel of
    // an earlier picture may stay there.
    void ExpectInsetFrameDrawn(const std::string& view)
    {
        const QImage window = Window();
        const QPoint picture1 = place::kClient;
        const QPoint inset = place::kPicture1Inner + QPoint(496, 344);
        constexpr int kFrame = 2;
        constexpr int kAlongFrom = 6;
        constexpr int kAlongTo = 200;
        int wrong = 0;
        std::string first;
        const auto compare = [&](bool top) {
            const int ownEdge = top ? picture1.y() : picture1.x();
            const int insetEdge = top ? inset.y() : inset.x();
            const auto [ownFrom, ownTo] = Inside(ownEdge, ownEdge + kFrame);
            const auto [insetFrom, insetTo] = Inside(insetEdge, insetEdge + kFrame);
            const int ownAlong = Inside((top ? picture1.x() : picture1.y()) + kAlongTo / 2, kAlongTo).first;
            const int depths = std::min(ownTo - ownFrom, insetTo - insetFrom);
            const auto [alongFrom, alongTo] =
                Inside((top ? inset.x() : inset.y()) + kAlongFrom, (top ? inset.x() : inset.y()) + kAlongTo);
            for (int depth = 0; depth < depths; ++depth) {
                const QRgb wanted = top ? window.pixel(ownAlong, ownFrom + depth) : window.pixel(ownFrom + depth, ownAlong);
                for (int along = alongFrom; along < alongTo; ++along) {
                    const QPoint at = top ? QPoint(along, insetFrom + depth) : QPoint(insetFrom + depth, along);
                    if (Near(window.pixel(at), wanted)) continue;
                    if (wrong++ == 0) {
                        first = Hex(window.pixel(at)) + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                                " where the frame has " + Hex(wanted);
                    }
                }
            }
        };
        compare(true);
        compare(false);
        EXPECT_EQ(wrong, 0) << "pixels of the inset's frame not drawn in the " << view << ", first " << first
                            << "; screenshot " << SaveFailure(window, "the inset's frame in the " + view);
    }
};

TEST_P(Scaled, EveryPixelOfTheInsetsFrameIsDrawnInEachView)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox, {kLargeScreen, Scale(), {}}));
    const QSize expected(static_cast<int>(std::lround(place::kWindow.width() * Scale())),
                         static_cast<int>(std::lround(place::kWindow.height() * Scale())));
    EXPECT_LE(std::abs(geometry_.width() - expected.width()), 1) << "window " << geometry_.width();
    EXPECT_LE(std::abs(geometry_.height() - expected.height()), 1) << "window " << geometry_.height();

    // The inset first appears over the title scene.
    ASSERT_TRUE(WaitForLabel(true, "the inset in the perspective view"));
    ExpectInsetFrameDrawn("perspective view");
    Key("space");
    Key("space");
    ASSERT_TRUE(WaitForLabel(false, "the front view"));
    // Back from the front view, the inset appears over a front-view picture.
    Key("space");
    ASSERT_TRUE(WaitForLabel(true, "the inset in the perspective view again"));
    ExpectInsetFrameDrawn("perspective view after the front view");
    // The explanatory page stands still, where the perspective view changes
    // with every picture. The view is read before the key: the page may be up
    // by the time the key's command returns.
    const QImage perspective = Window();
    Key("space");
    QImage steady = perspective;
    Clock::time_point steadySince = Clock::now();
    const Clock::time_point deadline = Clock::now() + 5000ms;
    bool still = false;
    while (!still && Clock::now() < deadline) {
        const QImage now = Window();
        if (now != steady) {
            steady = now;
            steadySince = Clock::now();
        }
        still = steady != perspective && Clock::now() - steadySince >= 400ms;
    }
    ASSERT_TRUE(still) << "the explanatory page did not come; screenshot " << SaveFailure(Window(), "explanatory page");
    ExpectInsetFrameDrawn("explanatory page");
}

INSTANTIATE_TEST_SUITE_P(Factors, Scaled, testing::Values(2.0, 1.5),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

// On a screen scaled by 2 the window is the window at scale 1 with every
// pixel doubled: frames, outline, caption bar, label and pictures. Only text,
// in the caption bar and the label, is drawn at the screen's own resolution.
class Doubled : public ViewerTest {
protected:
    static constexpr QSize kLargeScreen{2560, 1600};

    // The explanatory page, where both pictures stand still, as the screen
    // shows it at the scale; empty, with a failure, when it does not come.
    QImage ExplanatoryPage(int scale)
    {
        viewer_.reset();
        x_.reset();
        if (!Launch(XSession::Manager::Openbox, {kLargeScreen, scale, {}})) return {};
        // Every scale-th pixel of the capture is the window at its own pixels.
        const auto read = [&](const QImage& capture) {
            return frames_->Read(capture.scaled(place::kWindow, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        };
        const auto waitFor = [&](Scene scene, const std::string& what) {
            const Clock::time_point deadline = Clock::now() + 10000ms;
            QImage capture;
            while (Clock::now() < deadline) {
                capture = x_->Grab(geometry_);
                if (read(capture).scene == scene) return true;
            }
            ADD_FAILURE() << "at scale " << scale << " waited for " << what << ", saw " << read(capture).Describe()
                          << "; screenshot " << SaveFailure(capture, what);
            return false;
        };
        if (!waitFor(Scene::Perspective, "the perspective view")) return {};
        Key("space");
        if (!waitFor(Scene::Explanation, "the explanatory page")) return {};
        QImage steady = x_->Grab(geometry_);
        Clock::time_point steadySince = Clock::now();
        const Clock::time_point deadline = Clock::now() + 5000ms;
        while (Clock::now() < deadline) {
            const QImage now = x_->Grab(geometry_);
            if (now != steady) {
                steady = now;
                steadySince = Clock::now();
            } else if (Clock::now() - steadySince >= 400ms) {
                return steady;
            }
        }
        ADD_FAILURE() << "at scale " << scale << " the explanatory page did not stand still; screenshot "
                      << SaveFailure(steady, "explanatory page");
        return {};
    }
};

TEST_F(Doubled, AtScaleTwoTheWindowIsTheScaleOneWindowWithEveryPixelDoubled)
{
    const QImage one = ExplanatoryPage(1);
    ASSERT_FALSE(one.isNull());
    ASSERT_EQ(one.size(), place::kWindow);
    const QImage two = ExplanatoryPage(2);
    ASSERT_FALSE(two.isNull());
    ASSERT_EQ(two.size(), place::kWindow * 2);

    const QRect labelText = place::kLabel.adjusted(1, 1, -1, -1);
    const enlargement::Faults faults = enlargement::Compare(one, two, 2.0, {place::kCaptionBar, labelText});
    if (faults.foreign == 0 && faults.lost == 0) return;
    SaveFailure(one, "scale 1");
    SaveFailure(two, "scale 2");
    ADD_FAILURE() << faults.foreign << " screen pixels differ from the scale-1 window doubled; first " << faults.first
                  << "; marked in " << SaveFailure(faults.map, "the differences marked");
}

TEST_F(Desktop, WithoutSessionBusNothingIsLeftRunningAndNothingWritten)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    const pid_t pid = viewer_->Pid();
    Key("Escape");
    ASSERT_TRUE(viewer_->WaitFor(3000ms)) << "Esc did not end the program";
    EXPECT_EQ(LeftBehind(pid), std::vector<std::string>{}) << "processes left behind";
    EXPECT_EQ(FilesUnder(ProgramHome()), std::vector<std::string>{}) << "written into the home folder";
    EXPECT_EQ(FilesUnder(ProgramRuntimeDir()), std::vector<std::string>{}) << "written into the runtime folder";
}

// From its start to Esc, the program prints nothing, also where the session
// names no runtime folder and Qt makes one of its own.
class QuietRun : public ViewerTest, public testing::WithParamInterface<bool> {};

TEST_P(QuietRun, PrintsNothingFromStartToEsc)
{
    DesktopSetup desktop;
    const bool runtimeFolderNamed = GetParam();
    if (!runtimeFolderNamed) desktop.env["XDG_RUNTIME_DIR"] = std::nullopt;
    ASSERT_TRUE(Launch(XSession::Manager::Openbox, desktop));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    Key("Escape");
    const std::optional<Ending> ending = viewer_->WaitFor(3000ms);
    ASSERT_TRUE(ending) << "Esc did not end the program";
    EXPECT_TRUE(ending->exited && ending->code == 0) << (ending->exited ? "exit status " : "signal ") << ending->code;
    EXPECT_EQ(ProgramOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, QuietRun, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Named" : "NotNamed";
});

TEST_F(Desktop, TheDesktopsSessionBusIsStillUsed)
{
    // A session bus of the desktop's, named in the environment as desktops do.
    const std::string busDir = std::string(E2E_OUTPUT_DIR) + "/logs/session-bus";
    std::filesystem::remove_all(busDir);
    std::filesystem::create_directories(busDir);
    const std::string address = "unix:path=" + busDir + "/bus";
    ChildProcess::Options busOptions;
    busOptions.outputFile = busDir + "/dbus-daemon.log";
    ChildProcess bus({"dbus-daemon", "--session", "--nofork", "--address=" + address}, busOptions);
    const EnvChanges onBus{{"DBUS_SESSION_BUS_ADDRESS", address}};
    const auto ask = [&](const std::string& method, const std::vector<std::string>& args) {
        std::vector<std::string> command{"dbus-send", "--session", "--print-reply=literal",
                                         "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus." + method};
        command.insert(command.end(), args.begin(), args.end());
        return RunCommand(command, onBus);
    };
    const Clock::time_point busDeadline = Clock::now() + 5000ms;
    while (ask("ListNames", {}).exitCode != 0 && Clock::now() < busDeadline) {
    }
    ASSERT_EQ(ask("ListNames", {}).exitCode, 0) << "the session bus did not start";

    ASSERT_TRUE(Launch(XSession::Manager::Openbox, {kScreenSize, std::nullopt, onBus}));
    // The program's connection shows among the bus's clients.
    const std::string programPid = std::to_string(viewer_->Pid());
    const auto connected = [&] {
        std::istringstream names(ask("ListNames", {}).output);
        for (std::string name; names >> name;) {
            if (name.front() != ':') continue;
            std::istringstream owner(ask("GetConnectionUnixProcessID", {"string:" + name}).output);
            std::string type;
            std::string ownerPid;
            owner >> type >> ownerPid;
            if (ownerPid == programPid) return true;
        }
        return false;
    };
    const Clock::time_point deadline = Clock::now() + 10000ms;
    bool found = false;
    while (!found && Clock::now() < deadline) found = connected();
    EXPECT_TRUE(found) << "the program did not connect to the session bus";
}

// A session that offers Wayland alone, where Qt has no Wayland plugin.
TEST(WaylandOnly, SaysWhatToDoInOneLine)
{
    const std::filesystem::path platforms =
        QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
    for (const auto& plugin : std::filesystem::directory_iterator(platforms)) {
        if (plugin.path().filename().string().find("wayland") != std::string::npos) {
            GTEST_SKIP() << "Qt's Wayland plugin is installed: " << plugin.path();
        }
    }
    const std::string dir = FreshLogFolder("WaylandOnly");
    std::filesystem::create_directories(dir + "/runtime");
    std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
    const auto [ending, output] = RunProgramUntilItEnds(dir,
                                                        {{"DISPLAY", std::nullopt},
                                                         {"WAYLAND_DISPLAY", "wayland-0"},
                                                         {"QT_QPA_PLATFORM", std::nullopt},
                                                         {"XDG_RUNTIME_DIR", dir + "/runtime"},
                                                         {"XDG_SESSION_TYPE", "wayland"}},
                                                        20000ms);
    ASSERT_TRUE(ending) << "the program kept running without a window system";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->code, 1);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("install"), std::string::npos) << output;
    EXPECT_NE(output.find("DISPLAY"), std::string::npos) << output;
}

}  // namespace
}  // namespace e2e
