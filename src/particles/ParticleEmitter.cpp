/*
 * Turns an emitter's timing into particles. Update moves the emitter's clock and calls Emit for a
 * burst and for each interval that has passed; Emit draws a count, lets the core prepare for it,
 * then has the core place the particles one by one before they are begun, advanced and appended.
 * The cores read the emitter's current position and rotation, so whatever moves the emitter has to
 * do so before its Update. Children are started once in Begin and moved at the end of each Update
 * that does not finish the emitter.
 */
#include "particles/ParticleEmitter.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/Log.h"

namespace plotwave::particles {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

void EffectLimits::Report(bool& flag, std::string_view what) {
    if (flag) return;
    flag = true;
    platform::Log::Warning("Particles: effect '" + std::string(name) + "' reached its limit of " + std::string(what) +
                           "; further spawns are dropped");
}

// ---- emission shapes ------------------------------------------------------------------------------

void BoxEmitterCore::Emit(const ParticleEmitter& emitter, Particle& particle) {
    // Halving a draw from -width to width centres the box on the emitter: a width of 10 gives
    // offsets from -5 to 5. The offset is then turned by the emitter's rotation.
    const float w = random_.Range(-params.width, params.width) * 0.5f;
    const float h = random_.Range(-params.height, params.height) * 0.5f;
    const float theta = emitter.rotation;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    particle.position = {emitter.position.x + w * c - h * s, emitter.position.y + w * s + h * c};
    // The offset's own angle is taken before turning, so theta is added to make the particle point
    // away from the centre.
    particle.rotation = params.radial ? theta + std::atan2(h, w) : theta;
}

void CircleEmitterCore::Emit(const ParticleEmitter& emitter, Particle& particle) {
    // A sector is centred on the emitter's rotation: an angle of 1 gives offsets from -0.5 to 0.5
    // radians.
    const float r = std::fabs(params.angle) < 0.001f ? random_.Range(-kPi, kPi)
                                                     : random_.Range(-params.angle, params.angle) * 0.5f;
    const float phi = emitter.rotation + r;
    particle.position = emitter.position;
    if (params.radius > 0.001f) {
        // The distance is drawn evenly along the radius, not over the area, so particles lie
        // denser near the centre.
        const float d = random_.Range(0.0f, params.radius);
        particle.position = {particle.position.x + d * std::cos(phi), particle.position.y + d * std::sin(phi)};
    }
    particle.rotation = params.radial ? phi : emitter.rotation;
}

void RingEmitterCore::Prepare(int32_t count) {
    const auto n = static_cast<float>(count);
    // A full ring divides by n because its end meets its start: 4 particles over 2 pi lie pi / 2
    // apart. A partial arc divides by n - 1 to reach both ends: 3 particles over pi / 2 sit at -pi
    // / 4, 0 and pi / 4.
    if (2 * kPi - params.angle < 0.1f) {
        nextOffset_ = params.angle;
        step_ = params.angle / n;
    } else {
        // One particle of a partial arc: only the first offset is used, so a step of angle / 0 never matters.
        nextOffset_ = -params.angle / 2;
        step_ = count > 1 ? params.angle / (n - 1) : 0.0f;
    }
}

void RingEmitterCore::Emit(const ParticleEmitter& emitter, Particle& particle) {
    float offset;
    if (params.uniform) {
        // Relies on Prepare having reset the offset for this emission; without that the points
        // would carry on from the previous one.
        offset = nextOffset_;
        nextOffset_ += step_;
    } else {
        offset = random_.Range(-params.angle, params.angle) * 0.5f;
    }
    const float phi = emitter.rotation + offset;
    particle.position = {emitter.position.x + params.radius * std::cos(phi),
                         emitter.position.y + params.radius * std::sin(phi)};
    particle.rotation = params.radial ? phi : emitter.rotation;
}

// ---- the emitter ----------------------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(const BundleData::Emitter& emitter, std::shared_ptr<const IParticleSprite> sprite,
                                 EffectLimits& limits, ParticleRandom& random)
    : emitter_(&emitter), sprite_(std::move(sprite)), limits_(&limits), random_(&random) {
    rotation = emitter.rotation;
    const BundleData::Core& core = emitter.core;
    // An unmatched type leaves core_ null, which Emit checks for.
    if (core.type == "box") {
        core_ = std::make_unique<BoxEmitterCore>(core.params, random);
    } else if (core.type == "circle") {
        core_ = std::make_unique<CircleEmitterCore>(core.params, random);
    } else if (core.type == "ring") {
        core_ = std::make_unique<RingEmitterCore>(core.params, random);
    }
}

void ParticleEmitter::Begin(const SpawnFunction& spawn) {
    for (const BundleData::Spawn& record : emitter_->childs) {
        std::shared_ptr<ParticleEffectBase> child = spawn(record);
        if (!child) continue;
        child->position = position;
        if (record.adoptRotation) child->rotation += rotation;
        children_.push_back(std::move(child));
    }
}

void ParticleEmitter::Update(float dt, std::vector<Particle>& particles, const SpawnFunction& spawn) {
    time_ += dt;
    if (!emitter_->infinite) {
        // Tested before the duration check below, which would otherwise end a zero-length emitter
        // on its first positive dt without emitting anything.
        if (emitter_->duration < 0.001f && !done && !burst_) {
            burst_ = true;
            Emit(0, particles, spawn);
        }
        if (time_ > emitter_->duration) {
            done = true;
            return;
        }
    }
    // autoRotation counts radians per sixtieth of a second: 0.01 over a dt of 0.5 turns the
    // emitter by 0.3.
    rotation += dt * 60 * emitter_->autoRotation;

    int emissions = 0;
    // The first emission is due at time 0. With a dt of 0.05 and a fixed interval of 0.02, the
    // first update emits three times, with catch-up times 0.05, 0.03 and 0.01, and leaves the next
    // emission due at 0.06.
    for (; time_ > nextEmission_ && emissions < kMaxEmissionsPerUpdate; ++emissions) {
        Emit(time_ - nextEmission_, particles, spawn);
        const float interval = random_->Range(emitter_->spawnFrequencyMin, emitter_->spawnFrequencyMax);
        // Also false for a NaN interval, which then counts as the shortest one.
        nextEmission_ += interval >= kMinInterval ? interval : kMinInterval;
    }
    // Past the cap the missed emissions are dropped rather than owed to the following frames.
    if (emissions == kMaxEmissionsPerUpdate && time_ > nextEmission_) nextEmission_ = time_;

    for (const auto& child : children_) {
        child->position = position;
        if (child->adoptRotation) child->rotation = child->startRotation + rotation;
    }
}

void ParticleEmitter::Emit(float catchUp, std::vector<Particle>& particles, const SpawnFunction& spawn) {
    if (!sprite_ || !core_) return;
    const int32_t n = random_->Range(emitter_->spawnCountMin, emitter_->spawnCountMax);
    core_->Prepare(n);
    for (int32_t k = 0; k < n; ++k) {
        // Checked per particle, since one emission can cross the cap halfway; those already
        // appended stay.
        if (particles.size() >= EffectLimits::kMaxParticles) {
            limits_->Report(limits_->particlesCapped, "65536 particles");
            return;
        }
        Particle particle(*emitter_, sprite_, *random_);
        core_->Emit(*this, particle);
        particle.Begin(spawn);
        particle.Update(catchUp, spawn);
        particles.push_back(std::move(particle));
    }
}

}  // namespace plotwave::particles
