#pragma once
// A sequence driver: fires its entries one after another, each at the sequence's delay plus the entry's own delay
// (both counted from the sequence's start). At most one entry fires per update, so entries that are due together
// fire in successive updates. An entry of componentType 2 starts the emitter whose id its componentId spells in
// decimal; any other entry (or an id that is not a number, or names nothing) fires nothing but takes its turn.
// After the last entry the sequence is done.

#include <vector>

#include "particles/BundleData.h"
#include "particles/ParticleEffectBase.h"
#include "particles/ParticleRandom.h"

namespace plotwave::particles {

class ParticleSequence final : public ParticleEffectBase {
public:
    // The description must outlive the sequence.
    explicit ParticleSequence(const BundleData::Sequence& sequence, ParticleRandom& random = ParticleRandom::Shared());

    void Begin(const SpawnFunction& spawn) override;
    void Update(float dt, std::vector<Particle>& particles, const SpawnFunction& spawn) override;

    int32_t Index() const { return index_; }
    float NextTime() const { return nextTime_; }

private:
    void Advance();

    const BundleData::Sequence* sequence_;
    ParticleRandom* random_;
    float time_ = 0;
    float nextTime_ = 0;
    int32_t index_ = -1;
};

}  // namespace plotwave::particles
