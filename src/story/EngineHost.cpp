#include "story/EngineHost.h"

#include "platform/core/World.h"
#include "story/Engine.h"

namespace plotwave::story {

namespace {
EngineHost* activeHost = nullptr;
}  // namespace

EngineHost* EngineHost::Active() { return activeHost; }

void EngineHost::OnEnable() {
    if (!activeHost) activeHost = this;
}

void EngineHost::OnDisable() {
    if (activeHost == this) activeHost = nullptr;
}

void EngineHost::Update() {
    if (activeHost != this) return;
    Engine::Instance().Step(GetWorld().GetTime().DeltaTime());
}

}  // namespace plotwave::story
