/*
 * Reads a bundle and finds its emitters and sequences by scanning in file order, so duplicates
 * resolve to the earliest. The returned pointers point into the bundle's own vectors and last only
 * while those are alive and unchanged.
 */
#include "particles/BundleData.h"

namespace plotwave::particles {

const BundleData::Emitter* BundleData::FindEmitter(std::string_view emitterName) const {
    for (const Emitter& emitter : emitters) {
        if (emitter.name == emitterName) return &emitter;
    }
    return nullptr;
}

const BundleData::Emitter* BundleData::FindEmitter(int32_t emitterId) const {
    for (const Emitter& emitter : emitters) {
        if (emitter.id == emitterId) return &emitter;
    }
    return nullptr;
}

const BundleData::Sequence* BundleData::FindSequence(int32_t sequenceId) const {
    for (const Sequence& sequence : sequences) {
        if (sequence.id == sequenceId) return &sequence;
    }
    return nullptr;
}

platform::JsonRead<BundleData> ReadBundleData(std::string_view text, std::string_view file) {
    platform::JsonRead<BundleData> read = platform::ReadJsonRecord<BundleData>(text);
    // Mismatches are logged here but also stay in the returned value for the caller.
    platform::LogJsonMismatches("Particles: " + std::string(file), read.mismatches, read.mismatchCount);
    return read;
}

}  // namespace plotwave::particles
