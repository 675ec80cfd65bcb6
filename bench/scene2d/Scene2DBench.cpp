// One frame of the scene module during an animated camera move: 30 scene objects of 50 nodes spread over 10 layers
// (about 2,000 engine objects), the timeline advanced (the camera lerp moves and zooms the rig, so every layer's
// objects get new world placements) and every object stepped. Against the 0.5 ms budget, with no heap allocation
// per frame; reported as a ratio to the budget (below 1: within it) and allocations per frame.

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

void BM_SceneFrameDuringACameraMove(benchmark::State& state) {
    plotwave::story::Engine::Scoped engine;
    Scene2D::Scoped instance;
    plotwave::platform::ScopedWorld world;
    Scene2D::ClearIdTable();
    EngineObject* handlers = world->CreateObject("handlers");
    handlers->AddComponent<TransformNode>();
    handlers->AddComponent<Spot>();
    auto* camera = world->CreateObject("camera")->AddComponent<plotwave::platform::Camera>();
    camera->view.orthographicSize = 9.6f;
    EngineObject* sceneObject = world->CreateObject("Scene2D");
    EngineObject* root = world->CreateObject("root", sceneObject);
    auto* scene = sceneObject->AddComponent<Scene2D>();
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
    Scene2D::DescriptionList descriptions;
    plotwave::story::CommandList commands;
    for (int i = 0; i < kObjects; ++i) {
        descriptions.push_back(ObjectTree(i));
        auto add = std::make_shared<cmd::AddObject>();
        add->objectID = add->descriptionID = "o" + std::to_string(i);
        commands.push_back(add);
    }
    Scene2D::SetDescriptions(descriptions);

    NoResources resources;
    plotwave::story::Timeline timeline;
    auto move = std::make_shared<cmd::MoveCameraXY>();
    move->x = 200;
    move->y = -100;
    move->scale = 2.5f;
    move->time = 1e6f;  // still moving at every measured frame
    move->easing = 3;   // InOutQuad
    commands.push_back(move);
    for (const auto& c : commands) scene->Apply(timeline, c, resources);
    scene->Restore(timeline, commands, resources);
    for (int i = 0; i < kObjects; ++i) {
        SceneObject* object = scene->FindObject("o" + std::to_string(i));
        Scene2D::BuildNode(resources, descriptions[static_cast<size_t>(i)], object->Root(), {});
        object->SetVisible(true);
    }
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

    const double runs = static_cast<double>(state.iterations());
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() / runs;
    state.counters["ms_per_frame"] = ms;
    state.counters["budget_ratio"] = ms / 0.5;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / runs;
    state.counters["engine_objects"] = static_cast<double>(CountObjects(*root));
}
BENCHMARK(BM_SceneFrameDuringACameraMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
