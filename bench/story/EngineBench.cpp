// The engine's two hot paths. A frame step with ten modules on a state that holds at its stop: reports the time per
// frame against a 0.1 ms budget and the heap allocations per frame (expected: none); again with a tap in every
// frame, offered to ten input modules beside them that take none. Preparing a state of 5,000 commands (a third of
// them dialogue lines to expand) for ten modules with an empty cache: reports the time per state against one 30 fps
// frame. Reading that chapter from its stored form: the time per command, against drawing one fresh command id per
// command in the same run (what a read that drew an id only to replace it would add).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "storage/BinarySerializer.h"
#include "story/Commands.h"
#include "story/Engine.h"
#include "story/StoryRecords.h"

namespace {

using namespace plotwave::story;

constexpr float kFrame = 1.0f / 30.0f;

// Takes every third command kind it sees and schedules one event for it.
class BenchModule : public IEngineModule {
public:
    explicit BenchModule(int kind) : kind_(kind) {}
    void SetEnabled(bool) override {}
    void Preload(const CommandList&, plotwave::resources::IResourceRequests&) override {}
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               plotwave::resources::IResourceSource&) override {
        if (static_cast<int>(command->startTime * 10) % 10 != kind_) return false;
        timeline.AddEvent(command->id, command->startTime, [this](float) { ++fired_; });
        return true;
    }
    void Restore(Timeline&, const CommandList&, plotwave::resources::IResourceSource&) override {}
    void UpdateModule(Timeline&, float dt) override { elapsed_ += dt; }

private:
    int kind_;
    int fired_ = 0;
    float elapsed_ = 0;
};

// The engine keeps one module per type: one type per kind.
template <std::size_t N>
class NthModule final : public BenchModule {
public:
    NthModule() : BenchModule(static_cast<int>(N)) {}
};

// Offers every tap on and takes none.
template <std::size_t N>
class NthInputModule final : public BenchModule, public IInputModule {
public:
    NthInputModule() : BenchModule(static_cast<int>(N)) {}
    bool BlocksInput() override { return false; }
    bool OnInput(int, int, int, int) override { return false; }
};

std::shared_ptr<Chapter> LargeChapter(int commands) {
    auto state = std::make_shared<Chapter::CommandState>();
    state->id = "S";
    for (int i = 0; i < commands; ++i) {
        std::shared_ptr<Command> command;
        if (i % 3 == 0) {
            auto line = std::make_shared<commands::Content>();
            line->speaker = "Ann";
            line->text = "Line " + std::to_string(i);
            command = line;
        } else {
            command = std::make_shared<commands::audio::PlaySFX>();
        }
        command->startTime = static_cast<float>(i) * 0.1f;
        state->commands.push_back(std::move(command));
    }
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "bench";
    chapter->states.push_back(state);
    return chapter;
}

// Ten modules (and ten input modules beside them) on an engine of their own.
struct Modules {
    std::vector<std::unique_ptr<IEngineModule>> list;
    Engine::Scoped engine;  // after the modules: goes first
    explicit Modules(bool withInput = false) { AddKinds(std::make_index_sequence<10>{}, withInput); }

    template <std::size_t... N>
    void AddKinds(std::index_sequence<N...>, bool withInput) {
        (Add<NthModule<N>>(), ...);
        if (withInput) (Add<NthInputModule<N>>(), ...);
    }
    template <class T>
    void Add() {
        auto module = std::make_unique<T>();
        Engine::Instance().RegisterModule(module.get());
        list.push_back(std::move(module));
    }
};

// Frame steps on a state holding at its first stop; with taps, one in every frame, offered to the input modules.
void MeasureFrames(benchmark::State& state, bool withTaps) {
    Modules modules(withTaps);
    Engine& engine = Engine::Instance();
    if (withTaps) engine.SetPointerSource([] { return PointerFrame{true, 10, 10, 640, 960, false}; });
    engine.SetChapter(LargeChapter(300));
    engine.LoadAt(std::nullopt);
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);  // past the hold frames, holding at the first stop

    const uint64_t allocationsBefore = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.Step(kFrame);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = plotwave::bench::AllocationCount() - allocationsBefore;

    const double frames = static_cast<double>(state.iterations());
    const double msPerFrame = std::chrono::duration<double, std::milli>(elapsed).count() / frames;
    state.counters["ms_per_frame"] = msPerFrame;
    state.counters["budget_ratio"] = msPerFrame / 0.1;  // below 1: within the 0.1 ms target
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void BM_EngineFrame(benchmark::State& state) { MeasureFrames(state, false); }
BENCHMARK(BM_EngineFrame);

void BM_EngineFrameWithTaps(benchmark::State& state) { MeasureFrames(state, true); }
BENCHMARK(BM_EngineFrameWithTaps);

void BM_EnginePrepareLargeState(benchmark::State& state) {
    Modules modules;
    Engine& engine = Engine::Instance();
    auto chapter = LargeChapter(5000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.SetChapter(chapter);
        engine.LoadAt(std::nullopt);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double msPerState =
        std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["ms_per_state"] = msPerState;
    state.counters["frame_ratio"] = msPerState / (1000.0 / 30.0);  // below 1: prepared within one frame
}
BENCHMARK(BM_EnginePrepareLargeState)->Unit(benchmark::kMillisecond);

void BM_ReadStoredChapter(benchmark::State& state) {
    constexpr int kCommands = 5000;
    RegisterStoryRecords();
    const std::vector<uint8_t> bytes = *plotwave::storage::BinarySerializer::Serialize(*LargeChapter(kCommands));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto chapter = plotwave::storage::BinarySerializer::Deserialize<Chapter>(bytes);
        if (!chapter || chapter->states.front()->commands.size() != kCommands) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(chapter);
    }
    const double nsPerCommand = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                                    .count() / static_cast<double>(state.iterations()) / kCommands;

    const auto drawStart = std::chrono::steady_clock::now();
    size_t length = 0;
    for (int i = 0; i < kCommands; ++i) length += Command::NewId().size();
    benchmark::DoNotOptimize(length);
    const double nsPerDraw =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - drawStart).count() / kCommands;
    state.counters["ns_per_command"] = nsPerCommand;
    state.counters["ns_per_id_draw"] = nsPerDraw;
    state.counters["draw_ratio"] = nsPerDraw / nsPerCommand;
}
BENCHMARK(BM_ReadStoredChapter)->Unit(benchmark::kMillisecond);

}  // namespace
