// DragonBones runtime targets, each measured against its limit or reference in the same run:
//   BM_CrowdFrame   one frame of 100 armatures of 50 bones and 40 slots (39 pictures and one mesh weighted on two
//                   bones), each looping an animation that keys every bone, advanced and their slot geometry
//                   rebuilt on one core: the frame's share of the 33 ms frame (target at most 0.30, 10 ms) and the
//                   heap allocations per frame (target none).
//   BM_ParseSkeleton / BM_PlainJsonParse   a 2 MB "_ske.json" read into skeleton data (our JSON reader, then the
//                   data reader) next to nlohmann-json's plain DOM parse of the same text; the ratio of the two
//                   times is the target (at most 1.5).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../../story/AllocationCounter.h"
#include "platform/skeleton/dragonbones/Armature.h"

namespace {

using namespace plotwave::platform;
using namespace plotwave::platform::dragonbones;

constexpr int kBones = 50;
constexpr int kSlots = 40;
constexpr int kArmatures = 100;
constexpr float kFrame = 1.0f / 30.0f;

std::string N(double v) { return std::to_string(v); }

// One armature "crowd" with `animations` looping animations of `frames` keys per bone timeline.
std::string CrowdSkeleton(int animations, int frames) {
    std::string j = R"({"name": "crowd", "version": "5.5", "frameRate": 24, "armature": [{"name": "crowd", "bone": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i) {
        j += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string((i - 1) / 2) +
             "\", \"transform\": {\"x\": 12, \"y\": " + std::to_string(i % 5) + ", \"skX\": " + std::to_string(i * 7 % 90) +
             ", \"skY\": " + std::to_string(i * 7 % 90) + "}}";
    }
    j += "], \"slot\": [";
    for (int i = 0; i < kSlots; ++i) {
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i + 10) + "\"}";
    }
    j += "], \"skin\": [{\"name\": \"\", \"slot\": [";
    for (int i = 0; i < kSlots - 1; ++i) {
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"display\": [{\"name\": \"part" +
             std::to_string(i % 8) + "\"}]}";
    }
    std::string vertices, uvs, triangles, weights;
    for (int v = 0; v < 32; ++v) {
        const double u = (v / 2) / 15.0, w = v % 2;
        vertices += std::string(v ? "," : "") + N(u * 40) + "," + N(w * 10);
        uvs += std::string(v ? "," : "") + N(u) + "," + N(w);
        weights += std::string(v ? "," : "") + "2, 48, " + N(1 - u) + ", 49, " + N(u);
        if (v + 2 < 32) triangles += std::string(v ? "," : "") + std::to_string(v) + "," + std::to_string(v + 1) + "," + std::to_string(v + 2);
    }
    j += ",{\"name\": \"s39\", \"display\": [{\"type\": \"mesh\", \"name\": \"part0\", \"vertices\": [" + vertices +
         "], \"uvs\": [" + uvs + "], \"triangles\": [" + triangles + "], \"weights\": [" + weights +
         "], \"slotPose\": [1, 0, 0, 1, 0, 0], \"bonePose\": [48, 1, 0, 0, 1, 0, 0, 49, 1, 0, 0, 1, 20, 0]}]}]}], \"animation\": [";
    for (int a = 0; a < animations; ++a) {
        j += std::string(a ? "," : "") + "{\"name\": \"anim" + std::to_string(a) + "\", \"playTimes\": 0, \"duration\": " +
             std::to_string(frames * 4) + ", \"bone\": [";
        for (int b = 0; b < kBones; ++b) {
            std::string translate, rotate;
            for (int k = 0; k <= frames; ++k) {
                const std::string tween = k < frames ? "\"duration\": 4, \"curve\": [0.25, 0, 0.75, 1], " : "\"duration\": 0, ";
                translate += std::string(k ? "," : "") + "{" + tween + "\"x\": " + N(3 * std::sin(k + b)) + ", \"y\": " + N(2 * std::cos(k)) + "}";
                rotate += std::string(k ? "," : "") + "{" + tween + "\"tweenEasing\": 0, \"rotate\": " + N(20 * std::sin(k * 0.7 + b)) + "}";
            }
            j += std::string(b ? "," : "") + "{\"name\": \"b" + std::to_string(b) + "\", \"translateFrame\": [" + translate +
                 "], \"rotateFrame\": [" + rotate + "]}";
        }
        j += "]}";
    }
    return j + "]}]}";
}

const char* kAtlas = R"({"imagePath": "crowd.png", "width": 1024, "height": 1024, "SubTexture": [
    {"name": "part0", "x": 0, "y": 0, "width": 100, "height": 100}, {"name": "part1", "x": 100, "width": 100, "height": 100},
    {"name": "part2", "x": 200, "width": 100, "height": 100, "rotated": true}, {"name": "part3", "x": 300, "width": 100, "height": 100},
    {"name": "part4", "y": 100, "width": 100, "height": 100}, {"name": "part5", "x": 100, "y": 100, "width": 100, "height": 100},
    {"name": "part6", "x": 200, "y": 100, "width": 100, "height": 100, "frameX": -5, "frameY": -5, "frameWidth": 110, "frameHeight": 110},
    {"name": "part7", "x": 300, "y": 100, "width": 100, "height": 100}]})";

void BM_CrowdFrame(benchmark::State& bench) {
    std::shared_ptr<DragonBonesData> data = DragonBonesData::Read(ParseJson(CrowdSkeleton(2, 8)).value);
    std::shared_ptr<TextureAtlasData> atlas = TextureAtlasData::Read(ParseJson(kAtlas).value);
    if (!data || !atlas) {
        bench.SkipWithError("the crowd skeleton was refused");
        return;
    }
    atlas->texture = std::make_shared<Material>(nullptr);
    const ArmatureData& a = data->armatures[0];
    std::vector<std::unique_ptr<Armature>> crowd;
    for (int i = 0; i < kArmatures; ++i) {
        crowd.push_back(std::make_unique<Armature>(data, a, std::vector<std::shared_ptr<TextureAtlasData>>{atlas},
                                                   a.DefaultSkin()));
        crowd.back()->Animation().Play(i % 2 ? "anim1" : "anim0", -1);
        crowd.back()->AdvanceTime(0.013f * static_cast<float>(i));  // out of step with each other
    }
    for (int f = 0; f < 60; ++f)
        for (auto& armature : crowd) armature->AdvanceTime(kFrame);  // buffers reach their steady size
    const uint64_t before = plotwave::bench::AllocationCount();
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        for (auto& armature : crowd) armature->AdvanceTime(kFrame);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocations = plotwave::bench::AllocationCount() - before;
    const double n = static_cast<double>(frames ? frames : 1);
    bench.counters["frame_share"] = seconds / n / (1.0 / 30.0);  // below 0.30 meets the 10 ms target
    bench.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMillisecond);

const std::string& BigSkeleton() {
    static const std::string text = [] {
        std::string t = CrowdSkeleton(15, 16);
        return t;
    }();
    return text;
}

double plainSeconds = 0;

void BM_PlainJsonParse(benchmark::State& bench) {
    const std::string& text = BigSkeleton();
    int64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(parsed);
        ++runs;
    }
    plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(runs ? runs : 1);
    bench.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);

void BM_ParseSkeleton(benchmark::State& bench) {
    const std::string& text = BigSkeleton();
    int64_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        std::shared_ptr<DragonBonesData> data = DragonBonesData::Read(ParseJson(text).value);
        if (!data) {
            bench.SkipWithError("the skeleton was refused");
            return;
        }
        benchmark::DoNotOptimize(data);
        ++runs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(runs ? runs : 1);
    bench.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
    // At most 1.5 meets the target (BM_PlainJsonParse runs first).
    if (plainSeconds > 0) bench.counters["ratio_to_plain_parse"] = seconds / plainSeconds;
}
BENCHMARK(BM_ParseSkeleton)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
