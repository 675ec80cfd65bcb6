// The scene module's hot paths, each reported as a ratio to its budget (below 1: within it):
//  - one frame during an animated camera move: 30 scene objects of 50 nodes spread over 10 layers (about 2,000
//    engine objects), the timeline advanced (the camera lerp moves and zooms the rig, so every layer's objects get
//    new world placements) and every object stepped. Budget 0.5 ms, no heap allocation per frame;
//  - an object of 199 nodes rebuilt after a variable switches its 18 variants (rebuild, leaf depths, tint).
//    Budget 0.5 ms per rebuild;
//  - a tap tested against 30 clickable objects whose boxes all miss (every object asked). Budget 0.05 ms per tap.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../story/AllocationCounter.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "scene2d/CameraRig.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneObject.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"
#include "story/Engine.h"

namespace {

using namespace plotwave::scene2d;
namespace cmd = plotwave::story::commands::scene;
using EngineObject = plotwave::platform::SceneObject;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kLayers = 10;
constexpr int kObjects = 30;

// A leaf that draws one engine object on its layer and advances a clock.
class Spot : public NodeHandler<Spot> {
public:
    struct Description : NodeDescription {
        std::string layer;
        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Bench.Spot+Description")
    };
    struct Instance : NodeInstance {
        Instance(const plotwave::storage::Text& id, TransformNodeInstance*, EngineObject* o)
            : NodeInstance(id), object(o) {}
        void Update(float dt) override { time += dt; }
        void Destroy() override {
            if (EngineObject* o = object.Get()) o->Destroy();
        }
        // A box of 10 × 10 world units at the origin of its engine object.
        bool HitTest(Vector2 point) override {
            EngineObject* o = object.Get();
            if (!o) return false;
            const Vector3 p = o->GetTransform().Position();
            return point.x >= p.x && point.x < p.x + 10 && point.y >= p.y && point.y < p.y + 10;
        }
        plotwave::platform::Ref<EngineObject> object;
        float time = 0;
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription&, const NodeVariables&) override { return {}; }
    void RequestResources(plotwave::resources::IResourceRequests&, const NodeDescription&) override {}
    NodeInstance* Create(plotwave::resources::IResourceSource&, const std::shared_ptr<NodeDescription>& d,
                         TransformNodeInstance& parent) override {
        auto* spot = dynamic_cast<const Description*>(d.get());
        EngineObject* layer = spot ? parent.GetLayer(spot->layer) : nullptr;
        if (!layer) return nullptr;
        return parent.NewChild<Instance>(d->id, layer->GetWorld().CreateObject("spot", layer));
    }
};

class NoResources : public plotwave::resources::IResourceSource {
protected:
    plotwave::resources::ResourceLoader* FindLoader(const std::string&) override { return nullptr; }
};

std::string LayerName(int i) { return "layer" + std::to_string(i); }

// 50 nodes: a root group with 7 groups of 7 spots; each group draws into one layer, each object into 7.
std::shared_ptr<NodeDescription> ObjectTree(int object) {
    auto group = [](std::string id) {
        auto d = std::make_shared<TransformNode::Description>();
        d->id = std::move(id);
        return d;
    };
    const std::string o = "o" + std::to_string(object);
    auto root = group(o);
    for (int g = 0; g < 7; ++g) {
        auto inner = group(o + "g" + std::to_string(g));
        for (int s = 0; s < 7; ++s) {
            auto spot = std::make_shared<Spot::Description>();
            spot->id = inner->id.value() + "s" + std::to_string(s);
            spot->layer = LayerName((g + object) % kLayers);
            inner->AddChild(spot);
        }
        root->AddChild(inner);
    }
    return root;
}

size_t CountObjects(const EngineObject& o) {
    size_t n = 1;
    for (const EngineObject* child : o.Children()) n += CountObjects(*child);
    return n;
}

// A fresh engine, world and scene module with the bench's node kinds, a main camera and 10 layers.
struct BenchScene {
    BenchScene() {
        Scene2D::ClearIdTable();
        EngineObject* handlers = world->CreateObject("handlers");
        handlers->AddComponent<TransformNode>();
        handlers->AddComponent<VariantsNode>();
        handlers->AddComponent<Spot>();
        auto* camera = world->CreateObject("camera")->AddComponent<plotwave::platform::Camera>();
        camera->view.orthographicSize = 9.6f;
        EngineObject* sceneObject = world->CreateObject("Scene2D");
        root = world->CreateObject("root", sceneObject);
        scene = sceneObject->AddComponent<Scene2D>();
        scene->_root = root;
        scene->_mainCamera = camera;

        Scene2D::SetSceneSize(1080, 1920);
        Scene2D::LayerDescriptionList layers;
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_shared<LayerDescription>();
            layer->name = LayerName(i);
            layer->influence = 0.1f * static_cast<float>(i + 1);  // parallax on every layer but the last
            layers.push_back(layer);
        }
        Scene2D::SetLayers(layers);
    }
    ~BenchScene() { Scene2D::ClearIdTable(); }

    plotwave::story::Engine::Scoped engine;
    Scene2D::Scoped instance;
    plotwave::platform::ScopedWorld world;
    EngineObject* root = nullptr;
    Scene2D* scene = nullptr;
    NoResources resources;
    plotwave::story::Timeline timeline;
};

std::shared_ptr<cmd::AddObject> AddCommand(const std::string& object, const std::string& description) {
    auto add = std::make_shared<cmd::AddObject>();
    add->objectID = object;
    add->descriptionID = description;
    return add;
}

// Applies and restores the state of `commands`, then fires its time-0 events (the adds build the objects).
void EnterState(BenchScene& bench, const plotwave::story::CommandList& commands) {
    for (const auto& c : commands) bench.scene->Apply(bench.timeline, c, bench.resources);
    bench.scene->Restore(bench.timeline, commands, bench.resources);
    bench.timeline.Advance(0);
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed, double budgetMs,
            const char* name) {
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters[name] = ms;
    state.counters["budget_ratio"] = ms / budgetMs;
}

void BM_SceneFrameDuringACameraMove(benchmark::State& state) {
    BenchScene bench;
    Scene2D* scene = bench.scene;
    EngineObject* root = bench.root;
    Scene2D::DescriptionList descriptions;
    plotwave::story::CommandList commands;
    for (int i = 0; i < kObjects; ++i) {
        descriptions.push_back(ObjectTree(i));
        commands.push_back(AddCommand("o" + std::to_string(i), "o" + std::to_string(i)));
    }
    Scene2D::SetDescriptions(descriptions);

    plotwave::story::Timeline& timeline = bench.timeline;
    auto move = std::make_shared<cmd::MoveCameraXY>();
    move->x = 200;
    move->y = -100;
    move->scale = 2.5f;
    move->time = 1e6f;  // still moving at every measured frame
    move->easing = 3;   // InOutQuad
    commands.push_back(move);
    EnterState(bench, commands);
    for (int i = 0; i < 10; ++i) {
        timeline.Advance(kFrame);
        scene->UpdateModule(timeline, kFrame);
    }

    const uint64_t before = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        timeline.Advance(kFrame);
        scene->UpdateModule(timeline, kFrame);
        benchmark::DoNotOptimize(root->GetTransform().LocalToWorldMatrix());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = plotwave::bench::AllocationCount() - before;

    Report(state, elapsed, 0.5, "ms_per_frame");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["engine_objects"] = static_cast<double>(CountObjects(*root));
}
BENCHMARK(BM_SceneFrameDuringACameraMove)->Unit(benchmark::kMicrosecond);

// 199 nodes: a root group with 18 groups, each holding a variants node on "look" whose two values are groups of
// 8 spots; a switch of "look" hides one group per variants node and shows the other, every node reused.
std::shared_ptr<NodeDescription> VariantTree() {
    auto group = [](std::string id) {
        auto d = std::make_shared<TransformNode::Description>();
        d->id = std::move(id);
        return d;
    };
    auto root = group("actor");
    for (int g = 0; g < 18; ++g) {
        const std::string id = "g" + std::to_string(g);
        auto variants = std::make_shared<VariantsNode::Description>();
        variants->id = id + "v";
        variants->name = "look";
        for (const char* look : {"a", "b"}) {
            auto choice = group(id + look);
            for (int s = 0; s < 8; ++s) {
                auto spot = std::make_shared<Spot::Description>();
                spot->id = choice->id.value() + "s" + std::to_string(s);
                spot->layer = LayerName(g % kLayers);
                choice->AddChild(spot);
            }
            variants->values.Insert(look, choice);
        }
        auto holder = group(id);
        holder->AddChild(variants);
        root->AddChild(holder);
    }
    return root;
}

void BM_ObjectRebuildAfterAVariableChange(benchmark::State& state) {
    BenchScene bench;
    Scene2D::SetDescriptions(Scene2D::DescriptionList{VariantTree()});
    EnterState(bench, {AddCommand("actor", "actor")});
    Scene2D::SetObjectVariable("actor", "look", "b");  // both variants built once
    bool b = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b = !b;
        benchmark::DoNotOptimize(Scene2D::SetObjectVariable("actor", "look", b ? "b" : "a"));
    }
    Report(state, std::chrono::steady_clock::now() - start, 0.5, "ms_per_rebuild");
}
BENCHMARK(BM_ObjectRebuildAfterAVariableChange)->Unit(benchmark::kMicrosecond);

void BM_TapAgainst30ClickableObjects(benchmark::State& state) {
    BenchScene bench;
    Scene2D::DescriptionList descriptions;
    plotwave::story::CommandList commands;
    for (int i = 0; i < kObjects; ++i) {
        descriptions.push_back(ObjectTree(i));
        const std::string id = "o" + std::to_string(i);
        commands.push_back(AddCommand(id, id));
        auto clickable = std::make_shared<cmd::SetObjectClickable>();
        clickable->objectID = id;
        clickable->nextID = "next";
        commands.push_back(clickable);
    }
    Scene2D::SetDescriptions(descriptions);
    EnterState(bench, commands);
    // Far from every box: each tap asks all 30 objects and all their spots.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(bench.scene->OnInput(-5000, -5000, 1080, 1920));
    Report(state, std::chrono::steady_clock::now() - start, 0.05, "ms_per_tap");
}
BENCHMARK(BM_TapAgainst30ClickableObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
