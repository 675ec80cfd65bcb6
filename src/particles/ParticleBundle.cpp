/*
 * Moves the loaded description and atlas into shared read-only records and starts effects from
 * them by emitter name.
 */
#include "particles/ParticleBundle.h"

namespace plotwave::particles {

ParticleBundle::ParticleBundle(BundleData bundle, AtlasData atlas, std::shared_ptr<platform::Texture> texture)
    : bundle_(std::make_shared<const BundleData>(std::move(bundle))),
      atlas_(std::make_shared<const AtlasData>(std::move(atlas))),
      texture_(std::move(texture)) {}

std::unique_ptr<ParticleEffect> ParticleBundle::Spawn(std::string_view emitterName, platform::SceneObject& parent,
                                                      ParticleRandom& random) const {
    const BundleData::Emitter* emitter = bundle_->FindEmitter(emitterName);
    if (!emitter) return nullptr;
    // Only the id goes on, and the effect looks the emitter up again by it, so the named emitter
    // is the one started only if no earlier one shares its id.
    return std::make_unique<ParticleEffect>(emitter->id, bundle_, atlas_, texture_, parent, random);
}

}  // namespace plotwave::particles
