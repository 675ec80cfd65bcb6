/*
 * Plays a list of entries against one clock. Begin and each fired entry call Advance, which sets
 * the next due time or ends the sequence; Update waits for that time and spawns.
 */
#include "particles/ParticleSequence.h"

#include <charconv>

namespace plotwave::particles {

ParticleSequence::ParticleSequence(const BundleData::Sequence& sequence, ParticleRandom& random)
    : sequence_(&sequence), random_(&random) {}

void ParticleSequence::Begin(const SpawnFunction&) {
    index_ = -1;
    Advance();
}

void ParticleSequence::Advance() {
    ++index_;
    if (static_cast<size_t>(index_) < sequence_->effects.size()) {
        // Not added to the previous time: with a sequence delay of 1 and entry delays 0.5 and 0.2,
        // the second is due at 1.2, already past when the first fires at 1.5.
        nextTime_ = sequence_->delay + sequence_->effects[static_cast<size_t>(index_)].delay;
    } else {
        done = true;
    }
}

void ParticleSequence::Update(float dt, std::vector<Particle>&, const SpawnFunction& spawn) {
    if (done) return;
    time_ += dt;
    if (time_ < nextTime_) return;
    const BundleData::EffectSettings& entry = sequence_->effects[static_cast<size_t>(index_)];
    int32_t id = 0;
    const char* first = entry.componentId.data();
    const char* last = first + entry.componentId.size();
    const auto [end, error] = std::from_chars(first, last, id);
    // Requiring end == last rejects ids with trailing text, such as "12a".
    if (entry.componentType == 2 && error == std::errc() && end == last && first != last) {
        BundleData::Spawn record;
        record.type = 0;
        record.id = id;
        record.scale = random_->Range(entry.scaleMin, entry.scaleMax);
        if (std::shared_ptr<ParticleEffectBase> effect = spawn(record)) {
            effect->position = position;
            effect->rotation = rotation + random_->Range(entry.rotationMin, entry.rotationMax);
        }
    }
    Advance();
}

}  // namespace plotwave::particles
