#pragma once
// A loaded particle bundle: its description, its atlas and the atlas image. It spawns effects by emitter name;
// each effect shares the records and holds its own reference to the texture, so releasing the bundle (its loader
// unloaded) never takes the texture from an effect still shown.

#include <memory>
#include <string_view>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/ParticleEffect.h"
#include "platform/render/Texture.h"

namespace plotwave::particles {

class ParticleBundle {
public:
    ParticleBundle(BundleData bundle, AtlasData atlas, std::shared_ptr<platform::Texture> texture);

    // An effect of the first emitter named exactly `emitterName` (case-sensitive), under `parent`; null when no
    // emitter has that name.
    std::unique_ptr<ParticleEffect> Spawn(std::string_view emitterName, platform::SceneObject& parent,
                                          ParticleRandom& random = ParticleRandom::Shared()) const;
    // Drops the bundle's reference to the texture.
    void Release() { texture_.reset(); }

    const BundleData& Bundle() const { return *bundle_; }
    const AtlasData& Atlas() const { return *atlas_; }
    const std::shared_ptr<platform::Texture>& Texture() const { return texture_; }

private:
    std::shared_ptr<const BundleData> bundle_;
    std::shared_ptr<const AtlasData> atlas_;
    std::shared_ptr<platform::Texture> texture_;
};

}  // namespace plotwave::particles
