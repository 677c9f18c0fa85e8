// The soak runs alone in its own program, so that its sanitizer setting below
// leaves the other loop tests with the default quarantine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "tests/loop/input_storm.h"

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

// Many inputs over thousands of passes, in one run.
constexpr int kSoakInputs = 100000;
constexpr int kSoakPasses = 5000;
constexpr int kSoakSettlingPasses = 1000;  // memory is compared from here on
// Growth of live memory allowed after the settling passes, for each wait that
// follows them. The allocator's count of live memory does not move once
// start-up is done (by 1 KiB at most over some 5,000 waits), so a block left
// behind in every wait, however small, exceeds it.
constexpr long kLiveHeapGrowthBytesPerWait = 4;
// Resident memory also holds the allocator's caches, which the sanitizer's
// quarantine keeps filling for a while: it may grow by no more than that
// quarantine holds.
constexpr long kResidentGrowthKiB = 16 * 1024;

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
    long waitsAfterSettling = 0;
    for (const Record& r : run.records) {
        if (r.point == EventPoint::PassHead && r.occurrence == 0) first = &r;
        if (r.point == EventPoint::PassHead && r.occurrence == kSoakSettlingPasses) settled = &r;
        if (settled != nullptr) {
            peakResident = std::max(peakResident, r.residentKiB);
            peakLiveHeap = std::max(peakLiveHeap, r.liveHeapKiB);
            if (r.point == EventPoint::EndOfWait) ++waitsAfterSettling;
        }
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(settled, nullptr);
    const long liveHeapGrowthKiB = kLiveHeapGrowthBytesPerWait * waitsAfterSettling / 1024;
    std::cout << "soak: " << kSoakInputs << " inputs, " << kSoakPasses << " passes, " << run.Waits().size()
              << " waits in " << seconds << " s, " << waitsAfterSettling << " of them after pass "
              << kSoakSettlingPasses << "\n"
              << "resident KiB: first pass " << first->residentKiB << ", pass " << kSoakSettlingPasses << " "
              << settled->residentKiB << ", peak after it " << peakResident << ", end " << last.residentKiB << "\n"
              << "live heap KiB: first pass " << first->liveHeapKiB << ", pass " << kSoakSettlingPasses << " "
              << settled->liveHeapKiB << ", peak after it " << peakLiveHeap << ", end " << last.liveHeapKiB
              << " (growth allowed " << liveHeapGrowthKiB << ")\n";
    EXPECT_LE(peakLiveHeap - settled->liveHeapKiB, liveHeapGrowthKiB);
    EXPECT_LE(peakResident - settled->residentKiB, kResidentGrowthKiB);
}

}  // namespace
}  // namespace zentik::scripted
