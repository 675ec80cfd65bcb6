#pragma once
// One running effect: an object "particles" under the node that shows it (carrying the batched renderer), the
// effect's drivers (emitters and sequences) and its living particles, in order of emission.
//
// Update (dt), in five steps:
//   1. nothing while not playing (nothing moves, and as draws last one frame, nothing shows);
//   2. every driver, by index over the list's current length, so drivers added during the pass run in this frame;
//   3. every particle; drivers they spawn are appended and first run in the next frame;
//   4. finished drivers and dead particles are dropped, keeping the order of the rest;
//   5. the particles go to the renderer.
// An effect never ends itself: with everything finished it stays, drawing nothing, until Release.
//
// Bounds: a bundle can make drivers spawn drivers (even themselves). Spawns nest at most
// EffectLimits::kMaxSpawnDepth deep, and an effect holds at most kMaxDrivers drivers and kMaxParticles particles;
// spawns beyond them are dropped with one log line per effect.
//
// Lifetime: the effect holds the bundle's records and the texture; drivers refer to the records, so they are never
// handed out beyond it. The object belongs to the tree: destroyed with its parent, the effect then draws nothing.

#include <memory>
#include <string>
#include <vector>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/Particle.h"
#include "particles/ParticleEffectBase.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleRandom.h"
#include "particles/ParticleSequence.h"
#include "particles/ShaderUniformRendrer.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"

namespace plotwave::particles {

class ParticleEffect {
public:
    // Makes the object "particles" under `parent` on its layer, with its renderer, and starts emitter `emitterId`.
    ParticleEffect(int32_t emitterId, std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                   std::shared_ptr<platform::Texture> texture, platform::SceneObject& parent,
                   ParticleRandom& random = ParticleRandom::Shared());
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;
    ~ParticleEffect();

    // Advances by dt seconds (the five steps above).
    void Update(float dt);

    // Type 0 starts an emitter, type 1 a sequence, by id; anything else, an unknown id or a spawn past the
    // bounds gives null. The driver's adoptRotation comes from the record, its start rotation is its rotation.
    std::shared_ptr<ParticleEffectBase> Spawn(const BundleData::Spawn& record);
    // The first emitter with that id, with its sprite from the atlas (none when the frames are missing).
    std::shared_ptr<ParticleEmitter> SpawnEmitter(int32_t id);
    std::shared_ptr<ParticleSequence> SpawnSequence(int32_t id);

    // Placement of the object under its parent; the coordinates are kept and set together.
    void SetX(float x);
    void SetY(float y);
    void SetZ(float z);
    void SetScale(float s);
    // Radians about the z axis.
    void SetRotation(float radians);
    void SetName(std::string name);
    // The renderer's tint and saturation.
    void SetColor(platform::Color colour, float saturation);
    // Releases the renderer and destroys the object; the effect is not updated afterwards.
    void Release();

    float X() const { return localPosition_.x; }
    // Radians.
    float Rotation() const { return rotation_; }
    std::string Name() const;
    bool playing = true;

    platform::SceneObject* Object() const { return object_.Get(); }
    ShaderUniformRendrer* Renderer() const { return renderer_.Get(); }
    const std::vector<std::shared_ptr<ParticleEffectBase>>& Drivers() const { return effects_; }
    const std::vector<Particle>& Particles() const { return particles_; }

private:
    void Place();

    std::shared_ptr<const BundleData> bundle_;
    std::shared_ptr<const AtlasData> atlas_;
    std::shared_ptr<platform::Texture> texture_;
    ParticleRandom* random_;
    platform::Ref<platform::SceneObject> object_;
    platform::Ref<ShaderUniformRendrer> renderer_;
    platform::Vector3 localPosition_;
    float rotation_ = 0;
    std::vector<std::shared_ptr<ParticleEffectBase>> effects_;
    std::vector<Particle> particles_;
    SpawnFunction spawn_;
    EffectLimits limits_;
    std::string name_ = "particles";
    int spawnDepth_ = 0;
    bool released_ = false;
};

}  // namespace plotwave::particles
