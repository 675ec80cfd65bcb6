// One frame of a crowded scene: 100 skeletons of 60 bones and 40 slots (39 regions and one weighted mesh of 64
// vertices on two bones each), each playing a looping walk on track 0 that crosses over to a run and back every
// half second (0.3 s mixes) under a wave on track 1, updated, posed and meshed on one core.
// Reports the frame's time as a share of the 33 ms frame (target: at most 10 ms, a share of 0.30) and the heap
// allocations per frame (target: none in steady state).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../../story/AllocationCounter.h"
#include "platform/skeleton/spine/AnimationState.h"
#include "platform/skeleton/spine/Skeleton.h"

namespace {

using namespace plotwave::platform;
using namespace plotwave::platform::spine;

// The counts are tied together in CrowdSkeleton: slot i hangs on bone i + 20, so there must be at
// least kSlots + 20 bones, and the mesh names slot 39 and bones 58 and 59 outright. Change them
// together.
constexpr int kBones = 60;
constexpr int kSlots = 40;
constexpr int kMeshVertices = 64;
constexpr int kSkeletons = 100;
constexpr float kFrame = 1.0f / 30.0f;

std::string Number(double v) { return std::to_string(v); }

// Lays the parts out eight to a row at a pitch of 120, so squares of 100 never overlap: part 39
// lands at 840, 480, inside the 1024 page. The 110 original size with an offset of 5 gives trimmed
// regions, and each third one is stored rotated.
std::string CrowdAtlas() {
    std::string atlas = "\ncrowd.png\nsize: 1024,1024\n";
    for (int i = 0; i < kSlots; ++i) {
        atlas += "part" + std::to_string(i) + "\n  rotate: " + (i % 3 == 0 ? "true" : "false") + "\n  xy: " +
                 std::to_string((i % 8) * 120) + ", " + std::to_string((i / 8) * 120) +
                 "\n  size: 100, 100\n  orig: 110, 110\n  offset: 5, 5\n  index: -1\n";
    }
    return atlas;
}

// Five keys a quarter period apart sample one full sine turn, with the bone number as its phase.
// Key 4 repeats key 0's value, so a looping animation closes without a jump. For bone 0 and
// amplitude 20 the values are about 0, 20, 0, -20, 0.
std::string BoneKeys(int bone, double amplitude, double period, bool translate) {
    std::string keys = translate ? "\"translate\": [" : "\"rotate\": [";
    for (int k = 0; k <= 4; ++k) {
        const double t = period * k / 4;
        const double v = amplitude * std::sin(k * 1.5707963 + bone);
        keys += std::string(k ? "," : "") + "{\"time\": " + Number(t) +
                (translate ? ", \"x\": " + Number(v) + ", \"y\": " + Number(v / 2) : ", \"angle\": " + Number(v)) +
                ", \"curve\": 0.25, \"c2\": 0, \"c3\": 0.75, \"c4\": 1}";
    }
    return keys + "]";
}

std::string CrowdSkeleton() {
    std::string json = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i) {
        // The parent (i - 1) / 2 makes a binary tree in which a parent is listed before its
        // children; bone 59 hangs below 29, 14, 6, 2 and 0.
        json += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string((i - 1) / 2) +
                "\", \"x\": 12, \"y\": " + std::to_string(i % 5) + ", \"rotation\": " + std::to_string(i * 7 % 90) +
                ", \"length\": 20}";
    }
    json += "], \"slots\": [";
    for (int i = 0; i < kSlots; ++i) {
        json += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
                std::to_string(i + 20) + "\", \"attachment\": \"part" + std::to_string(i) + "\"}";
    }
    json += "], \"skins\": [{\"name\": \"default\", \"attachments\": {";
    // Stops one short because the last slot gets the mesh below instead of a region.
    for (int i = 0; i < kSlots - 1; ++i) {
        json += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\": {\"part" + std::to_string(i) +
                "\": {\"width\": 110, \"height\": 110}}";
    }
    // The last slot: a weighted strip over two bones.
    std::string uvs, triangles, vertices;
    for (int v = 0; v < kMeshVertices; ++v) {
        // The integer v / 2 puts two vertices, w = 0 and w = 1, at each of 32 steps along the
        // strip; u runs from 0 to 31 / 31 = 1.
        const double u = (v / 2) / double(kMeshVertices / 2 - 1), w = v % 2;
        uvs += std::string(v ? "," : "") + Number(u) + "," + Number(w);
        // Weighted vertices are written as a bone count, then bone, x, y and weight for each bone.
        // The weights 1 - u and u add up to 1, so the strip passes smoothly from bone 58 to bone
        // 59.
        vertices += std::string(v ? "," : "") + "2, 58, " + Number(u * 40) + ", " + Number(w * 10) + ", " +
                    Number(1 - u) + ", 59, " + Number(u * 40 - 20) + ", " + Number(w * 10) + ", " + Number(u);
        // Each vertex starts a triangle with the next two, which gives 62 triangles for 64
        // vertices.
        if (v + 2 < kMeshVertices) {
            triangles += std::string(v ? "," : "") + std::to_string(v) + "," + std::to_string(v + 1) + "," +
                         std::to_string(v + 2);
        }
    }
    json += ",\"s39\": {\"part39\": {\"type\": \"mesh\", \"uvs\": [" + uvs + "], \"triangles\": [" + triangles +
            "], \"vertices\": [" + vertices + "]}}}}], \"animations\": {";
    const char* names[] = {"walk", "run", "wave"};
    for (int a = 0; a < 3; ++a) {
        json += std::string(a ? "," : "") + "\"" + names[a] + "\": {\"bones\": {";
        // Walk and run key bones 0 to 49 and wave keys 40 to 59, so bones 40 to 49 are driven by
        // both tracks.
        const int first = a == 2 ? 40 : 0, last = a == 2 ? kBones : 50;  // wave: the arms only
        for (int b = first; b < last; ++b) {
            json += std::string(b > first ? "," : "") + "\"b" + std::to_string(b) + "\": {" +
                    BoneKeys(b, 20 + a * 5, 1.0 + a * 0.25, false) + "," + BoneKeys(b, 3, 1.0 + a * 0.25, true) + "}";
        }
        json += "}, \"deform\": {\"default\": {\"s39\": {\"part39\": [{\"time\": 0}, {\"time\": 0.5, \"offset\": 0, "
                "\"vertices\": [1, 2, 3, 4, 5, 6]}, {\"time\": 1}]}}}}";
    }
    return json + "}}";
}

// The skeletons and states share one SkeletonData; index i ties a skeleton to its state and to the
// mesh it is built into.
struct Crowd {
    std::shared_ptr<SkeletonData> data;
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<AnimationState>> states;
    std::vector<SkeletonMesh> meshes;
    int frame = 0;

    Crowd() {
        auto page = Texture2D::Solid(4, 4, 255, 255, 255, 255);
        page->SetName("crowd");
        auto atlas = SpineAtlas::Parse(CrowdAtlas(), {page}, Material(nullptr));
        data = SkeletonData::ReadJson(CrowdSkeleton(), atlas);
        // A refused skeleton leaves data null and the vectors empty. Callers must test data before
        // calling Frame, which dereferences it.
        if (!data) return;
        meshes.resize(kSkeletons);
        for (int i = 0; i < kSkeletons; ++i) {
            skeletons.push_back(std::make_unique<Skeleton>(data));
            states.push_back(std::make_unique<AnimationState>(data));
            states.back()->SetAnimation(0, *data->FindAnimation("walk"), true);
            states.back()->SetAnimation(1, *data->FindAnimation("wave"), true);
            states.back()->Update(0.013f * float(i));  // out of step with each other
        }
    }

    void Frame() {
        ++frame;
        const bool cross = frame % 15 == 0;
        // The quotient's parity picks the animation: frame 15 gives 1 and run, frame 30 gives 2
        // and walk.
        const Animation& next = *data->FindAnimation((frame / 15) % 2 ? "run" : "walk");
        for (size_t i = 0; i < skeletons.size(); ++i) {
            AnimationState& state = *states[i];
            if (cross) {
                TrackEntryHandle h = state.SetAnimation(0, next, true);
                // At 30 frames a second the mix takes 9 of the 15 frames between crossings, so it
                // has time to end before the next one starts.
                state.Get(h)->mixDuration = 0.3f;
            }
            // The order matters: time advances first, the tracks then write the local pose, the
            // world transforms are computed from that pose, and the mesh is built from them.
            state.Update(kFrame);
            state.Apply(*skeletons[i]);
            skeletons[i]->UpdateWorldTransform();
            skeletons[i]->BuildMesh(meshes[i]);
        }
    }
};

void BM_CrowdFrame(benchmark::State& bench) {
    Crowd crowd;
    if (!crowd.data) {
        bench.SkipWithError("the crowd skeleton was refused");
        return;
    }
    // Sixty frames cover four crossings, two in each direction, so the mixes have also run before
    // counting starts.
    for (int i = 0; i < 60; ++i) crowd.Frame();  // buffers reach their steady size
    const uint64_t before = plotwave::bench::AllocationCount();
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        crowd.Frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocations = plotwave::bench::AllocationCount() - before;
    // Below 0.30 meets the 10 ms target.
    bench.counters["frame_share"] = seconds / static_cast<double>(frames ? frames : 1) / (1.0 / 30.0);
    bench.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
    // The skeletons share the same slots, so the first mesh stands for the rest.
    bench.counters["vertices"] = static_cast<double>(crowd.meshes[0].positions.size() * crowd.meshes.size());
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
