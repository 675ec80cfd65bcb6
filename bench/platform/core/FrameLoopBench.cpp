// One frame of a busy scene against the 30 fps frame budget: prints the share of the budget a frame takes.
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

using namespace plotwave::platform;

namespace {

class Mover : public Component {
protected:
    void Update() override {
        Transform& t = Owner().GetTransform();
        t.SetLocalPosition(t.LocalPosition() + Vector3{GetWorld().GetTime().DeltaTime(), 0, 0});
    }
    void LateUpdate() override { sum_ += Owner().GetTransform().Position().x; }
    float sum_ = 0;
};

Routine Blink(Ref<SceneObject> target) {
    for (;;) {
        co_await WaitSeconds{0.1};
        if (!target) co_return;
        co_await NextFrame{};
    }
}

void BM_FrameStep(benchmark::State& state) {
    ScopedWorld world;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        SceneObject* parent = world->CreateObject("parent");
        SceneObject* child = world->CreateObject("child", parent);
        parent->AddComponent<Mover>();
        child->AddComponent<Mover>()->StartRoutine(Blink(child));
    }
    constexpr double kBudgetSeconds = 1.0 / 30;
    for (int i = 0; i < 5; ++i) world->Loop().Step(kBudgetSeconds);
    for (auto _ : state) world->Loop().Step(kBudgetSeconds);
    // Seconds per frame over the budget: elapsed / (iterations * budget).
    state.counters["budget_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBudgetSeconds,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
