/*
 * Routes the engine's draws to a platform generator, either the shared one or a seeded one.
 */
#include "particles/ParticleRandom.h"

namespace plotwave::particles {

namespace {

// Swaps reversed bounds, so the generator gets the smaller one first: (2, 1) is drawn as (1, 2).
float Between(platform::Random& random, float a, float b) { return b < a ? random.Range(b, a) : random.Range(a, b); }

class SharedParticleRandom final : public ParticleRandom {
public:
    float Range(float a, float b) override { return Between(platform::Random::Shared(), a, b); }
    int32_t Range(int32_t min, int32_t maxExclusive) override {
        return platform::Random::Shared().Range(min, maxExclusive);
    }
};

}  // namespace

ParticleRandom& ParticleRandom::Shared() {
    // Made on the first call and kept for the program's life, so references to it stay valid.
    static SharedParticleRandom shared;
    return shared;
}

float SeededParticleRandom::Range(float a, float b) { return Between(random_, a, b); }

int32_t SeededParticleRandom::Range(int32_t min, int32_t maxExclusive) { return random_.Range(min, maxExclusive); }

}  // namespace plotwave::particles
