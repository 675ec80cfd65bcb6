/*
 * Loads particle bundles in a chain of asynchronous reads and turns a loaded bundle into effects
 * on scene layers. The loader goes from bundle text to atlas text to atlas image, and every
 * outcome it reaches passes through Finish, which stores the result and reports completion. The
 * handler requests a bundle under a pair of paths and later looks it up under the same pair to
 * spawn one emitter's effect. The runtime node owns that effect and passes depth, visibility,
 * tint, time and release on to it.
 */
#include "scene2d/nodes/ParticlesNode.h"

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "resources/ResourceProvider.h"
#include "resources/TextureLoader.h"

namespace plotwave::scene2d {

// ---- the loader -----------------------------------------------------------------------------------

void ParticleBundleLoader::Load(const std::vector<std::string>& keys, std::function<void()> onComplete) {
    // Stored before the key check so that the early failure can report completion too.
    onComplete_ = std::move(onComplete);
    unloaded_ = false;
    if (keys.size() < 2 || keys[0].empty() || keys[1].empty()) {
        Finish(nullptr);
        return;
    }
    bundlePath_ = keys[0];
    atlasPath_ = keys[1];
    // The callback holds only a weak reference, so a pending read does not keep the loader alive;
    // if the loader is gone, the result is dropped and no completion is reported. weak_from_this
    // needs the loader to be owned by a shared_ptr, otherwise lock always yields null.
    resources::ResourceProvider::LoadText(bundlePath_, [weak = weak_from_this()](std::optional<std::string> text) {
        if (auto self = std::static_pointer_cast<ParticleBundleLoader>(weak.lock())) self->ReadBundle(text);
    });
}

void ParticleBundleLoader::ReadBundle(const std::optional<std::string>& text) {
    if (!text) return Finish(nullptr);
    platform::JsonRead<particles::BundleData> read = particles::ReadBundleData(*text, bundlePath_);
    if (!read.ok) return Finish(nullptr);
    // Parked in a member because the bundle can only be built once the atlas and its texture have
    // arrived too.
    bundle_ = std::move(read.value);
    resources::ResourceProvider::LoadText(atlasPath_, [weak = weak_from_this()](std::optional<std::string> atlas) {
        if (auto self = std::static_pointer_cast<ParticleBundleLoader>(weak.lock())) self->ReadAtlas(atlas);
    });
}

void ParticleBundleLoader::ReadAtlas(const std::optional<std::string>& text) {
    if (!text) return Finish(nullptr);
    platform::JsonRead<particles::AtlasData> read = particles::ReadAtlasData(*text, atlasPath_);
    if (!read.ok) return Finish(nullptr);
    atlas_ = std::move(read.value);
    // Worked out while atlas_ is still whole; the texture callback moves it into the bundle.
    const std::string imagePath = particles::AtlasImagePath(atlas_, atlasPath_);
    if (imagePath.empty()) return Finish(nullptr);
    resources::TextureLoader::Load(imagePath, [weak = weak_from_this()](resources::TextureRef texture) {
        auto self = std::static_pointer_cast<ParticleBundleLoader>(weak.lock());
        if (!self) return;
        if (!texture) return self->Finish(nullptr);
        self->Finish(std::make_shared<particles::ParticleBundle>(std::move(self->bundle_), std::move(self->atlas_),
                                                                 std::move(texture)));
    });
}

void ParticleBundleLoader::Finish(std::shared_ptr<particles::ParticleBundle> bundle) {
    // Unload does not cancel reads under way, so a bundle may arrive after it. That bundle is
    // released here instead of being stored, and completion is still reported.
    if (unloaded_ && bundle) {
        bundle->Release();
        bundle.reset();
    }
    value = std::move(bundle);
    if (auto done = std::move(onComplete_)) {
        // A moved-from std::function has an unspecified state, so it is cleared explicitly.
        // Running the local copy last means completion is reported once per Load, with value
        // already set, and the callback may set a new onComplete_ without it being overwritten
        // here.
        onComplete_ = nullptr;
        done();
    }
}

void ParticleBundleLoader::Unload() {
    // Set even when nothing is loaded yet, so that Finish can recognise a late bundle. A repeated
    // call finds value empty and releases nothing twice.
    unloaded_ = true;
    if (value) value->Release();
    value.reset();
}

// ---- the handler ----------------------------------------------------------------------------------

std::optional<NodeList> ParticlesNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void ParticlesNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* particles = dynamic_cast<const Description*>(&description);
    if (!particles || IdText(particles->path).empty()) return;
    // Create must look the bundle up with this same path and atlas path. An empty atlas path is
    // still requested; the loader then finishes without a bundle and Create returns nothing.
    requests.Add<ParticleBundleLoader>(IdText(particles->path), {std::string(IdText(particles->atlasPath))});
}

NodeInstance* ParticlesNode::Create(resources::IResourceSource& resources,
                                    const std::shared_ptr<NodeDescription>& description,
                                    TransformNodeInstance& parent) {
    auto* particles = dynamic_cast<const Description*>(description.get());
    if (!particles) return nullptr;
    const std::string layerName(IdText(particles->layer));
    platform::SceneObject* layer = parent.GetLayer(layerName);
    if (!layer) return nullptr;
    // The local variable particles does not hide the namespace here, since name lookup before ::
    // ignores variables.
    auto bundle = resources.Get<std::shared_ptr<particles::ParticleBundle>>(
        IdText(particles->path), {std::string(IdText(particles->atlasPath))});
    if (!bundle) return nullptr;
    // Spawning comes after the layer and bundle checks, so their early returns leave no effect to
    // clean up.
    std::unique_ptr<particles::ParticleEffect> effect = bundle->Spawn(IdText(particles->emitter), *layer);
    if (!effect) return nullptr;
    effect->SetName(std::string(IdText(particles->id)));
    effect->SetX(particles->x);
    effect->SetY(particles->y);
    effect->SetScale(particles->scale);
    effect->SetRotation(particles->rotation);
    return parent.NewChild<ParticlesNodeInstance>(particles->id, std::move(effect), layerName);
}

// ---- the runtime node -----------------------------------------------------------------------------

ParticlesNodeInstance::ParticlesNodeInstance(const storage::Text& id, TransformNodeInstance*,
                                             std::unique_ptr<particles::ParticleEffect> effect, std::string layer)
    : NodeInstance(id), effect_(std::move(effect)), layer_(std::move(layer)) {}

// The methods from here on use effect_ without a null check; Create only builds the node with a
// spawned effect.
void ParticlesNodeInstance::SetDepth(float z) { effect_->SetZ(z); }

void ParticlesNodeInstance::SetVisible(bool visible) { effect_->playing = visible; }

void ParticlesNodeInstance::SetColor(std::string_view layer, Color color, float saturation) {
    if (layer == layer_) effect_->SetColor(color, saturation);
}

// Forwarded while hidden as well, so pausing rests on the effect's playing flag and not on this
// node.
void ParticlesNodeInstance::Update(float dt) { effect_->Update(dt); }

// The effect object itself stays owned until the node is deleted; only what it holds is released
// here.
void ParticlesNodeInstance::Destroy() { effect_->Release(); }

}  // namespace plotwave::scene2d
