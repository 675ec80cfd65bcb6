#pragma once
// The uniform draws of the particle engine. Effects, emitters and particles take one by reference so tests can
// script or seed the draws; the app uses Shared(), the engine's one generator, which it leaves unseeded.

#include <cstdint>

#include "platform/core/Random.h"

namespace plotwave::particles {

class ParticleRandom {
public:
    virtual ~ParticleRandom() = default;

    // Uniform float between a and b, both ends included, in either order (Range(2, 1) lies in [1, 2]).
    virtual float Range(float a, float b) = 0;
    // Uniform integer from min up to but not including maxExclusive; min when maxExclusive <= min.
    virtual int32_t Range(int32_t min, int32_t maxExclusive) = 0;

    // Draws from platform::Random::Shared().
    static ParticleRandom& Shared();
};

// Draws from a generator of its own, for runs that must repeat exactly.
class SeededParticleRandom final : public ParticleRandom {
public:
    explicit SeededParticleRandom(uint64_t seed) : random_(seed) {}
    float Range(float a, float b) override;
    int32_t Range(int32_t min, int32_t maxExclusive) override;

private:
    platform::Random random_;
};

}  // namespace plotwave::particles
