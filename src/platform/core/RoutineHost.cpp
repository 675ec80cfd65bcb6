#include "platform/core/RoutineHost.h"

#include "platform/core/World.h"

namespace plotwave::platform {
namespace {

Ref<RoutineHostComponent>& StoredHost() {
    static Ref<RoutineHostComponent> host;
    return host;
}

}  // namespace

void RoutineHost::EnsureCreated() {
    Ref<RoutineHostComponent>& stored = StoredHost();
    RoutineHostComponent* host = stored.Get();
    World& world = World::Current();
    if (host && !host->IsDestroyPending() && &host->GetWorld() == &world) return;
    SceneObject* object = world.CreateObject("");
    stored = object->AddComponent<RoutineHostComponent>();
}

RoutineHostComponent& RoutineHost::Host() {
    EnsureCreated();
    return *StoredHost().Get();
}

RoutineHandle RoutineHost::Run(Routine routine) { return Host().StartRoutine(std::move(routine)); }

void RoutineHost::Stop(RoutineHandle handle) { Host().StopRoutine(handle); }

bool RoutineHost::IsRunning(RoutineHandle handle) { return Host().IsRoutineRunning(handle); }

}  // namespace plotwave::platform
