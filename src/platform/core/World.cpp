#include "platform/core/World.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace plotwave::platform {
namespace {

template <class F>
void CallHook(Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (...) {
        Log::Exception(std::string("Objects: ") + hook + " of '" + c.Owner().Name() + "' failed");
    }
}

void EraseOne(std::vector<SceneObject*>& list, SceneObject* object) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

}  // namespace

World::World() : mainThread_(std::make_shared<MainThreadQueue>()) {
    objects_.reserve(1024);
    roots_.reserve(256);
    components_.reserve(2048);
    startQueue_.reserve(256);
    pendingDestroy_.reserve(256);
}

World::~World() {
    tearingDown_ = true;
    routines_.StopAll();
    routines_.Collect();
    // OnDestroy may create objects; a few passes settle that, the rest goes without hooks.
    for (int pass = 0; pass < 4 && !roots_.empty(); ++pass) {
        std::vector<SceneObject*> roots = roots_;
        for (SceneObject* root : roots) DestroySubtree(*root);
        Sweep();
    }
    routines_.StopAll();
    routines_.Collect();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    if (parent && (&parent->world_ != this || parent->doomed_)) {
        Log::Error("Objects: '" + name + "' cannot be placed under '" + parent->Name() + "'; created as a root");
        parent = nullptr;
    }
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject* object = objects_.back().get();
    object->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(object);
    object->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (parent && parent->destroyPending_) object->destroyPending_ = true;
    if (parent && parent->destroyPending_) pendingDestroy_.push_back(Ref<Object>(object));
    return object;
}

SceneObject* World::FindObject(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* root : roots_) {
        if (root->Name() != first) continue;
        if (SceneObject* found = root->Find(rest)) return found;  // roots may share a name: try each
    }
    return nullptr;
}

void World::Destroy(Object* object) {
    if (!object || object->destroyPending_) return;
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        if (&sceneObject->world_ != this) return;
        MarkPending(*sceneObject);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        if (!component->owner_ || &component->owner_->world_ != this) return;
        component->destroyPending_ = true;
        routines_.StopOwnedBy(component);
    } else {
        return;
    }
    pendingDestroy_.push_back(Ref<Object>(object));
}

void World::MarkPending(SceneObject& object) {
    object.destroyPending_ = true;
    for (Component* c : object.componentView_) {
        c->destroyPending_ = true;
        routines_.StopOwnedBy(c);
    }
    for (SceneObject* child : object.children_) MarkPending(*child);
}

// --- Lifecycle plumbing ---

void World::Attach(SceneObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = &object;
    object.components_.push_back(std::move(component));
    object.componentView_.push_back(&c);
    components_.push_back(&c);
    if (object.destroyPending_) {
        c.destroyPending_ = true;  // it goes with its object, without hooks
        if (object.doomed_) {
            c.doomed_ = true;
            sweepNeeded_ = true;
        }
        return;
    }
    if (object.activeInHierarchy_) ActivateComponent(c);
}

void World::Reparent(SceneObject& object, SceneObject* parent) {
    if (parent == object.parent_) return;
    if (parent && (&parent->world_ != this || parent->IsChildOf(&object) || parent->doomed_)) {
        Log::Error("Objects: '" + object.Name() + "' cannot be placed under '" + parent->Name() + "'");
        return;
    }
    EraseOne(object.parent_ ? object.parent_->children_ : roots_, &object);
    object.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(&object);
    object.transform_.MarkDirty();
    RefreshActivation(object);
}

void World::RefreshActivation(SceneObject& object) {
    bool active = object.activeSelf_ && (!object.parent_ || object.parent_->activeInHierarchy_);
    if (active == object.activeInHierarchy_) return;  // nothing below changes either
    object.activeInHierarchy_ = active;
    // Hooks may change activity again; each step re-reads the current state.
    for (size_t i = 0; i < object.componentView_.size(); ++i) {
        if (object.activeInHierarchy_ != active) return;
        Component& c = *object.componentView_[i];
        if (active) {
            ActivateComponent(c);
        } else {
            routines_.StopOwnedBy(&c);
            DeactivateComponent(c);
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) RefreshActivation(*object.children_[i]);
}

void World::ActivateComponent(Component& c) {
    if (c.destroyPending_) return;
    if (!c.created_) {
        c.created_ = true;
        CallHook(c, "OnCreated", [&] { c.OnCreated(); });
    }
    if (c.enabled_ && !c.enableNotified_ && c.owner_->activeInHierarchy_ && !c.destroyPending_) {
        c.enableNotified_ = true;
        CallHook(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void World::DeactivateComponent(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    CallHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    if (enabled) {
        if (c.owner_->activeInHierarchy_) ActivateComponent(c);
    } else {
        DeactivateComponent(c);
    }
}

// --- Frame phases ---

void World::RunStarts() {
    // Components queued while this phase runs start in the next frame.
    const size_t count = startQueue_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *startQueue_[i];
        c.startQueued_ = false;
        if (c.started_ || c.destroyPending_ || !c.enableNotified_) continue;  // queued again when re-enabled
        c.started_ = true;
        CallHook(c, "Start", [&] { c.Start(); });
    }
    startQueue_.erase(startQueue_.begin(), startQueue_.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::RunUpdates() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *components_[i];
        if (c.started_ && c.enableNotified_ && !c.destroyPending_) CallHook(c, "Update", [&] { c.Update(); });
    }
}

void World::RunLateUpdates() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *components_[i];
        if (c.started_ && c.enableNotified_ && !c.destroyPending_) {
            CallHook(c, "LateUpdate", [&] { c.LateUpdate(); });
        }
    }
}

void World::SendApplicationPause(bool paused) {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *components_[i];
        if (c.enableNotified_ && !c.destroyPending_) {
            CallHook(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
        }
    }
}

void World::RunDestroys() {
    // OnDestroy may ask for more destruction; the list grows while it is walked.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Object* object = pendingDestroy_[i].Get();
        if (!object || object->doomed_) continue;
        if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
            DestroySubtree(*sceneObject);
        } else {
            DestroyComponent(static_cast<Component&>(*object));
        }
    }
    pendingDestroy_.clear();
    Sweep();
}

void World::DestroySubtree(SceneObject& object) {
    if (object.doomed_) return;
    object.doomed_ = true;
    object.destroyPending_ = true;
    if (object.parent_ && !object.parent_->doomed_) {
        EraseOne(object.parent_->children_, &object);
        object.parent_ = nullptr;
    } else if (!object.parent_) {
        EraseOne(roots_, &object);
    }
    for (size_t i = 0; i < object.componentView_.size(); ++i) {
        Component& c = *object.componentView_[i];
        c.destroyPending_ = true;
        routines_.StopOwnedBy(&c);
        DeactivateComponent(c);
    }
    for (size_t i = 0; i < object.componentView_.size(); ++i) DestroyComponent(*object.componentView_[i]);
    for (size_t i = 0; i < object.children_.size(); ++i) DestroySubtree(*object.children_[i]);
    sweepNeeded_ = true;
}

void World::DestroyComponent(Component& c) {
    if (c.doomed_) return;
    c.destroyPending_ = true;
    routines_.StopOwnedBy(&c);
    DeactivateComponent(c);
    c.doomed_ = true;
    if (c.created_) CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
    sweepNeeded_ = true;
}

void World::Sweep() {
    if (!sweepNeeded_) return;
    sweepNeeded_ = false;
    auto doomedComponent = [](const Component* c) { return c->doomed_; };
    std::erase_if(components_, doomedComponent);
    std::erase_if(startQueue_, doomedComponent);
    for (auto& owned : objects_) {
        SceneObject& o = *owned;
        if (o.doomed_) continue;
        if (o.parent_ && o.parent_->doomed_) {
            // Placed under a dying object after its subtree was collected: it survives as a root.
            o.parent_ = nullptr;
            roots_.push_back(&o);
        }
        std::erase_if(o.componentView_, doomedComponent);
        std::erase_if(o.components_, [](const std::unique_ptr<Component>& c) { return c->doomed_; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->doomed_; });
}

}  // namespace plotwave::platform
