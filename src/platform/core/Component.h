#pragma once
// Base of every behaviour attached to a scene object. Override the hooks you need; the world calls them:
//   OnCreated    once, when the component is added to an active object, or at the object's first activation
//   OnEnable     after OnCreated, and whenever the component becomes enabled on an active object
//   Start        once, in the frame phase before the component's first Update (only while enabled and active)
//   Update       every frame, while enabled and active and not pending destruction
//   LateUpdate   every frame, after the routines, same conditions
//   OnDisable    when it stops being enabled and active (also just before it is destroyed)
//   OnDestroy    at the end of the frame of the destroy request, only when OnCreated ran
//   OnApplicationPause(paused)  when the app goes to the background (true) or returns (false), while active
// A hook that throws is logged and the frame goes on.

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace plotwave::platform {

class SceneObject;
class World;

class Component : public Object {
public:
    Component() = default;

    // The object this component is attached to; valid from OnCreated on (not in the constructor).
    SceneObject& Owner() const { return *owner_; }
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs `routine` on this component, at once up to its first wait. Refused (empty handle, warning) while the
    // object is inactive or being destroyed. Deactivating the object or destroying the component stops its
    // routines; disabling only the component does not.
    RoutineHandle StartRoutine(Routine routine);
    // Stops one of this component's routines; harmless for an ended, foreign or empty handle.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Removes the component at the end of the frame; harmless when repeated.
    void Destroy();

protected:
    virtual void OnCreated() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class World;
    friend class SceneObject;
    friend class FrameLoop;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;       // OnCreated ran
    bool enableNotified_ = false;  // OnEnable ran without a matching OnDisable yet
    bool started_ = false;
    bool startQueued_ = false;
};

}  // namespace plotwave::platform

#include "platform/core/SceneObject.h"

namespace plotwave::platform {
template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}
}  // namespace plotwave::platform
