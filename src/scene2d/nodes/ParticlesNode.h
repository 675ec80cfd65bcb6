#pragma once
// ParticlesNode: one emitter of a particle bundle shown on a named scene layer. The bundle comes from a
// ParticleBundleLoader keyed by the bundle path and the atlas path, so every node and command of a state naming
// the same pair shares one bundle and one atlas texture, each with an effect of its own.
//
// The node's rotation is in radians (the story's "Particles" command gives degrees). A hidden node's effect is
// neither advanced nor drawn, and goes on from where it stopped when shown again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "particles/ParticleBundle.h"
#include "particles/ParticleEffect.h"
#include "resources/ResourceLoader.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

// Loads a ParticleBundle from keys {bundle path, atlas path}: the bundle text, then the atlas text, then the atlas
// image (beside the atlas file unless the atlas names a path), each read started from the previous one's
// completion. Any failure (a missing key, file, record, image name or texture) ends with no bundle and nothing
// logged beyond what the readers report; completion is reported either way.
class ParticleBundleLoader : public resources::TypedResourceLoader<std::shared_ptr<particles::ParticleBundle>> {
public:
    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    // Drops the bundle and with it the loader's hold on the texture; effects still shown keep theirs.
    void Unload() override;

private:
    void ReadBundle(const std::optional<std::string>& text);
    void ReadAtlas(const std::optional<std::string>& text);
    void Finish(std::shared_ptr<particles::ParticleBundle> bundle);

    std::string bundlePath_;
    std::string atlasPath_;
    particles::BundleData bundle_;  // read, waiting for the atlas and its image
    particles::AtlasData atlas_;
    std::function<void()> onComplete_;
    bool unloaded_ = false;
};

class ParticlesNode : public NodeHandler<ParticlesNode> {
public:
    struct Description : NodeDescription {
        storage::Text path;       // resource path of the bundle file
        storage::Text atlasPath;  // resource path of the atlas file
        storage::Text emitter;    // the emitter's name, exact
        storage::Text layer;      // the scene layer the effect draws in
        float x = 0;
        float y = 0;
        float scale = 1;     // uniform
        float rotation = 0;  // radians about z

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.ParticlesNode+Description",
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(atlasPath), PLOTWAVE_FIELD(emitter),
                        PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale),
                        PLOTWAVE_FIELD(rotation))
    };

    // Always nothing: a leaf kind.
    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // A ParticleBundleLoader for {path, atlasPath} when the path is not empty; nothing otherwise.
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // The effect of `emitter` on the parent's layer `layer`, named by the id and placed by x, y, scale and
    // rotation. Nothing for another type, a missing layer, no loaded bundle or an unknown emitter.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class ParticlesNodeInstance : public NodeInstance {
public:
    // Takes the effect; made through the parent's NewChild, which appends it to the parent's children.
    ParticlesNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                          std::unique_ptr<particles::ParticleEffect> effect, std::string layer);

    // The effect's z.
    void SetDepth(float z) override;
    // Plays or pauses the effect.
    void SetVisible(bool visible) override;
    // Tints the effect when `layer` is the node's own layer.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    void Update(float dt) override;
    // Releases the effect's renderer and object.
    void Destroy() override;

    particles::ParticleEffect& Effect() const { return *effect_; }
    const std::string& Layer() const { return layer_; }

private:
    std::unique_ptr<particles::ParticleEffect> effect_;
    std::string layer_;
};

}  // namespace plotwave::scene2d
