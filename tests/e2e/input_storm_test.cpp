#include <random>
#include <sstream>

#include "viewer_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kInputs = 2000;
constexpr int kInputsPerXdotool = 200;
// Each press waits this long after the one before, well beyond the double-click
// interval (400 ms unless a desktop sets another), so no two make a double-click.
constexpr const char* kPressSpacing = "0.5";
// A drag's press and release each take this long, as a hand's would. Sent
// within the same millisecond under openbox, they have left the program
// without any further pointer or key input from the X server.
constexpr const char* kDragStepPause = "0.1";
// Resident memory the storm may add: ten times the 100 KiB it has been seen to
// add, which is still under 512 bytes for each input.
constexpr long kResidentGrowthKiB = 1024;
constexpr int kPicture1Height = 768;

// Any key that produces a character or none, Esc aside: the command keys on
// both keyboards, letters, digits, other signs, and keys without a character.
const std::vector<std::string> kKeys = {
    "minus", "plus", "comma", "slash", "asterisk", "period", "space", "KP_Add", "KP_Subtract", "KP_Multiply",
    "KP_Divide", "a", "q", "z", "x", "0", "7", "9", "parenright", "equal", "bracketleft", "Left", "Right", "Up",
    "Down", "Tab", "Return", "BackSpace", "Shift_L", "Home",
};

std::optional<long> ResidentKiB(pid_t pid)
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return std::nullopt;
}

// Xdotool commands for a storm of inputs, in batches for one xdotool each,
// and how many of them change the view: spaces and clicks.
struct Storm {
    std::vector<std::vector<std::string>> batches{{}};
    std::vector<int> viewChangesByBatchEnd{0};  // counted from the start
    int inputs = 0;
    int viewChanges = 0;
    int presses = 0;
};

class StormMaker {
public:
    StormMaker(QRect window, unsigned seed) : window_(window), random_(seed) {}

    Storm Make()
    {
        while (storm_.inputs < kInputs) {
            if (inputsInBatch_ >= kInputsPerXdotool) {
                storm_.batches.emplace_back();
                storm_.viewChangesByBatchEnd.push_back(storm_.viewChanges);
                inputsInBatch_ = 0;
            }
            // Presses are few: each waits out the double-click interval.
            const int kind = Below(1000);
            if (kind < 600) {
                const std::string& key = kKeys[static_cast<std::size_t>(Below(static_cast<int>(kKeys.size())))];
                Add({"key", "--delay", "1", key});
                if (key == "space") ++storm_.viewChanges;
                storm_.viewChangesByBatchEnd.back() = storm_.viewChanges;
            } else if (kind < 975) {
                Add(MoveTo(Chance(3) ? Beyond() : Inside()));
            } else if (kind < 995) {
                ClickOnAControl();
            } else {
                Drag();
            }
        }
        // The pointer comes to rest at an ordinary speed.
        Add(MoveTo(window_.topLeft() + place::kClient + spot::kPicture1Ordinary));
        storm_.viewChangesByBatchEnd.back() = storm_.viewChanges;
        return storm_;
    }

private:
    int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
    bool Chance(int oneIn) { return Below(oneIn) == 0; }

    void Add(const std::vector<std::string>& command)
    {
        std::vector<std::string>& batch = storm_.batches.back();
        batch.insert(batch.end(), command.begin(), command.end());
        if (command.front() == "sleep") return;
        ++storm_.inputs;
        ++inputsInBatch_;
    }

    static std::vector<std::string> MoveTo(QPoint screen)
    {
        return {"mousemove", std::to_string(screen.x()), std::to_string(screen.y())};
    }
    QPoint Inside()
    {
        return window_.topLeft() + place::kClient +
               QPoint(Below(place::kClientSize.width()), Below(place::kClientSize.height()));
    }
    // Beyond the window, and beyond the part of Picture1 that hangs below it
    // unseen, where letting go would still click it.
    QPoint Beyond()
    {
        const QRect picture1(window_.topLeft() + place::kClient, QSize(place::kClientSize.width(), kPicture1Height));
        QPoint point;
        do {
            point = QPoint(Below(kScreenSize.width()), Below(kScreenSize.height()));
        } while (window_.united(picture1).adjusted(-2, -2, 2, 2).contains(point));
        return point;
    }

    void ClickOnAControl()
    {
        static const QPoint spots[] = {spot::kPicture1Ordinary, spot::kPicture1Slow, spot::kPicture2NearCorner,
                                       spot::kInsetMiddle, spot::kLabel};
        const QPoint at = spots[Below(5)] + QPoint(Below(5), Below(5));
        Add({"sleep", kPressSpacing});
        Add(MoveTo(window_.topLeft() + place::kClient + at));
        Add({"click", "1"});
        ++storm_.viewChanges;
        storm_.viewChangesByBatchEnd.back() = storm_.viewChanges;
        ++storm_.presses;
    }

    // Pressed over Picture1, moved about inside and beyond the window, let go
    // beyond it: no click.
    void Drag()
    {
        Add({"sleep", kPressSpacing});
        Add(MoveTo(window_.topLeft() + place::kClient + spot::kPicture1Ordinary));
        Add({"mousedown", "1"});
        Add({"sleep", kDragStepPause});
        ++storm_.presses;
        for (int i = Below(6); i >= 0; --i) Add(MoveTo(Chance(2) ? Beyond() : Inside()));
        Add(MoveTo(Beyond()));
        Add({"sleep", kDragStepPause});
        Add({"mouseup", "1"});
    }

    QRect window_;
    std::mt19937 random_;
    Storm storm_;
    int inputsInBatch_ = 0;
};

Scene ViewAfter(int viewChanges)
{
    switch (viewChanges % 3) {
    case 1: return Scene::Explanation;
    case 2: return Scene::Front;
    default: return Scene::Perspective;
    }
}

std::string Name(Scene scene)
{
    Shown shown;
    shown.scene = scene;
    return shown.Describe();
}

class RealInputStorm : public ViewerTest {};

TEST_F(RealInputStorm, TheProgramComesThroughInTheViewItWasLeftInAndEscStillEnds)
{
    ASSERT_TRUE(Launch(XSession::Manager::Openbox));
    ASSERT_TRUE(WaitForScene(Scene::Perspective, 10000ms));
    ASSERT_EQ(x_->Xdotool({"windowactivate", "--sync", std::to_string(window_)}), 0);
    const pid_t pid = viewer_->Pid();
    const std::optional<long> residentBefore = ResidentKiB(pid);
    ASSERT_TRUE(residentBefore);

    const Storm storm = StormMaker(geometry_, 20261214).Make();
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < storm.batches.size(); ++i) {
        SCOPED_TRACE("batch " + std::to_string(i + 1) + " of " + std::to_string(storm.batches.size()));
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), storm.batches[i].begin(), storm.batches[i].end());
        const CommandResult sent = RunCommand(argv, x_->Environment(), 60000ms);
        ASSERT_EQ(sent.exitCode, 0) << "xdotool failed: " << sent.output;
        ASSERT_TRUE(viewer_->Running()) << "the program ended during the storm";
        // Each batch leaves the view its spaces and clicks count to.
        const Scene expected = ViewAfter(storm.viewChangesByBatchEnd[i]);
        ASSERT_TRUE(WaitForScene(expected, 8000ms));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const Scene expected = ViewAfter(storm.viewChanges);
    ASSERT_TRUE(Holds([expected](const Shown& s) { return s.scene == expected; }, 1000ms,
                      "the " + Name(expected) + " after " + std::to_string(storm.viewChanges) + " view changes"));
    ASSERT_TRUE(viewer_->Running());
    const std::optional<long> residentAfter = ResidentKiB(pid);
    ASSERT_TRUE(residentAfter);
    std::cout << "storm: " << storm.inputs << " inputs in " << storm.batches.size() << " xdotool runs, "
              << storm.presses << " of them presses, " << storm.viewChanges << " view changes, " << seconds
              << " s; resident memory " << *residentBefore << " KiB before, " << *residentAfter << " KiB after\n";
    EXPECT_LE(*residentAfter - *residentBefore, kResidentGrowthKiB);

    Key("Escape");
    const std::optional<Ending> ending = viewer_->WaitFor(3000ms);
    ASSERT_TRUE(ending) << "Esc did not end the program";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_EQ(ending->code, 0);
    EXPECT_EQ(LeftBehind(pid), std::vector<std::string>{}) << "processes left behind";
    EXPECT_TRUE(x_->VisibleWindowsOf(pid).empty());
}

}  // namespace
}  // namespace e2e
