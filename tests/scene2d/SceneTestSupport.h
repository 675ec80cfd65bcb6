#pragma once
// Fixtures shared by the 2D scene tests:
//   DumpHierarchy   the engine-object tree as text: name, active, render layer, local placement, world matrix
//   LiveObjects     engine objects alive and not waiting for their destroy
//   TestRig         the top of a node tree: maps scene-layer names to fixed engine objects, knows no others
//   FakeNode        a counting node kind whose Create can work, return nothing or throw; its leaves draw one
//                   engine object each and report configured bounds and hits
//   NoResources / RecordingRequests   an empty resource source and a request sink that records the keys
//   SceneFixture    a world with the handlers of the container kinds and FakeNode enabled, a rig, a fresh id table

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "scene2d/Scene2D.h"
#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/SequenceNode.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"

namespace plotwave::scene2d::test {

using platform::SceneObject;
using platform::World;

inline void DumpObject(const SceneObject& o, int depth, std::string& out) {
    const platform::Transform& t = o.GetTransform();
    const platform::Vector3 p = t.LocalPosition(), r = t.LocalEulerAngles(), s = t.LocalScale();
    const platform::Matrix4x4& m = t.LocalToWorldMatrix();
    char line[512];
    std::snprintf(line, sizeof line, "%*s%s %s L%d pos(%g,%g,%g) rot(%g) scale(%g,%g,%g) world[%g %g %g | %g %g %g]\n",
                  depth * 2, "", o.Name().c_str(), o.ActiveSelf() ? "on" : "off", o.Layer(), p.x, p.y, p.z, r.z, s.x,
                  s.y, s.z, m(0, 0), m(0, 1), m(0, 3), m(1, 0), m(1, 1), m(1, 3));
    out += line;
    for (const SceneObject* child : o.Children()) {
        if (!child->IsDestroyPending()) DumpObject(*child, depth + 1, out);
    }
}

// Every object not waiting for its destroy, one line each, children indented under their parent.
inline std::string DumpHierarchy(const World& world) {
    std::string out;
    for (const SceneObject* root : world.Roots()) {
        if (!root->IsDestroyPending()) DumpObject(*root, 0, out);
    }
    return out;
}

inline size_t CountLive(const SceneObject& o) {
    if (o.IsDestroyPending()) return 0;
    size_t n = 1;
    for (const SceneObject* child : o.Children()) n += CountLive(*child);
    return n;
}

// Engine objects alive and not waiting for the end-of-frame destroy.
inline size_t LiveObjects(const World& world) {
    size_t n = 0;
    for (const SceneObject* root : world.Roots()) n += CountLive(*root);
    return n;
}

// The top of a tree: the scene layers it was given (one engine object each, render layer 8 + its position in the
// list) and no others.
class TestRig : public TransformNodeInstance {
public:
    explicit TestRig(World& world, std::vector<std::string> layerNames = {"bg", "fg"})
        : TransformNodeInstance(std::string("rig"), nullptr) {
        int renderLayer = 8;
        for (std::string& name : layerNames) {
            SceneObject* layer = world.CreateObject("scene:" + name);
            layer->SetLayer(renderLayer++);
            sceneLayers_.emplace(std::move(name), layer);
        }
    }
    platform::SceneObject* GetLayer(std::string_view name) override {
        auto it = sceneLayers_.find(name);
        return it == sceneLayers_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, SceneObject*, std::less<>> sceneLayers_;
};

// --- A counting leaf kind ---

class FakeNode;

struct FakeCounts {
    int creates = 0, expands = 0, requests = 0, updates = 0, destroys = 0, hitTests = 0, live = 0;
};

class FakeLeaf : public NodeInstance {
public:
    FakeLeaf(const storage::Text& id, TransformNodeInstance* /*parent*/, SceneObject* object, FakeCounts& counts,
             bool hit, std::optional<Bounds> bounds, std::string layer)
        : NodeInstance(id), object_(object), counts_(counts), hit_(hit), bounds_(bounds), layer_(std::move(layer)) {
        ++counts_.live;
    }
    ~FakeLeaf() override { --counts_.live; }

    void SetVisible(bool visible) override {
        visible_ = visible;
        if (SceneObject* o = object_.Get()) o->SetActive(visible);
    }
    bool TryGetBounds(Bounds& bounds) override {
        bounds = bounds_.value_or(Bounds{});
        return bounds_.has_value();
    }
    bool HitTest(Vector2) override {
        ++counts_.hitTests;
        return hit_;
    }
    std::optional<std::vector<std::string>> GetLayers() override { return std::vector<std::string>{layer_}; }
    void Update(float dt) override {
        ++counts_.updates;
        time += dt;
        if (onUpdate) onUpdate();
    }
    void Destroy() override {
        ++counts_.destroys;
        if (SceneObject* o = object_.Get()) o->Destroy();
    }

    bool visible_ = true;
    float time = 0;
    std::function<void()> onUpdate;

private:
    platform::Ref<SceneObject> object_;
    FakeCounts& counts_;
    bool hit_;
    std::optional<Bounds> bounds_;
    std::string layer_;
};

class FakeLoader : public resources::TypedResourceLoader<std::string> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override { onComplete(); }
    void Unload() override {}
};

class FakeNode : public NodeHandler<FakeNode> {
public:
    enum class Mode { Works, ReturnsNothing, Throws };

    struct Description : NodeDescription {
        storage::Text layer = std::string("bg");
        Mode mode = Mode::Works;
        bool hit = false;
        std::optional<Bounds> bounds;
        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Tests.FakeNode+Description", PLOTWAVE_FIELD(layer))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription&, const NodeVariables&) override {
        ++counts.expands;
        return std::nullopt;
    }
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override {
        ++counts.requests;
        auto& fake = static_cast<const Description&>(description);
        if (fake.mode == Mode::Throws) throw std::runtime_error("fake request failure");
        requests.Add<FakeLoader>(description.id.value_or(""), {});
    }
    NodeInstance* Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override {
        ++counts.creates;
        auto* fake = dynamic_cast<const Description*>(description.get());
        if (!fake || fake->mode == Mode::ReturnsNothing) return nullptr;
        if (fake->mode == Mode::Throws) throw std::runtime_error("fake create failure");
        SceneObject* layer = parent.GetLayer(fake->layer.value_or(""));
        if (!layer) return nullptr;
        SceneObject* object = layer->GetWorld().CreateObject("leaf:" + fake->id.value_or(""), layer);
        return parent.NewChild<FakeLeaf>(fake->id, object, counts, fake->hit, fake->bounds, *fake->layer);
    }

    FakeCounts counts;
};

inline std::shared_ptr<FakeNode::Description> Leaf(std::string id, std::string layer = "bg") {
    auto d = std::make_shared<FakeNode::Description>();
    d->id = std::move(id);
    d->layer = std::move(layer);
    return d;
}

inline std::shared_ptr<TransformNode::Description> Group(std::string id, std::vector<std::shared_ptr<NodeDescription>> children = {},
                                                         float x = 0, float y = 0, float scale = 1) {
    auto d = std::make_shared<TransformNode::Description>();
    d->id = std::move(id);
    d->x = x;
    d->y = y;
    d->scale = scale;
    for (auto& child : children) d->AddChild(std::move(child));
    return d;
}

inline std::shared_ptr<AnchorNode::Description> Anchor(std::string id, std::string layer, float x, float y,
                                                       float scale = 1) {
    auto d = std::make_shared<AnchorNode::Description>();
    d->id = std::move(id);
    d->layer = std::move(layer);
    d->x = x;
    d->y = y;
    d->scale = scale;
    return d;
}

inline std::shared_ptr<VariantsNode::Description> Variants(std::string id, std::string variable,
                                                           std::vector<std::pair<std::string, std::shared_ptr<NodeDescription>>> values) {
    auto d = std::make_shared<VariantsNode::Description>();
    d->id = std::move(id);
    d->name = std::move(variable);
    for (auto& [value, child] : values) d->values.Insert(value, child);
    return d;
}

// --- Resources ---

class NoResources : public resources::IResourceSource {
protected:
    resources::ResourceLoader* FindLoader(const std::string&) override { return nullptr; }
};

class RecordingRequests : public resources::IResourceRequests {
public:
    std::vector<std::string> keys;

protected:
    void AddLoader(const std::vector<std::string>& k, std::type_index, resources::ResourceLoaderFactory) override {
        keys.push_back(resources::MakeKey(k));
    }
    void SetCapacityFor(std::type_index, int) override {}
};

// --- The usual setting ---

// An object "handlers" with the container kinds' handlers and a FakeNode, all enabled; returns the FakeNode.
inline FakeNode* AddNodeHandlers(World& world) {
    SceneObject* handlers = world.CreateObject("handlers");
    handlers->AddComponent<TransformNode>();
    handlers->AddComponent<VariantsNode>();
    handlers->AddComponent<AnchorNode>();
    handlers->AddComponent<SequenceNode>();
    return handlers->AddComponent<FakeNode>();
}

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        Scene2D::ClearIdTable();
        fake = AddNodeHandlers(world.Get());
        rig = std::make_unique<TestRig>(*world);
        baseObjects = LiveObjects(*world);
    }
    ~SceneFixture() override {
        rig.reset();
        Scene2D::ClearIdTable();
    }

    // Builds `description` under the rig (or `parent`) with `variables`.
    void Build(const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables = {},
               TransformNodeInstance* parent = nullptr) {
        Scene2D::BuildNode(resources, description, parent ? *parent : *rig, variables);
    }
    IdSet Collect(const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables = {}) {
        IdSet used;
        Scene2D::CollectResources(nullptr, &used, description, variables);
        return used;
    }
    // Objects made by nodes (beyond the handler object and the rig's scene layers).
    size_t NodeObjects() { return LiveObjects(world.Get()) - baseObjects; }
    // The node of `id` below the rig.
    NodeInstance* Node(std::string_view id) { return rig->FindNode(id); }
    TransformNodeInstance* Container(std::string_view id) { return dynamic_cast<TransformNodeInstance*>(Node(id)); }
    FakeLeaf* LeafNode(std::string_view id) { return dynamic_cast<FakeLeaf*>(Node(id)); }

    platform::ScopedWorld world;
    NoResources resources;
    FakeNode* fake = nullptr;
    std::unique_ptr<TestRig> rig;
    size_t baseObjects = 0;
};

}  // namespace plotwave::scene2d::test
