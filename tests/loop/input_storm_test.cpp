/*
 * Runs five storms with quitting on, seeded 1 to 5, each spreading 600 inputs over the first 100
 * pass heads and waits under a budget of 200 calls. A run must end by its budget or by the program
 * itself, then pass the soundness checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/loop/input_storm.h"

namespace zentik::scripted {
namespace {

constexpr int kRuns = 5;
constexpr int kCallsPerRun = 200;
constexpr int kInputsPerRun = 600;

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

}  // namespace
}  // namespace zentik::scripted
