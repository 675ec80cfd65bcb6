// The node tree's two hot paths:
//  - a frame step of 30 scene objects of 50 nodes each (1,500 nodes: groups, sequences with their frames, leaves
//    that own an engine object), against the 0.1 ms budget and with no heap allocation;
//  - a rebuild of a 199-node tree after its 18 variants nodes switch, where every node already exists and is
//    reused, against the 0.3 ms budget.
// Each reports its time against the budget as a ratio (below 1: within it) and the allocations per run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../story/AllocationCounter.h"
#include "platform/core/World.h"
#include "scene2d/Scene2D.h"
#include "scene2d/nodes/SequenceNode.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"

namespace {

using namespace plotwave::scene2d;
using plotwave::platform::SceneObject;
using plotwave::platform::World;

constexpr float kFrame = 1.0f / 30.0f;

// A leaf that draws one engine object on the "bg" layer and advances a clock.
class Dot : public NodeHandler<Dot> {
public:
    struct Description : NodeDescription {
        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Bench.Dot+Description")
    };
    struct Instance : NodeInstance {
        Instance(const plotwave::storage::Text& id, TransformNodeInstance*, SceneObject* o)
            : NodeInstance(id), object(o) {}
        void SetVisible(bool visible) override {
            if (SceneObject* o = object.Get()) o->SetActive(visible);
        }
        void Update(float dt) override { time += dt; }
        void Destroy() override {
            if (SceneObject* o = object.Get()) o->Destroy();
        }
        plotwave::platform::Ref<SceneObject> object;
        float time = 0;
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription&, const NodeVariables&) override { return {}; }
    void RequestResources(plotwave::resources::IResourceRequests&, const NodeDescription&) override {}
    NodeInstance* Create(plotwave::resources::IResourceSource&, const std::shared_ptr<NodeDescription>& d,
                         TransformNodeInstance& parent) override {
        SceneObject* layer = parent.GetLayer("bg");
        if (!layer) return nullptr;
        return parent.NewChild<Instance>(d->id, layer->GetWorld().CreateObject("dot", layer));
    }
};

class Rig : public TransformNodeInstance {
public:
    explicit Rig(World& world) : TransformNodeInstance(std::string("rig"), nullptr), layer_(world.CreateObject("bg")) {}
    SceneObject* GetLayer(std::string_view name) override { return name == "bg" ? layer_ : nullptr; }

private:
    SceneObject* layer_;
};

class NoResources : public plotwave::resources::IResourceSource {
protected:
    plotwave::resources::ResourceLoader* FindLoader(const std::string&) override { return nullptr; }
};

// The handlers and a rig in a world of their own.
struct Scene {
    Scene() {
        Scene2D::ClearIdTable();
        SceneObject* handlers = world->CreateObject("handlers");
        handlers->AddComponent<TransformNode>();
        handlers->AddComponent<VariantsNode>();
        handlers->AddComponent<SequenceNode>();
        handlers->AddComponent<Dot>();
        rig = std::make_unique<Rig>(world.Get());
    }
    ~Scene() { rig.reset(); }

    plotwave::platform::ScopedWorld world;
    std::unique_ptr<Rig> rig;
    NoResources resources;
};

std::string Id(const std::string& prefix, int i) { return prefix + std::to_string(i); }

std::shared_ptr<TransformNode::Description> Group(std::string id) {
    auto d = std::make_shared<TransformNode::Description>();
    d->id = std::move(id);
    return d;
}

std::shared_ptr<Dot::Description> MakeDot(std::string id) {
    auto d = std::make_shared<Dot::Description>();
    d->id = std::move(id);
    return d;
}

// 50 nodes: a root with 7 groups, each holding a sequence of 3 frames and 2 dots.
std::shared_ptr<NodeDescription> SceneObjectTree(int object) {
    const std::string o = Id("o", object);
    auto root = Group(o);
    for (int g = 0; g < 7; ++g) {
        const std::string gid = o + Id("g", g);
        auto group = Group(gid);
        auto sequence = std::make_shared<SequenceNode::Description>();
        sequence->id = gid + "s";
        for (int f = 0; f < 3; ++f) sequence->AddFrame(MakeDot(gid + Id("f", f)), 0.1f);
        group->AddChild(sequence);
        group->AddChild(MakeDot(gid + "a"));
        group->AddChild(MakeDot(gid + "b"));
        root->AddChild(group);
    }
    return root;
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed, uint64_t allocations,
            double budgetMs, const char* perRun) {
    const double runs = static_cast<double>(state.iterations());
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() / runs;
    state.counters[std::string("ms_per_") + perRun] = ms;
    state.counters["budget_ratio"] = ms / budgetMs;
    state.counters[std::string("allocs_per_") + perRun] = static_cast<double>(allocations) / runs;
}

void BM_StepThirtyObjectsOfFiftyNodes(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 30; ++i) Scene2D::BuildNode(scene.resources, SceneObjectTree(i), *scene.rig, {});
    for (int i = 0; i < 10; ++i) scene.rig->Update(kFrame);

    const uint64_t before = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.rig->Update(kFrame);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Report(state, elapsed, plotwave::bench::AllocationCount() - before, 0.1, "frame");
    state.counters["nodes"] = 30 * 50;
}
BENCHMARK(BM_StepThirtyObjectsOfFiftyNodes)->Unit(benchmark::kMicrosecond);

// 199 nodes under the variables' current choice: a root with 18 groups, each a variants node whose two values are
// groups of 8 dots.
std::shared_ptr<NodeDescription> VariantTree() {
    auto root = Group("root");
    for (int g = 0; g < 18; ++g) {
        const std::string gid = Id("g", g);
        auto group = Group(gid);
        auto variants = std::make_shared<VariantsNode::Description>();
        variants->id = gid + "v";
        variants->name = "look";
        for (const char* value : {"a", "b"}) {
            auto choice = Group(gid + value);
            for (int d = 0; d < 8; ++d) choice->AddChild(MakeDot(gid + value + Id("d", d)));
            variants->values.Insert(value, choice);
        }
        group->AddChild(variants);
        root->AddChild(group);
    }
    return root;
}

void BM_RebuildAfterAVariantSwitch(benchmark::State& state) {
    Scene scene;
    auto tree = VariantTree();
    const NodeVariables a{{"look", "a"}}, b{{"look", "b"}};
    Scene2D::BuildNode(scene.resources, tree, *scene.rig, a);
    Scene2D::BuildNode(scene.resources, tree, *scene.rig, b);  // both variants exist from here on

    bool flip = false;
    const uint64_t before = plotwave::bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        flip = !flip;
        Scene2D::BuildNode(scene.resources, tree, *scene.rig, flip ? a : b);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Report(state, elapsed, plotwave::bench::AllocationCount() - before, 0.3, "rebuild");
    state.counters["nodes"] = 199;
}
BENCHMARK(BM_RebuildAfterAVariantSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
