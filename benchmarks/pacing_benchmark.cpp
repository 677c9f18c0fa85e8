// Real duration of the two waits, as a ratio to their intended length:
// 40 ms for a frame wait at the start value of k, 1.6 s for the start-up delay.
// Run idle (/0) and with every other core kept busy (/1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "viewer/pacing.h"

namespace zentik {
namespace {

using Clock = std::chrono::steady_clock;

// Spins on every core but one while it lives.
class OtherCoresBusy {
public:
    explicit OtherCoresBusy(bool enabled)
    {
        if (!enabled) return;
        const unsigned others = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < others; ++i) {
            threads_.emplace_back([this] {
                unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
            });
        }
    }
    ~OtherCoresBusy()
    {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double Percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1) + 0.5)];
}

template <typename Wait>
void MeasureRatio(benchmark::State& state, double intendedSeconds, Wait wait)
{
    const OtherCoresBusy load(state.range(0) != 0);
    for (auto _ : state) {
        const auto start = Clock::now();
        wait();
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        state.counters["ratio"] = took.count() / intendedSeconds;
    }
}

void BM_FrameDelayAtStartValue(benchmark::State& state)
{
    const Pacing pacing(kCountLength, [] {});
    ViewState s;
    s.k = std::int32_t{1000000};
    MeasureRatio(state, 0.040, [&] { pacing.FrameDelay(s); });
}

void BM_StartupDelay(benchmark::State& state)
{
    const Pacing pacing(kCountLength, [] {});
    MeasureRatio(state, 1.6, [&] { pacing.StartupDelay(); });
}

BENCHMARK(BM_FrameDelayAtStartValue)
    ->ArgName("others_busy")->Arg(0)->Arg(1)
    ->Iterations(1)->Repetitions(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", Percentile95)->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupDelay)
    ->ArgName("others_busy")->Arg(0)->Arg(1)
    ->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", Percentile95)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zentik

BENCHMARK_MAIN();
