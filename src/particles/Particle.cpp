/*
 * Draws a particle's random parameters once at birth and then plays them out by age. Begin fixes
 * lifetime, start values, changes and curves, and Update evaluates those curves at the current
 * age, so colour, opacity, size and motion without gravity do not depend on the frame rate. Motion
 * under gravity and spin are instead summed step by step. Spawned effects come from the caller's
 * SpawnFunction: event spawns are placed once and let go, while children are kept, moved with the
 * particle and ended by its death.
 */
#include "particles/Particle.h"

#include <algorithm>
#include <cmath>

namespace plotwave::particles {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFrameTime = 0.0166666f;  // a sixtieth of a second, as the bundles' speeds count it
constexpr float kHalfwayAge = 0.5f;

// Reads the value as 0xRRGGBB, ignoring higher bits, with opacity fixed at 1: 0xFF8000 gives red
// 1, green 128 / 255 = 0.502 and blue 0.
platform::Color TintColour(uint32_t value) {
    return {static_cast<float>((value >> 16) & 255u) / 255.0f, static_cast<float>((value >> 8) & 255u) / 255.0f,
            static_cast<float>(value & 255u) / 255.0f, 1.0f};
}

EasingFunction CurveOr(const std::string& name, std::string_view whenEmpty) {
    return Easing::Get(name.empty() ? whenEmpty : std::string_view(name));
}

}  // namespace

// Update bounces only on a floor above 0, so -1 means no floor, and a floorY of 0 or less acts the
// same way.
Particle::Particle(const BundleData::Emitter& emitter, std::shared_ptr<const IParticleSprite> sprite,
                   ParticleRandom& random)
    : settings_(&emitter.particleSettings),
      sprite_(std::move(sprite)),
      random_(&random),
      gravity_(emitter.gravity),
      usesGravity_(emitter.useGravity),
      floor_(emitter.useFloor ? emitter.floorY : -1.0f) {}

void Particle::Begin(const SpawnFunction& spawn) {
    const BundleData::Settings& s = *settings_;
    ParticleRandom& draw = *random_;

    lifetime_ = draw.Range(s.durationMin, s.durationMax);
    startPosition_ = position;

    // Taken before the random start rotation below can replace the rotation, so the heading is the
    // one the emission shape gave.
    const platform::Vector2 direction(std::cos(rotation), std::sin(rotation));
    if (usesGravity_) {
        bounce_ = draw.Range(s.bounceFacMin, s.bounceFacMax);
        keep_ = 1.0f - draw.Range(s.frictionMin, s.frictionMax);
        if (s.useMotion) velocity_ = direction * draw.Range(s.moveSpeedMin, s.moveSpeedMax);
    } else if (s.useMotion) {
        float distance = draw.Range(s.distanceMin, s.distanceMax) * 0.8f;
        velocity_ = direction * distance * 0.8f;  // 0.8 twice: the travelled distance is 0.64 of the drawn one
        distanceCurve_ = Easing::Get(s.distanceEase);
    }

    if (s.useTint) {
        tintStart_ = TintColour(s.tintStart);
        tintEnd_ = TintColour(s.tintEnd);
        tintCurve_ = Easing::Get(s.tintEase);
        colour = tintStart_;
    } else {
        colour = platform::Color{};
    }

    if (s.useAlpha) {
        alphaStart_ = draw.Range(s.alphaStartMin, s.alphaStartMax);
        // The curves take a start and a change, not an end: a start of 0.2 and a drawn end of 1.0
        // store 0.8.
        alphaChange_ = draw.Range(s.alphaEndMin, s.alphaEndMax) - alphaStart_;
        alphaCurve_ = Easing::Get(s.alphaEase);  // the empty name is linear, as having no curve is
        if (s.fadeIn) {
            // The fade-in and the main alpha curve split the lifetime: 2 s with a share of 0.25
            // gives 0.5 s of fade-in and 1.5 s for the rest.
            fadeInDuration_ = lifetime_ * s.fadeInDurationFac;
            fadeInRest_ = lifetime_ * (1.0f - s.fadeInDurationFac);
            fadeInCurve_ = CurveOr(s.fadeInEase, "easeInSine");
        }
    }

    if (s.useRotation) {
        if (s.randomStartRotation && !s.align) rotation = draw.Range(-kPi, kPi);
        spin_ = draw.Range(s.rotationSpeedMin, s.rotationSpeedMax);
        if (s.randomRotationDirection && draw.Range(-1.0f, 1.0f) > 0.0f) spin_ = -spin_;
    }

    if (s.useScale) {
        if (s.uniformScale) {
            xCurve_ = yCurve_ = Easing::Get(s.scaleEase);
            // One draw serves both axes, so width and height factors stay equal; the other branch
            // draws each axis on its own.
            float start = draw.Range(s.scaleStartMin, s.scaleStartMax);
            float end = draw.Range(s.scaleEndMin, s.scaleEndMax);
            scaleStart_ = {start, start};
            scaleChange_ = {end - start, end - start};
        } else {
            xCurve_ = Easing::Get(s.scaleXEase);
            yCurve_ = Easing::Get(s.scaleYEase);
            scaleStart_.x = draw.Range(s.scaleXStartMin, s.scaleXStartMax);
            scaleStart_.y = draw.Range(s.scaleYStartMin, s.scaleYStartMax);
            scaleChange_.x = draw.Range(s.scaleXEndMin, s.scaleXEndMax) - scaleStart_.x;
            scaleChange_.y = draw.Range(s.scaleYEndMin, s.scaleYEndMax) - scaleStart_.y;
        }
        if (s.scaleIn) {
            scaleInDuration_ = lifetime_ * s.scaleInDurationFac;
            scaleInCurve_ = CurveOr(s.scaleInEase, "easeInSine");
            size = {0.0f, 0.0f};
        } else {
            size = scaleStart_;
        }
    } else {
        size = {1.0f, 1.0f};
    }

    if (s.useSpawns) {
        // Runs after rotation and size are settled, so an onStart effect that adopts rotation gets
        // the random start rotation too.
        SpawnEvent(spawn, s.spawn.onStart);
        halfwayPending_ = !s.spawn.onHalfway.empty();
    }

    if (s.useChilds) {
        children_.clear();
        children_.reserve(s.childs.size());
        for (const BundleData::Spawn& record : s.childs) {
            // Null results are left out, which lets Update and Death use the children without a
            // check.
            if (auto child = Spawn(spawn, record)) children_.push_back(std::move(child));
        }
    }
}

void Particle::Update(float dt, const SpawnFunction& spawn) {
    if (dead) return;
    const BundleData::Settings& s = *settings_;

    age += dt;
    // An age exactly equal to the lifetime still gets a full update. Past it the particle dies
    // before moving, so onComplete effects appear at its last drawn position.
    if (age > lifetime_) {
        Death(spawn);
        return;
    }
    const float k = dt / kFrameTime;

    if (usesGravity_) {
        // The position moves with the old velocity before gravity changes it. From rest with
        // gravity 0.5 and k = 1, the first call moves nothing and the second moves y by 0.5.
        position += velocity_ * k;
        velocity_.y += k * gravity_;
        if (s.align) rotation = std::atan2(velocity_.y, velocity_.x);
        // Falling means growing y. Putting y exactly on the floor keeps this strict test from
        // firing again until the particle passes it anew; a y speed of 10 with bounce 0.4 becomes
        // -4.
        if (floor_ > 0.0f && position.y > floor_) {
            position.y = floor_;
            velocity_.x *= keep_;
            velocity_.y *= -bounce_;
            SpawnEvent(spawn, s.spawn.onBounce);
            if (s.stopOnBounce) {
                Death(spawn);
                return;
            }
        }
    } else if (s.useMotion) {
        // Computed from the start each time, not accumulated, so a position written from outside
        // lasts only until the next call.
        position = startPosition_ + velocity_ * distanceCurve_(age, 0.0f, 1.0f, lifetime_);
    }

    if (s.useTint) {
        float t = std::clamp(tintCurve_(age, 0.0f, 1.0f, lifetime_), 0.0f, 1.0f);
        colour.r = tintStart_.r + (tintEnd_.r - tintStart_.r) * t;
        colour.g = tintStart_.g + (tintEnd_.g - tintStart_.g) * t;
        colour.b = tintStart_.b + (tintEnd_.b - tintStart_.b) * t;
        // Both tints have opacity 1, so this resets the alpha to 1, and the alpha step has to come
        // after it.
        colour.a = tintStart_.a + (tintEnd_.a - tintStart_.a) * t;
    }

    if (s.useAlpha) {
        if (s.fadeIn && age < fadeInDuration_) {
            colour.a = fadeInCurve_(age, 0.0f, alphaStart_, fadeInDuration_);
        } else if (s.fadeIn) {
            // The main curve starts where the fade-in ended, at alphaStart_, with its own clock:
            // with 0.5 s of fade-in in a 2 s lifetime, age 1.25 is 0.75 of 1.5 s, its midpoint.
            colour.a = alphaCurve_(age - fadeInDuration_, alphaStart_, alphaChange_, fadeInRest_);
        } else {
            colour.a = alphaCurve_(age, alphaStart_, alphaChange_, lifetime_);
        }
    }

    if (s.useRotation) rotation += k * spin_;

    if (s.useScale) {
        const bool growing = s.scaleIn && age < scaleInDuration_;
        // Without scale-in the duration stays 0, so the same formulas run over the whole lifetime.
        const float rest = lifetime_ - scaleInDuration_;
        size.x = growing ? scaleInCurve_(age, 0.0f, scaleStart_.x, scaleInDuration_)
                         : xCurve_(age - scaleInDuration_, scaleStart_.x, scaleChange_.x, rest);
        if (s.uniformScale) {
            size.y = size.x;
        } else {
            size.y = growing ? scaleInCurve_(age, 0.0f, scaleStart_.y, scaleInDuration_)
                             : yCurve_(age - scaleInDuration_, scaleStart_.y, scaleChange_.y, rest);
        }
    }

    // Follows the motion step, so the effects start at this frame's position. A lifetime of 0.5 s
    // or less never gets here with a greater age, and the flag limits it to one firing.
    if (halfwayPending_ && age > kHalfwayAge) {
        halfwayPending_ = false;
        SpawnEvent(spawn, s.spawn.onHalfway);
    }

    if (s.useChilds) {
        for (const auto& child : children_) {
            // Done last so the children receive the position and rotation of this frame. The
            // rotation is assigned here, whereas Spawn adds it.
            child->position = position;
            if (child->adoptRotation) child->rotation = rotation;
        }
    }
}

// An empty function counts as nothing spawned. The position replaces the driver's own, while an
// adopted rotation is added to it.
std::shared_ptr<ParticleEffectBase> Particle::Spawn(const SpawnFunction& spawn, const BundleData::Spawn& record) {
    std::shared_ptr<ParticleEffectBase> effect = spawn ? spawn(record) : nullptr;
    if (effect) {
        effect->position = position;
        if (record.adoptRotation) effect->rotation += rotation;
    }
    return effect;
}

void Particle::SpawnEvent(const SpawnFunction& spawn, const std::vector<BundleData::Spawn>& records) {
    if (!settings_->useSpawns) return;
    // The returned drivers are not kept, so unlike children they stay where they were started when
    // the particle moves on.
    for (const BundleData::Spawn& record : records) Spawn(spawn, record);
}

void Particle::Death(const SpawnFunction& spawn) {
    if (dead) return;
    SpawnEvent(spawn, settings_->spawn.onComplete);
    dead = true;
    if (settings_->useChilds) {
        // This only marks the children. Particles they have already emitted are in the effect's
        // own list and live out their time.
        for (const auto& child : children_) child->done = true;
    }
}

}  // namespace plotwave::particles
