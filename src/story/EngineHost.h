#pragma once
// EngineHost: the component that steps the process-wide Engine once per frame of its world, with the world's frame
// time. Place one on an object of the story scene; only the first one enabled steps the engine.

#include "platform/core/Component.h"

namespace plotwave::story {

class EngineHost : public platform::Component {
public:
    // The host currently stepping the engine, or null.
    static EngineHost* Active();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace plotwave::story
