// Scene2D's live update of scene descriptions: new descriptions given while objects exist are brought to the
// live objects. Moves and scales of groups and anchors are applied in place; any other change rebuilds the object
// from its new description once the resources it now needs are loaded, with the story paused meanwhile.
//
// The queue holds object ids, found again when the load completes, and the run remembers the resource stamp:
// when another state was prepared meanwhile (Preload bumps the stamp) the rebuild is dropped, and onDone still
// runs once. The engine is resumed only while the pause is still the one this update made.

#include <exception>

#include "platform/core/Log.h"
#include "resources/ResourceCache.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneObject.h"
#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/TransformNode.h"
#include "scene2d/nodes/VariantsNode.h"
#include "storage/BinarySerializer.h"
#include "story/Engine.h"

namespace plotwave::scene2d {

struct Scene2D::LiveUpdate {
    std::vector<std::pair<std::string, std::shared_ptr<NodeDescription>>> queue;  // object id → new description
    std::function<void()> onDone;
    bool pausedHere = false;
    uint64_t pauseCalls = 0;      // the engine's SetPaused count right after this update paused it
    uint64_t resourcesStamp = 0;  // Scene2D's stamp when the load started
    bool finished = false;
};

namespace {

// The description as exactly T (not a type derived from it), or null.
template <class T>
const T* Exactly(const NodeDescription& description) {
    return &description.Type() == &T::StaticType() ? static_cast<const T*>(&description) : nullptr;
}

}  // namespace

bool Scene2D::IsEqual(const NodeDescription& a, const NodeDescription& b) {
    if (&a.Type() != &b.Type()) return false;
    const auto left = storage::BinarySerializer::Serialize(static_cast<const storage::Record&>(a));
    const auto right = storage::BinarySerializer::Serialize(static_cast<const storage::Record&>(b));
    return left && right && *left == *right;
}

bool Scene2D::PartialUpdate(NodeInstance* node, const NodeDescription& old,
                            const std::shared_ptr<NodeDescription>& next) {
    if (!next || IdText(old.id) != IdText(next->id)) return false;
    auto* container = dynamic_cast<TransformNodeInstance*>(node);
    const auto childOf = [container](const std::shared_ptr<NodeDescription>& child) -> NodeInstance* {
        return container && child ? container->FindChild(IdText(child->id)) : nullptr;
    };

    const auto* oldGroup = Exactly<TransformNode::Description>(old);
    const auto* newGroup = Exactly<TransformNode::Description>(*next);
    if (oldGroup && newGroup) {
        const size_t count = oldGroup->children ? oldGroup->children->size() : 0;
        if (count != (newGroup->children ? newGroup->children->size() : 0)) return false;
        if (container) {
            if (oldGroup->x != newGroup->x) container->SetX(newGroup->x);
            if (oldGroup->y != newGroup->y) container->SetY(newGroup->y);
            if (oldGroup->scale != newGroup->scale) container->SetScale(newGroup->scale);
        }
        for (size_t i = 0; i < count; ++i) {
            const std::shared_ptr<NodeDescription>& oldChild = (*oldGroup->children)[i];
            const std::shared_ptr<NodeDescription>& newChild = (*newGroup->children)[i];
            if (!oldChild || !PartialUpdate(childOf(newChild), *oldChild, newChild)) return false;
        }
        return true;
    }

    const auto* oldVariants = Exactly<VariantsNode::Description>(old);
    const auto* newVariants = Exactly<VariantsNode::Description>(*next);
    if (oldVariants && newVariants) {
        if (IdText(oldVariants->name) != IdText(newVariants->name)) return false;
        if (oldVariants->values.size() != newVariants->values.size()) return false;
        for (const auto& [key, newChild] : newVariants->values) {
            const std::shared_ptr<NodeDescription>* oldChild = oldVariants->values.Find(key);
            if (!oldChild || !*oldChild || !PartialUpdate(childOf(newChild), **oldChild, newChild)) return false;
        }
        return true;
    }

    const auto* oldAnchor = Exactly<AnchorNode::Description>(old);
    const auto* newAnchor = Exactly<AnchorNode::Description>(*next);
    if (oldAnchor && newAnchor) {
        if (IdText(oldAnchor->layer) != IdText(newAnchor->layer)) return false;
        auto* anchor = dynamic_cast<AnchorNodeInstance*>(node);
        if (!anchor) return true;
        if (oldAnchor->x != newAnchor->x) anchor->SetX(newAnchor->x);
        if (oldAnchor->y != newAnchor->y) anchor->SetY(newAnchor->y);
        if (oldAnchor->scale != newAnchor->scale) anchor->SetScale(newAnchor->scale);
        return true;
    }
    return IsEqual(old, *next);
}

void Scene2D::LiveUpdateDescriptions(const std::function<void()>& onDone) {
    auto run = std::make_shared<LiveUpdate>();
    run->onDone = onDone;
    // A newer update supersedes one still loading: that one ends now, its rebuild dropped.
    if (std::shared_ptr<LiveUpdate> previous = std::move(liveUpdate_)) FinishLiveUpdate(*previous);
    try {
        for (size_t i = 0; objects_ && descriptions_ && i < objects_->size(); ++i) {
            SceneObject& object = *(*objects_)[i];
            if (!object.description) continue;
            const std::string_view id = IdText(object.description->id);
            auto found = descriptions_->find(id);
            if (found == descriptions_->end()) continue;
            if (PartialUpdate(object.Root().FindChild(id), *object.description, found->second)) {
                object.description = found->second;
            } else {
                run->queue.emplace_back(object.Id(), found->second);
            }
        }
        if (run->queue.empty()) return FinishLiveUpdate(*run);

        story::Engine& engine = story::Engine::Instance();
        if (engine.IsPlaying()) {
            engine.SetPaused(true);
            run->pausedHere = true;
            run->pauseCalls = engine.PauseCalls();
        }
        auto* cache = dynamic_cast<resources::ResourceCache*>(currentResources_);
        if (!cache) return FinishLiveUpdate(*run);
        for (const auto& [objectId, description] : run->queue) {
            NodeVariables variables;
            CollectResources(cache, nullptr, description, variables);
            if (SceneObject* object = FindObject(objectId)) {
                for (const auto& command : object->pendingVariableCommands) {
                    for (const auto& [key, value] : command->variables) variables[key] = value;
                    CollectResources(cache, nullptr, description, variables);
                }
            }
        }
        run->resourcesStamp = resourcesStamp_;
        liveUpdate_ = run;
        platform::Ref<Scene2D> self(this);
        cache->Load([self, run] {
            if (Scene2D* scene = self.Get(); scene && !run->finished) scene->CompleteLiveUpdate(*run);
        });
    } catch (const std::exception& error) {
        platform::Log::Warning(std::string("Scene2D: live update stopped: ") + error.what());
        FinishLiveUpdate(*run);
    }
}

void Scene2D::CompleteLiveUpdate(LiveUpdate& run) {
    // Another state was prepared while loading: its Restore rebuilt the objects, and the cache may be gone.
    if (run.resourcesStamp != resourcesStamp_ || !currentResources_) return FinishLiveUpdate(run);
    try {
        for (const auto& [objectId, description] : run.queue) {
            SceneObject* object = FindObject(objectId);
            if (!object) continue;  // removed while loading
            object->description = description;
            SceneObjectRoot& root = object->Root();
            const bool visible = root.Visible();
            root.Destroy();
            root.SetVisible(visible);
            BuildNode(*currentResources_, description, root, object->variables);
            UpdateZORder(root, _objectZSpacing);
            ApplyTint(*object);
        }
    } catch (const std::exception& error) {
        platform::Log::Warning(std::string("Scene2D: live update stopped: ") + error.what());
    }
    FinishLiveUpdate(run);
}

void Scene2D::FinishLiveUpdate(LiveUpdate& run) {
    if (run.finished) return;
    run.finished = true;
    if (liveUpdate_.get() == &run) liveUpdate_.reset();
    story::Engine& engine = story::Engine::Instance();
    if (run.pausedHere && engine.IsPaused() && engine.PauseCalls() == run.pauseCalls) engine.SetPaused(false);
    if (auto done = std::move(run.onDone)) {
        run.onDone = nullptr;
        done();
    }
}

}  // namespace plotwave::scene2d
