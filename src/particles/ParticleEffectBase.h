#pragma once
// The effect drivers' common base: an emitter or a sequence running inside one effect. Drivers and particles
// start further drivers through the effect's spawn function, which they are handed on every call.
//
// Ownership: the effect holds its drivers by shared pointer, and so does whoever a driver follows (the particle or
// emitter that started it as a child). A driver that finishes on its own is dropped from the effect's list at the
// end of the frame but stays valid for its spawner, which may go on moving it or set `done` again, harmlessly.

#include <functional>
#include <memory>
#include <vector>

#include "particles/BundleData.h"
#include "platform/core/Math.h"

namespace plotwave::particles {

class Particle;
class ParticleEffectBase;

// The owning effect's Spawn: starts the emitter or sequence a record names; null when it names nothing.
using SpawnFunction = std::function<std::shared_ptr<ParticleEffectBase>(const BundleData::Spawn&)>;

class ParticleEffectBase {
public:
    virtual ~ParticleEffectBase() = default;

    // Called once, right after the driver was made.
    virtual void Begin(const SpawnFunction& spawn) = 0;
    // Advances by dt seconds; an emitter appends the particles it emits to `particles`.
    virtual void Update(float dt, std::vector<Particle>& particles, const SpawnFunction& spawn) = 0;

    platform::Vector2 position;  // in the effect's local space
    float rotation = 0;          // radians
    float startRotation = 0;     // what the spawner's rotation is added to while the driver follows it
    bool done = false;           // finished: the effect drops the driver at the end of the frame
    bool adoptRotation = false;  // from the spawn record's adoptRotation
};

}  // namespace plotwave::particles
