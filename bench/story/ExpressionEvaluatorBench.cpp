// 100,000 evaluations of the conditions a story typically carries (choice filters, conditional jumps and
// objects), over a few dozen story variables. Reports the time and the heap allocations per evaluation.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "story/ExpressionEvaluator.h"

namespace {

using plotwave::story::ExpressionEvaluator;

constexpr int kEvaluations = 100000;

const std::vector<std::string>& Conditions() {
    static const std::vector<std::string> conditions = {
        "a == 1 && b != 2",
        "(a + b) > 3",
        "flag",
        "route == \"river\"",
        "affection >= 5 || met_before == 1",
        "chapter == 3 && route != \"bad\"",
        "count < 10",
        "(points * 2 + bonus) >= 100",
        "player_choice_12 == 2",
        "seen_intro != 1",
    };
    return conditions;
}

ExpressionEvaluator TypicalStory() {
    ExpressionEvaluator evaluator;
    for (int i = 0; i < 40; ++i) evaluator.Variables()["player_choice_" + std::to_string(i)] = std::to_string(i % 3);
    evaluator.Variables()["a"] = "1";
    evaluator.Variables()["b"] = "5";
    evaluator.Variables()["flag"] = "1";
    evaluator.Variables()["route"] = "river";
    evaluator.Variables()["affection"] = "4";
    evaluator.Variables()["met_before"] = "1";
    evaluator.Variables()["chapter"] = "3";
    evaluator.Variables()["count"] = "7";
    evaluator.Variables()["points"] = "45";
    evaluator.Variables()["bonus"] = "12";
    evaluator.FixedVariables()["player"] = "Ann";
    return evaluator;
}

void BM_CompareTypicalConditions(benchmark::State& state) {
    const ExpressionEvaluator evaluator = TypicalStory();
    const auto& conditions = Conditions();
    for (const auto& condition : conditions) evaluator.Compare(condition);  // warm the scratch buffers

    const uint64_t allocationsBefore = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    int holding = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvaluations; ++i) {
            holding += evaluator.Compare(conditions[static_cast<size_t>(i) % conditions.size()]) ? 1 : 0;
        }
        benchmark::DoNotOptimize(holding);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = plotwave::bench::AllocationCount() - allocationsBefore;

    const double evaluations = static_cast<double>(state.iterations()) * kEvaluations;
    state.counters["ns_per_eval"] = std::chrono::duration<double, std::nano>(elapsed).count() / evaluations;
    state.counters["allocs_per_eval"] = static_cast<double>(allocations) / evaluations;
    state.counters["evaluations"] = kEvaluations;
}
BENCHMARK(BM_CompareTypicalConditions)->Unit(benchmark::kMillisecond);

void BM_SubstituteVariables(benchmark::State& state) {
    ExpressionEvaluator evaluator = TypicalStory();
    evaluator.Variables()["player"] = "Ann";
    const std::string line = "Well, <variable player/>, you came back after <variable count/> days.";
    for (auto _ : state) benchmark::DoNotOptimize(evaluator.SubstituteVariables(line));
}
BENCHMARK(BM_SubstituteVariables);

}  // namespace
