#pragma once
// EngineModuleComponent: the base of story modules that live on a scene object (QTE, General, Experimental). While
// the component is enabled its module is registered with the process-wide Engine at `Order` (below 0: at the
// front of the module list, else at its end), under its own type `Self`; the engine's SetEnabled activates or
// deactivates the object. Preload, Restore and UpdateModule do nothing unless overridden.
//
//     class General final : public EngineModuleComponent<General, 0> { ... bool Apply(...) override; };
//
// SetEnabled here is the engine's; it hides Component::SetEnabled, which enables the component itself.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "story/Engine.h"
#include "story/IEngineModule.h"

namespace plotwave::story {

template <class Self, int Order>
class EngineModuleComponent : public platform::Component, public IEngineModule {
public:
    void SetEnabled(bool enabled) override { Owner().SetActive(enabled); }
    void Preload(const CommandList&, resources::IResourceRequests&) override {}
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override {}
    void UpdateModule(Timeline&, float) override {}

protected:
    void OnEnable() override { Engine::Instance().RegisterModule(static_cast<Self*>(this), false, Order); }
    void OnDisable() override { Engine::Instance().UnregisterModule(this); }
};

}  // namespace plotwave::story
