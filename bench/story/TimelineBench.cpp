// One frame of a large story state: 10,000 events spread over the first ten minutes and 2,000 interpolations
// that stay live, with the current time past every event, so each frame scans every entry. Reports the time
// per frame against the 0.5 ms budget and the heap allocations per frame (expected: none).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "story/Timeline.h"

namespace {

using plotwave::story::EaseType;
using plotwave::story::Timeline;

constexpr int kEvents = 10000;
constexpr int kLerps = 2000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr double kBudgetMs = 0.5;

struct LargeState {
    Timeline timeline;
    std::vector<float> values = std::vector<float>(kLerps, 0.0f);
    int fired = 0;

    LargeState() {
        for (int i = 0; i < kEvents; ++i) {
            timeline.AddEvent(i % 10 == 0 ? std::optional<std::string>("label" + std::to_string(i)) : std::nullopt,
                              static_cast<float>(i) * 0.06f, [this](float) { ++fired; });
        }
        for (int i = 0; i < kLerps; ++i) {
            float* slot = &values[static_cast<size_t>(i)];
            timeline.AddEasedLerp(std::nullopt, static_cast<float>(i % 100) * 0.01f, 100000.0f,
                                  static_cast<EaseType>(i % 23), [slot](float p) { *slot = p; }, i % 50 == 0 ? 1 : 0);
        }
        timeline.SetTime(600.0f);  // past every event, every lerp live
        timeline.Advance(kFrame);  // the first frame of a fresh timeline replays from the start
    }
};

void BM_TimelineFrame(benchmark::State& state) {
    LargeState large;
    for (int i = 0; i < 10; ++i) large.timeline.Advance(kFrame);  // steady state

    const uint64_t allocationsBefore = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        large.timeline.Advance(kFrame);
        benchmark::DoNotOptimize(large.values.data());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = plotwave::bench::AllocationCount() - allocationsBefore;

    const double frames = static_cast<double>(state.iterations());
    const double msPerFrame = std::chrono::duration<double, std::milli>(elapsed).count() / frames;
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["budget_ratio"] = msPerFrame / kBudgetMs;  // below 1: within the 0.5 ms target
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["entries"] = kEvents + kLerps;
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);

// Building the same state (one-off per state entry, not per frame), for scale.
void BM_TimelineBuild(benchmark::State& state) {
    for (auto _ : state) {
        LargeState large;
        benchmark::DoNotOptimize(large.fired);
    }
}
BENCHMARK(BM_TimelineBuild)->Unit(benchmark::kMillisecond);

// A seek to a label near the end, replaying the whole section.
void BM_TimelineSeekToLastLabel(benchmark::State& state) {
    LargeState large;
    for (auto _ : state) large.timeline.Seek("label9990", false);
}
BENCHMARK(BM_TimelineSeekToLastLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
