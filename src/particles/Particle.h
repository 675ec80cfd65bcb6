#pragma once
// One sprite of a running effect. Its emitter makes it, lets the emission shape set `position` and `rotation`,
// calls Begin, then Update with the emission's catch-up time, and Update once per frame until `dead`; the renderer
// draws it from position, size, rotation, colour, age, sprite and BlendFactor().
//
// Begin draws, in this order (seeded runs depend on it): lifetime; with gravity bounce, friction and (with
// useMotion) speed, or without gravity (with useMotion) distance; alpha start and end; the start rotation (only with
// randomStartRotation and not align), spin, and the spin's direction (only with randomRotationDirection); the
// sizes (uniform: start, end; otherwise start x, start y, end x, end y).
//
// Update, per call: age += dt, and past the lifetime the particle dies and nothing else happens. Then motion (with
// gravity: velocity and a floor above 0; otherwise the eased offset), tint (clamped to [0, 1]), alpha, spin, size
// (alpha and size curves are not clamped), the halfway spawns once the age exceeds 0.5 s (seconds, whatever the
// lifetime), and the children follow. Speeds are per 1/60 s, scaled by dt / 0.0166666.
//
// Traps:
//   - Spawns of `spawn` (onStart, onHalfway, onBounce, onComplete) fire only with useSpawns; `childs` spawn with
//     useChilds alone.
//   - A lifetime of 0, or a fade-in or scale-in share of 1, gives curves a duration of 0: they then return their
//     end value (Easing.h), so nothing becomes NaN.
//   - A dead particle ignores further Update and Death calls.
//   - The settings are the bundle's: they must outlive the particle (the effect holds the bundle).

#include <memory>
#include <vector>

#include "particles/BundleData.h"
#include "particles/Easing.h"
#include "particles/IParticleSprite.h"
#include "particles/ParticleEffectBase.h"
#include "particles/ParticleRandom.h"
#include "platform/core/Math.h"
#include "platform/render/RenderMath.h"

namespace plotwave::particles {

class Particle {
public:
    // Takes the emitter's particleSettings, gravity, useGravity and floor (floorY with useFloor, else -1).
    Particle(const BundleData::Emitter& emitter, std::shared_ptr<const IParticleSprite> sprite,
             ParticleRandom& random = ParticleRandom::Shared());

    // Draws the particle's parameters; called once, right after the emission shape placed it.
    void Begin(const SpawnFunction& spawn);
    // Advances by dt seconds.
    void Update(float dt, const SpawnFunction& spawn);
    // Starts the effect a record names at the particle's position (adding the particle's rotation to the effect's
    // when the record adopts rotation); null when the record names nothing.
    std::shared_ptr<ParticleEffectBase> Spawn(const SpawnFunction& spawn, const BundleData::Spawn& record);
    // Spawn for each record in order, only with useSpawns.
    void SpawnEvent(const SpawnFunction& spawn, const std::vector<BundleData::Spawn>& records);
    // The onComplete spawns, then dead; the children are set done so the effect drops them.
    void Death(const SpawnFunction& spawn);

    // 1 for blendMode 0 (normal blending), otherwise 0.
    float BlendFactor() const { return settings_->blendMode == 0 ? 1.0f : 0.0f; }
    const IParticleSprite* Sprite() const { return sprite_.get(); }
    const BundleData::Settings& Settings() const { return *settings_; }
    float Lifetime() const { return lifetime_; }
    // With gravity the velocity per 1/60 s; without, the offset travelled over the lifetime.
    platform::Vector2 Velocity() const { return velocity_; }
    float Spin() const { return spin_; }
    const std::vector<std::shared_ptr<ParticleEffectBase>>& Children() const { return children_; }

    platform::Vector2 position;            // in the effect's local space; set by the emission shape before Begin
    platform::Vector2 size;                // width and height factors of the sprite's quad
    float rotation = 0;                    // radians; set by the emission shape before Begin
    platform::Color colour;                // tint and opacity
    bool dead = false;                     // the effect drops the particle at the end of the frame
    float age = 0;                         // seconds since Begin

private:
    const BundleData::Settings* settings_;
    std::shared_ptr<const IParticleSprite> sprite_;
    ParticleRandom* random_;

    float lifetime_ = 0;
    platform::Vector2 velocity_;  // with gravity: per 1/60 s; without: the offset over the lifetime
    platform::Vector2 startPosition_;
    EasingFunction distanceCurve_ = &Easing::Linear;

    platform::Color tintStart_;
    platform::Color tintEnd_;
    EasingFunction tintCurve_ = &Easing::Linear;

    float alphaStart_ = 0;
    float alphaChange_ = 0;
    EasingFunction alphaCurve_ = &Easing::Linear;  // linear also when alphaEase is empty
    float fadeInDuration_ = 0;
    float fadeInRest_ = 0;
    EasingFunction fadeInCurve_ = &Easing::Linear;

    float spin_ = 0;

    platform::Vector2 scaleStart_;
    platform::Vector2 scaleChange_;
    EasingFunction xCurve_ = &Easing::Linear;
    EasingFunction yCurve_ = &Easing::Linear;
    float scaleInDuration_ = 0;
    EasingFunction scaleInCurve_ = &Easing::Linear;

    float gravity_ = 0;
    bool usesGravity_ = false;
    float floor_ = -1;
    float bounce_ = 0;
    float keep_ = 0;  // 1 - friction: the share of horizontal speed kept at a bounce

    bool halfwayPending_ = false;
    std::vector<std::shared_ptr<ParticleEffectBase>> children_;
};

}  // namespace plotwave::particles
