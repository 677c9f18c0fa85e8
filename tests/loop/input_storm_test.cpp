#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>

#include "tests/loop/scripted_viewer.h"

#if defined(__SANITIZE_ADDRESS__)
// A quarantine of freed blocks this size fills within the soak's first hundred
// passes, so the resident memory settles long before it is compared; it still
// holds every block freed in a pass long enough to catch its use after free.
// ASAN_OPTIONS set outside overrides it.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
#endif

namespace zentik::scripted {
namespace {

constexpr int kRuns = 5;
constexpr int kCallsPerRun = 200;
constexpr int kInputsPerRun = 600;

// The soak: many more inputs over thousands of passes, in one run.
constexpr int kSoakInputs = 100000;
constexpr int kSoakPasses = 5000;
constexpr int kSoakSettlingPasses = 1000;  // memory is compared from here on
// Growth allowed after the settling passes. The allocator's count of live
// memory does not move once start-up is done; 256 KiB is under 4 bytes for
// each input that follows, so a leak of anything per input shows. Resident
// memory also holds the allocator's caches, which the sanitizer's quarantine
// keeps filling for a while: it may grow by no more than that quarantine holds.
constexpr long kLiveHeapGrowthKiB = 256;
constexpr long kResidentGrowthKiB = 16 * 1024;

class Storm {
public:
    // quitting: Esc and double-clicks now and then, which end the run early.
    Storm(unsigned seed, bool quitting) : random_(seed), quitting_(quitting) {}

    // inputs spread over the heads of the first `moments` passes and the ends
    // of the first `moments` waits, and two during the start-up delay.
    Script Make(int moments, int inputs)
    {
        Script script;
        for (int i = 0; i < inputs; ++i) {
            const Moment at = Chance(3) ? Moment{EventPoint::PassHead, Below(moments)}
                                        : Moment{EventPoint::EndOfWait, Below(moments)};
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

    Input AnyKey()
    {
        if (Chance(10)) return KeyWithoutCharacter(Qt::Key_Left + Below(4));
        // Any character at all; Esc only rarely, so that runs go on.
        char16_t code = static_cast<char16_t>(1 + Below(0xFFFE));
        if (code == 27 && !(quitting_ && Chance(20))) code = u'+';
        if (Chance(3)) code = u"-+,/*. "[Below(7)];
        return Key(code);
    }

    Input AnyInput()
    {
        switch (Below(10)) {
        case 0:
        case 1:
        case 2: return AnyKey();
        case 3: return Click(AnyTarget(), AnyPoint());
        case 4: return Press(AnyTarget(), AnyPoint());
        case 5: return Release(AnyTarget(), AnyPoint());
        case 6:
            return quitting_ && Chance(40) ? DoubleClick(AnyTarget(), AnyPoint()) : Click(AnyTarget(), AnyPoint());
        default: return Move(AnyTarget(), AnyPoint(), Chance(2));
        }
    }

    std::mt19937 random_;
    bool quitting_;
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

// The state stays within its ranges at every event point, every wait shows
// pictures of its view, and right after each step no command is left pending.
void ExpectSoundAfterEveryPass(const ViewerRun& run)
{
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
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(InputStorm, NoCrashAndTheStateStaysSound)
{
    for (int seed = 1; seed <= kRuns; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ViewerRun run = RunScripted(Storm(static_cast<unsigned>(seed), true).Make(kCallsPerRun / 2, kInputsPerRun),
                                          kCallsPerRun);
        ASSERT_TRUE(run.ending == Ending::ScriptSpent || run.ending == Ending::ProgramEnd)
            << Describe(run.ending) << "\n" << run.errors;
        ExpectSoundAfterEveryPass(run);
    }
}

bool ChangesTheView(const Input& input)
{
    return input.kind == Input::Kind::Click || (input.kind == Input::Kind::Key && input.key == u' ');
}

TEST(InputStorm, SoakKeepsTheStateSoundAndTheMemoryFlat)
{
    Script script = Storm(20261214, false).Make(kSoakPasses, kSoakInputs);
    // Ended by the program's own way out once every input is in.
    script[{EventPoint::PassHead, kSoakPasses}].push_back(DoubleClick());

    const auto start = std::chrono::steady_clock::now();
    const ViewerRun run = RunScripted(script, 4 * kSoakPasses + 10);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.ending, Ending::ProgramEnd) << Describe(run.ending) << "\n" << run.errors;
    ASSERT_FALSE(run.records.empty());
    const Record& last = run.records.back();
    ASSERT_EQ(last.point, EventPoint::PassHead) << "ended before its last input";
    ASSERT_EQ(last.occurrence, kSoakPasses) << "ended before its last input";

    ExpectSoundAfterEveryPass(run);

    // View changes reached the waits of every view's block.
    int viewChangesInWaits[3] = {0, 0, 0};
    for (const Record& r : run.Waits()) {
        const auto inputs = script.find({EventPoint::EndOfWait, r.occurrence});
        if (inputs == script.end()) continue;
        for (const Input& input : inputs->second) {
            if (ChangesTheView(input)) {
                ++viewChangesInWaits[r.gh];
                break;
            }
        }
    }
    for (int view = 0; view < 3; ++view) {
        EXPECT_GE(viewChangesInWaits[view], kSoakPasses / 10) << "waits of view " << view << " with a view change";
    }

    // Memory, from the head of the first pass, of the settled pass, and at the end.
    const Record* first = nullptr;
    const Record* settled = nullptr;
    long peakResident = 0;
    long peakLiveHeap = 0;
    for (const Record& r : run.records) {
        if (r.point == EventPoint::PassHead && r.occurrence == 0) first = &r;
        if (r.point == EventPoint::PassHead && r.occurrence == kSoakSettlingPasses) settled = &r;
        if (settled != nullptr) {
            peakResident = std::max(peakResident, r.residentKiB);
            peakLiveHeap = std::max(peakLiveHeap, r.liveHeapKiB);
        }
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(settled, nullptr);
    std::cout << "soak: " << kSoakInputs << " inputs, " << kSoakPasses << " passes, " << run.Waits().size()
              << " waits in " << seconds << " s\n"
              << "resident KiB: first pass " << first->residentKiB << ", pass " << kSoakSettlingPasses << " "
              << settled->residentKiB << ", peak after it " << peakResident << ", end " << last.residentKiB << "\n"
              << "live heap KiB: first pass " << first->liveHeapKiB << ", pass " << kSoakSettlingPasses << " "
              << settled->liveHeapKiB << ", peak after it " << peakLiveHeap << ", end " << last.liveHeapKiB << "\n";
    EXPECT_LE(peakLiveHeap - settled->liveHeapKiB, kLiveHeapGrowthKiB);
    EXPECT_LE(peakResident - settled->residentKiB, kResidentGrowthKiB);
}

}  // namespace
}  // namespace zentik::scripted
