// Parsing a 2 MB skeleton-like JSON text, next to nlohmann::json's own DOM parse of the same text in the same run,
// and reading a 300-emitter particle bundle (parse and bind) next to parsing it alone. The text is made here.
// Targets: the 2 MB parse under 50 ms and within 1.5 times the DOM parse (each _Ours row against the row after
// it); binding adds at most half the parse.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "particles/BundleData.h"
#include "platform/codec/Json.h"

namespace {

// Bones, slots and keyed timelines, as skeleton exports write them, until the text reaches `bytes`.
std::string SkeletonText(size_t bytes) {
    std::string text = R"({"skeleton": {"hash": "x", "spine": "3.8", "width": 512, "height": 1024}, "bones": [)";
    for (int i = 0; text.size() < bytes / 4; ++i) {
        text += (i ? "," : "") + std::string(R"({"name": "bone)") + std::to_string(i) + R"(", "parent": "root", "length": 42.5, "rotation": -12.25, "x": 10.5, "y": -3.75})";
    }
    text += R"(], "animations": {"idle": {"bones": {)";
    for (int i = 0; text.size() < bytes; ++i) {
        text += (i ? "," : "") + std::string(R"("bone)") + std::to_string(i) + R"(": {"rotate": [)";
        for (int k = 0; k < 8; ++k) {
            text += (k ? "," : "") + std::string(R"({"time": )") + std::to_string(k * 0.125) + R"(, "angle": -3.5, "curve": [0.25, 0, 0.75, 1]})";
        }
        text += "]}";
    }
    return text + "}}}}";
}

std::string BundleText(int emitters) {
    std::string text = R"({"name": "bench", "emitters": [)";
    for (int i = 0; i < emitters; ++i) {
        text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "name": "e)" + std::to_string(i) +
                R"(", "core": {"type": "circle", "params": {"radius": 30, "angle": 1.5}}, "spawnFrequencyMin": 0.1,
                "spawnFrequencyMax": 0.2, "spawnCountMin": 1, "spawnCountMax": 4, "duration": 2, "childs": [{"type": 0, "id": 1}],
                "particleSettings": {"componentType": 0, "componentID": "spark", "durationMin": 1, "durationMax": 2,
                "distanceMin": 10, "distanceMax": 50, "distanceEase": "easeOutQuad", "useMotion": true, "useAlpha": true,
                "alphaStartMin": 1, "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0, "useTint": true,
                "tintStart": 4289379276, "tintEnd": 16777215, "spawn": {"onBounce": [{"type": 0, "id": 2}]}}})";
    }
    return text + "]}";
}

const std::string& Skeleton() {
    static const std::string text = SkeletonText(size_t{2} << 20);
    return text;
}

const std::string& Bundle() {
    static const std::string text = BundleText(300);
    return text;
}

void BM_Parse2MB_Ours(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = plotwave::platform::ParseJson(Skeleton());
        if (!parsed.ok) state.SkipWithError(parsed.error.c_str());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Skeleton().size()));
}
void BM_Parse2MB_NlohmannDom(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = nlohmann::ordered_json::parse(Skeleton(), nullptr, false);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Skeleton().size()));
}
void BM_Bundle_Ours(benchmark::State& state) {
    for (auto _ : state) {
        auto read = plotwave::particles::ReadBundleData(Bundle());
        if (!read.ok) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
}
void BM_Bundle_ParseAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = plotwave::platform::ParseJson(Bundle());
        benchmark::DoNotOptimize(parsed);
    }
}

BENCHMARK(BM_Parse2MB_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse2MB_NlohmannDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bundle_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bundle_ParseAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
