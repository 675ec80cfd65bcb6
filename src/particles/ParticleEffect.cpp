/*
 * Runs an effect by letting its drivers add particles, advancing those particles and handing them
 * to the renderer. Every spawn made by drivers or particles comes back through spawn_ into Spawn,
 * which applies the bounds, builds the driver and has it appended to effects_. The scene object
 * and renderer are fetched through references that may come back null, so each use checks them
 * first.
 */
#include "particles/ParticleEffect.h"

#include <algorithm>
#include <string_view>

#include "particles/ParticleSprites.h"
#include "platform/core/World.h"

namespace plotwave::particles {

namespace {

// The emitter's sprite from the atlas by its particle settings; null when the frames are missing.
std::shared_ptr<const IParticleSprite> SpriteOf(const BundleData::Settings& settings, const AtlasData& atlas,
                                                ParticleRandom& random) {
    const BundleData::ComponentParams& params = settings.componentParams;
    if (settings.componentType == 1) {
        // The closing underscore keeps similar ids apart: "mc_spark_" does not match
        // "mc_spark2_1". As names sort as text, "10" comes before "2" unless the numbers are
        // padded to equal length.
        const std::string prefix = "mc_" + settings.componentID + "_";
        std::vector<const AtlasData::Frame*> frames;
        // The map is in ascending name order, the order of the animation.
        for (auto it = atlas.frames.lower_bound(prefix); it != atlas.frames.end() && it->first.starts_with(prefix); ++it) {
            frames.push_back(&it->second);
        }
        if (frames.empty()) return nullptr;
        return std::make_shared<AnimatedParticleSprite>(frames, params.anchorX, params.anchorY,
                                                        random.Range(params.animationSpeedMin, params.animationSpeedMax),
                                                        params.loop);
    }
    if (settings.componentType == 0) {
        const AtlasData::Frame* frame = atlas.FindFrame(settings.componentID);
        if (!frame) return nullptr;
        return std::make_shared<ParticleSpriteFrame>(*frame, params.anchorX, params.anchorY);
    }
    return nullptr;
}

}  // namespace

ParticleEffect::ParticleEffect(int32_t emitterId, std::shared_ptr<const BundleData> bundle,
                               std::shared_ptr<const AtlasData> atlas, std::shared_ptr<platform::Texture> texture,
                               platform::SceneObject& parent, ParticleRandom& random)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), texture_(std::move(texture)), random_(&random) {
    limits_.name = name_;
    platform::SceneObject* object = parent.GetWorld().CreateObject("particles", &parent);
    object->SetLayer(parent.Layer());
    object_ = object;
    ShaderUniformRendrer* renderer = object->AddComponent<ShaderUniformRendrer>();
    renderer->Initialize(texture_);
    renderer_ = renderer;
    // Must be set before the first Spawn below, because the drivers' Begin receives it. It
    // captures this, so the effect has to stay at one address.
    spawn_ = [this](const BundleData::Spawn& record) { return Spawn(record); };
    BundleData::Spawn first;
    first.type = 0;
    first.id = emitterId;
    first.scale = 1;
    // An unknown id leaves the effect without drivers but otherwise usable.
    Spawn(first);
}

ParticleEffect::~ParticleEffect() = default;

// Can be re-entered while a driver's Begin runs, and spawnDepth_ counts the calls in progress.
// These count against the driver limit too: with 4090 drivers listed and 6 spawns open, 4096 is
// reached and the next one is refused.
std::shared_ptr<ParticleEffectBase> ParticleEffect::Spawn(const BundleData::Spawn& record) {
    if (record.type != 0 && record.type != 1) return nullptr;
    if (spawnDepth_ >= EffectLimits::kMaxSpawnDepth) {
        limits_.Report(limits_.driversCapped, "16 nested spawns");
        return nullptr;
    }
    // Each spawn still nesting appends its driver when it returns.
    if (effects_.size() + static_cast<size_t>(spawnDepth_) >= EffectLimits::kMaxDrivers) {
        limits_.Report(limits_.driversCapped, "4096 drivers");
        return nullptr;
    }
    ++spawnDepth_;
    std::shared_ptr<ParticleEffectBase> driver;
    if (record.type == 1) {
        driver = SpawnSequence(record.id);
    } else {
        driver = SpawnEmitter(record.id);
    }
    --spawnDepth_;
    if (driver) {
        driver->adoptRotation = record.adoptRotation;
        // Recorded before Particle::Spawn adds the particle's rotation, so it holds the driver's
        // own.
        driver->startRotation = driver->rotation;
    }
    return driver;
}

// The bounds are checked in Spawn alone, so a direct call goes around them. A missing sprite does
// not stop the emitter from being made.
std::shared_ptr<ParticleEmitter> ParticleEffect::SpawnEmitter(int32_t id) {
    const BundleData::Emitter* description = bundle_->FindEmitter(id);
    if (!description) return nullptr;
    auto emitter = std::make_shared<ParticleEmitter>(*description, SpriteOf(description->particleSettings, *atlas_, *random_),
                                                     limits_, *random_);
    emitter->Begin(spawn_);
    // Appended after Begin, so drivers started inside Begin stand earlier in the list. Ownership
    // is shared because a particle may still hold and write to a child that has left this list.
    effects_.push_back(emitter);
    return emitter;
}

std::shared_ptr<ParticleSequence> ParticleEffect::SpawnSequence(int32_t id) {
    const BundleData::Sequence* description = bundle_->FindSequence(id);
    if (!description) return nullptr;
    auto sequence = std::make_shared<ParticleSequence>(*description, *random_);
    sequence->Begin(spawn_);
    effects_.push_back(sequence);
    return sequence;
}

void ParticleEffect::Update(float dt) {
    if (!playing || released_) return;
    for (size_t i = 0; i < effects_.size(); ++i) {
        ParticleEffectBase* driver = effects_[i].get();  // the list may grow (and move) during the call
        driver->Update(dt, particles_, spawn_);
    }
    // Spawning appends to effects_ and not to particles_, so this loop's iterators stay valid.
    // Particles added by the drivers just above are advanced by this dt as well.
    for (Particle& particle : particles_) particle.Update(dt, spawn_);
    // Removal waits until both passes are over, so the raw driver pointer above stays valid during
    // its call.
    std::erase_if(effects_, [](const std::shared_ptr<ParticleEffectBase>& d) { return d->done; });
    std::erase_if(particles_, [](const Particle& p) { return p.dead; });
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->UpdateParticles(particles_);
}

// The coordinates are kept even when the object is gone, so X() still answers.
void ParticleEffect::Place() {
    if (platform::SceneObject* object = object_.Get()) object->GetTransform().SetLocalPosition(localPosition_);
}

void ParticleEffect::SetX(float x) {
    localPosition_.x = x;
    Place();
}

void ParticleEffect::SetY(float y) {
    localPosition_.y = y;
    Place();
}

void ParticleEffect::SetZ(float z) {
    localPosition_.z = z;
    Place();
}

void ParticleEffect::SetScale(float s) {
    if (platform::SceneObject* object = object_.Get()) object->GetTransform().SetLocalScale({s, s, 1});
}

void ParticleEffect::SetRotation(float radians) {
    rotation_ = radians;
    if (platform::SceneObject* object = object_.Get()) {
        // The transform takes degrees: a quarter turn of pi / 2 becomes 90, while rotation_ stays
        // in radians.
        object->GetTransform().SetLocalEulerAngles({0, 0, radians * platform::kRadToDeg});
    }
}

void ParticleEffect::SetName(std::string name) {
    // Has to precede the move below, which empties the argument. limits_ keeps its own copy of the
    // name.
    if (platform::SceneObject* object = object_.Get()) object->SetName(name);
    name_ = std::move(name);
    limits_.name = name_;
}

std::string ParticleEffect::Name() const {
    // The object's current name wins, as it can be renamed without this class; name_ answers once
    // the object is gone.
    if (platform::SceneObject* object = object_.Get()) return object->Name();
    return name_;
}

void ParticleEffect::SetColor(platform::Color colour, float saturation) {
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->SetColor(colour, saturation);
}

void ParticleEffect::Release() {
    if (released_) return;
    // Set first, so a repeated call does nothing and Update stops. The renderer is released while
    // its object still exists.
    released_ = true;
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->Release();
    if (platform::SceneObject* object = object_.Get()) object->Destroy();
}

}  // namespace plotwave::particles
