#pragma once
// One world: the object tree, its frame loop, time, routines and main-thread queue. One world is current for the
// process (`World::Current()`, in the form of ProcessWide.h); tests install their own with `ScopedWorld` and step it
// frame by frame.
// Main thread only, except `MainThread().Post`.

#include "platform/core/Component.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

class World {
public:
    World();
    // Destroys every object (OnDisable and OnDestroy run) and stops every routine.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The process-wide world, created on first use.
    static World& Current() { return ProcessWide<World>::Get(); }
    // Installs `world` (null: a fresh one on next use) and returns the previous one.
    static std::shared_ptr<World> Replace(std::shared_ptr<World> world) {
        return ProcessWide<World>::Replace(std::move(world));
    }
    // Tears the current world down while it is still current (its hooks find their own world), then clears it.
    static void DestroyCurrent() { ProcessWide<World>::Restore(nullptr); }

    // A new active object, a root or the last child of `parent` (which must belong to this world).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    // An object by path from the roots ("root/child/grandchild"), active or not.
    SceneObject* FindObject(std::string_view path) const;
    // The first component of type T in the order created, on any object, active or not.
    template <class T>
    T* FindComponent() const {
        for (Component* c : components_) {
            if (T* t = dynamic_cast<T*>(c); t && !c->IsDestroyPending()) return t;
        }
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size(); }

    // Deferred destruction of an object (with its subtree) or a component; harmless when repeated or null.
    void Destroy(Object* object);

    FrameLoop& Loop() { return loop_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    RoutineScheduler& Routines() { return routines_; }
    MainThreadQueue& MainThread() { return *mainThread_; }
    // For workers that post from other threads and may outlive this world.
    std::shared_ptr<MainThreadQueue> MainThreadShared() const { return mainThread_; }

private:
    friend class ProcessWide<World>;
    static std::shared_ptr<World> MakeCurrent() { return std::make_shared<World>(); }
    friend class SceneObject;
    friend class Component;
    friend class FrameLoop;

    // Lifecycle plumbing.
    void Attach(SceneObject& object, std::unique_ptr<Component> component);
    void Reparent(SceneObject& object, SceneObject* parent);
    void RefreshActivation(SceneObject& object);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void SetComponentEnabled(Component& component, bool enabled);
    void MarkPending(SceneObject& object);

    // Frame phases.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunDestroys();
    void SendApplicationPause(bool paused);

    void DestroySubtree(SceneObject& object);
    void DestroyComponent(Component& component);
    void Sweep();

    Time time_;
    RoutineScheduler routines_{time_};
    std::shared_ptr<MainThreadQueue> mainThread_;
    FrameLoop loop_{*this};

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // every attached component, in the order added
    std::vector<Component*> startQueue_;
    std::vector<Ref<Object>> pendingDestroy_;
    bool sweepNeeded_ = false;
    bool tearingDown_ = false;
};

// Installs a fresh current world for its lifetime (or the one given), tears it down while it is still current and
// restores the previous one after (tests).
using ScopedWorld = ScopedCurrent<World>;

}  // namespace plotwave::platform
