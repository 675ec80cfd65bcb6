#pragma once
// An emitter driver: emits its particles by its description's timing, through an emission shape (its core), and
// starts its child drivers, which follow it while it runs.
//
// Update, per call: time += dt; a finite emitter bursts once when its duration is below 0.001, and past its
// duration it is done (nothing more: no rotation, no emission, the children stop following). Then the automatic
// rotation, then one emission per interval that has passed (each with its own catch-up time), then the children
// follow.
//
// Guards against bad bundles: an interval below 1 ms counts as 1 ms, one update emits at most
// kMaxEmissionsPerUpdate times (dropping the rest of a longer backlog), and emission stops at the effect's particle cap (EffectLimits). A shape the format
// does not know emits nothing, like an emitter without a sprite; both still run their timers and children.

#include <memory>
#include <string_view>
#include <vector>

#include "particles/BundleData.h"
#include "particles/IParticleSprite.h"
#include "particles/Particle.h"
#include "particles/ParticleEffectBase.h"
#include "particles/ParticleRandom.h"

namespace plotwave::particles {

class ParticleEmitter;

// The effect's bounds on what a bundle can make it hold, shared by its drivers.
struct EffectLimits {
    static constexpr size_t kMaxParticles = 65536;
    static constexpr size_t kMaxDrivers = 4096;
    static constexpr int kMaxSpawnDepth = 16;

    std::string_view name = "particles";  // names the effect in the log line
    bool particlesCapped = false;         // the particle cap was logged once
    bool driversCapped = false;           // the driver or depth cap was logged once

    // Logs "Particles: effect '<name>' reached its limit of <what>; further spawns are dropped" once per flag.
    void Report(bool& flag, std::string_view what);
};

// An emission shape: places each particle of an emission.
class EmitterCore {
public:
    explicit EmitterCore(const BundleData::Params& shape) : params(shape) {}
    virtual ~EmitterCore() = default;
    // Called once per emission of `count` particles, before they are placed.
    virtual void Prepare(int32_t count) { (void)count; }
    // Sets the particle's position and rotation from the emitter's.
    virtual void Emit(const ParticleEmitter& emitter, Particle& particle) = 0;

    BundleData::Params params;
};

// A rectangle of width x height around the emitter, turned with it.
class BoxEmitterCore final : public EmitterCore {
public:
    BoxEmitterCore(const BundleData::Params& p, ParticleRandom& random) : EmitterCore(p), random_(random) {}
    void Emit(const ParticleEmitter& emitter, Particle& particle) override;

private:
    ParticleRandom& random_;
};

// A disc (or a sector of `angle`) up to `radius` from the emitter; an angle near 0 is the full circle.
class CircleEmitterCore final : public EmitterCore {
public:
    CircleEmitterCore(const BundleData::Params& p, ParticleRandom& random) : EmitterCore(p), random_(random) {}
    void Emit(const ParticleEmitter& emitter, Particle& particle) override;

private:
    ParticleRandom& random_;
};

// Points at `radius` on an arc of `angle`; `uniform` spreads one emission evenly (a full ring without repeating
// its first point, a partial arc from end to end).
class RingEmitterCore final : public EmitterCore {
public:
    RingEmitterCore(const BundleData::Params& p, ParticleRandom& random) : EmitterCore(p), random_(random) {}
    void Prepare(int32_t count) override;
    void Emit(const ParticleEmitter& emitter, Particle& particle) override;

private:
    ParticleRandom& random_;
    float nextOffset_ = 0;
    float step_ = 0;
};

class ParticleEmitter final : public ParticleEffectBase {
public:
    static constexpr int kMaxEmissionsPerUpdate = 1000;
    static constexpr float kMinInterval = 0.001f;

    // `sprite` may be null (the emitter then emits nothing). The description and limits must outlive it.
    ParticleEmitter(const BundleData::Emitter& emitter, std::shared_ptr<const IParticleSprite> sprite,
                    EffectLimits& limits, ParticleRandom& random = ParticleRandom::Shared());

    void Begin(const SpawnFunction& spawn) override;
    void Update(float dt, std::vector<Particle>& particles, const SpawnFunction& spawn) override;
    // One emission: a count drawn from spawnCountMin up to but not spawnCountMax, each particle placed by the core,
    // begun and advanced by `catchUp` seconds, then appended.
    void Emit(float catchUp, std::vector<Particle>& particles, const SpawnFunction& spawn);

    const BundleData::Emitter& Description() const { return *emitter_; }
    const EmitterCore* Core() const { return core_.get(); }
    float Time() const { return time_; }
    const std::vector<std::shared_ptr<ParticleEffectBase>>& Children() const { return children_; }

private:
    const BundleData::Emitter* emitter_;
    std::shared_ptr<const IParticleSprite> sprite_;
    EffectLimits* limits_;
    ParticleRandom* random_;
    std::unique_ptr<EmitterCore> core_;
    float time_ = 0;
    float nextEmission_ = 0;
    bool burst_ = false;  // a burst emitter has burst (once, even when its first updates have dt 0)
    std::vector<std::shared_ptr<ParticleEffectBase>> children_;
};

}  // namespace plotwave::particles
