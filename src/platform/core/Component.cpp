#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace plotwave::platform {

World& Component::GetWorld() const { return owner_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (!owner_) {
        enabled_ = enabled;
        return;
    }
    owner_->GetWorld().SetComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->ActiveInHierarchy() || IsDestroyPending() || owner_->GetWorld().tearingDown_) {
        Log::Warning("Routines: cannot start a routine on inactive object '" + (owner_ ? owner_->Name() : "") + "'");
        return {};
    }
    return owner_->GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (owner_) owner_->GetWorld().Routines().Stop(handle, this);
}

void Component::StopAllRoutines() {
    if (owner_) owner_->GetWorld().Routines().StopOwnedBy(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return owner_ && owner_->GetWorld().Routines().IsRunning(handle);
}

void Component::Destroy() {
    if (owner_) owner_->GetWorld().Destroy(this);
}

}  // namespace plotwave::platform
