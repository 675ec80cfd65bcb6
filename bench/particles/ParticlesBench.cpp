// One effect holding 5,000, 20,000 and 50,000 live particles: a whole frame (Update, which ends in the batched
// renderer's UpdateParticles) and UpdateParticles alone, next to a bare loop writing the same uniform buffers from
// precomputed values in the same run. Each reports its heap allocations per frame, which must be 0 once running.
// Target: 20,000 live particles updated and batched in at most 5 ms per frame on one core.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../story/AllocationCounter.h"
#include "particles/ParticleBundle.h"
#include "platform/core/World.h"
#include "platform/render/RecordingDevice.h"

namespace {

using namespace plotwave;
using namespace plotwave::particles;

constexpr float kFrame = 1.0f / 60.0f;

// An emitter whose particles live 1 s, emitting every frame: `live` particles once it has run a second. They move,
// spin, fade, scale and tint, so every curve runs.
BundleData BundleOf(int live) {
    BundleData bundle;
    BundleData::Emitter e;
    e.id = 1;
    e.name = "bench";
    e.core.type = "circle";
    e.core.params.radius = 50;
    e.infinite = true;
    e.spawnFrequencyMin = e.spawnFrequencyMax = kFrame;
    e.spawnCountMin = e.spawnCountMax = live / 60 + 1;  // the upper end is excluded
    BundleData::Settings& s = e.particleSettings;
    s.componentID = "dot";
    s.durationMin = s.durationMax = 1.0f - kFrame / 2;
    s.useMotion = s.useRotation = s.useAlpha = s.useScale = s.useTint = true;
    s.distanceMin = 10, s.distanceMax = 200, s.distanceEase = "easeOutQuad";
    s.rotationSpeedMin = 0.01f, s.rotationSpeedMax = 0.1f;
    s.alphaStartMin = s.alphaStartMax = 1, s.alphaEase = "easeInSine";
    s.uniformScale = true, s.scaleStartMin = 1, s.scaleStartMax = 2, s.scaleEndMin = 0, s.scaleEndMax = 0.5f;
    s.tintStart = 0xFF8000, s.tintEnd = 0x0080FF;
    bundle.emitters = {e};
    return bundle;
}

AtlasData DotAtlas() {
    AtlasData atlas;
    AtlasData::Frame dot;
    dot.frame = {0, 0, 4, 4};
    dot.spriteSourceSize = {0, 0, 4, 4};
    dot.pivot = {0.5f, 0.5f};
    atlas.frames["dot"] = dot;
    return atlas;
}

struct Rig {
    explicit Rig(int live) : bundle(BundleOf(live), DotAtlas(), nullptr) {
        node = world->CreateObject("node");
        effect = bundle.Spawn("bench", *node, random);
        for (int i = 0; i < 120; ++i) Frame();  // past the first lifetime: steady
    }
    void Frame() {
        platform::Graphics::EndFrame();
        effect->Update(kFrame);
    }

    platform::ScopedWorld world;
    platform::RecordingDevice device;
    platform::ScopedDevice scope{device};
    SeededParticleRandom random{7};
    ParticleBundle bundle;
    platform::SceneObject* node = nullptr;
    std::unique_ptr<ParticleEffect> effect;
};

void Report(benchmark::State& state, uint64_t allocationsBefore, size_t live) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(live);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / (frames > 0 ? frames : 1);
}

void EffectFrame(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) rig.Frame();
    Report(state, before, rig.effect->Particles().size());
}

void RendererOnly(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    ShaderUniformRendrer& renderer = *rig.effect->Renderer();
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        platform::Graphics::EndFrame();
        renderer.UpdateParticles(rig.effect->Particles());
    }
    Report(state, before, rig.effect->Particles().size());
}

// The floor: the same three arrays per batch written from values already computed.
void BareBufferLoop(benchmark::State& state) {
    const auto live = static_cast<size_t>(state.range(0));
    std::vector<platform::Vector4> precomputed(3 * live, platform::Vector4{1, 2, 3, 4});
    std::vector<platform::Vector4> a(170), b(170), c(170);
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        size_t slot = 0;
        for (size_t i = 0; i < live; ++i) {
            a[slot] = precomputed[3 * i];
            b[slot] = precomputed[3 * i + 1];
            c[slot] = precomputed[3 * i + 2];
            if (++slot == 170) {
                benchmark::DoNotOptimize(a.data());
                slot = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    Report(state, before, live);
}

}  // namespace

BENCHMARK(EffectFrame)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(RendererOnly)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBufferLoop)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
