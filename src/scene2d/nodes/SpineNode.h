#pragma once
// SpineNode: a character or prop animated in the Spine skeleton format. The handler requests the skeleton (with its
// atlas) from the state's resource cache through SpineSkeletonLoader and builds a SpineNodeInstance holding a
// SkeletonAnimation object under the node's scene layer. The skeleton advances itself in the frame loop while its
// object is active; Update does nothing.
//
// Index: SpineNode (handler, Description) · SpineNodeInstance (posing, tracks, skin, colour, bounds)
//
// Ownership: the node owns its engine object; the materials and textures are shared with the loaded skeleton.
// Track entries are kept as handles: an entry replaced or cleared meanwhile reads as gone.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/skeleton/spine/SkeletonAnimation.h"
#include "scene2d/nodes/SpineSkeletonLoader.h"
#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

// Cached skeletons of each state's cache kept beyond the states that requested them.
inline constexpr int kSpineSkeletonCapacity = 3;

class SpineNode : public NodeHandler<SpineNode> {
public:
    struct Description : NodeDescription {
        storage::Text path;       // resource name of the skeleton JSON text
        storage::Text atlasPath;  // resource name of the atlas text; its page pictures lie in the same folder
        storage::Text layer;      // the scene layer the skeleton draws into
        storage::Text skin;       // set at creation; empty: the skeleton's default
        storage::Text animation;  // started looping at creation; empty: none

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.SpineNode+Description",
                        PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(atlasPath), PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(skin),
                        PLOTWAVE_FIELD(animation))
    };

    // The shader of the skeleton materials (from the app's engine setup).
    std::shared_ptr<platform::Shader> _shader;

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // Capacity 3, the shared shader, then the skeleton keyed by path and [atlasPath].
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing without the layer object or the loaded skeleton.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class SpineNodeInstance : public NodeInstance {
public:
    SpineNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                      platform::spine::SkeletonAnimation* skeleton,
                      std::vector<std::shared_ptr<platform::Material>> materials, SpineNode::Description description);

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For its own layer only: the materials take the colour's r, g, b (keeping their alpha) and "_Saturation";
    // "SATURATION" is turned on the first time the saturation differs from 1 and stays on.
    void SetColor(std::string_view layer, Color color, float saturation) override;
    // Empty name: clears every track. t < 0: plays the animation looping on track 0. t >= 0: holds the pose at
    // fraction t of it, reusing the posing entry while it is still track 0's current one.
    void Animate(std::string_view name, float t) override;
    // The renderer's world box while the object is active in the hierarchy.
    bool TryGetBounds(Bounds& bounds) override;
    // By box, not by pixel.
    bool HitTest(Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // Uses that skin (logged when the skeleton lacks it), then ForceApply.
    void SetSkin(std::string_view name);
    // Slots to the setup pose, the tracks applied, a 1 ms step and the mesh rebuilt: a change shows this frame.
    void ForceApply();
    // Plays `name` on `track`; an animation already looping there keeps its time when `loop` is asked again.
    // `weight` has no effect. The posing entry of Animate is not changed.
    void PlayTrack(std::string_view name, int track, float weight, float speed, float mix, bool loop);

    platform::spine::SkeletonAnimation* Skeleton() const { return skeleton_.Get(); }
    platform::spine::TrackEntryHandle CurrentEntry() const { return currentEntry_; }
    const std::vector<std::shared_ptr<platform::Material>>& Materials() const { return materials_; }
    bool SaturationEnabled() const { return saturationEnabled_; }

private:
    platform::Ref<platform::spine::SkeletonAnimation> skeleton_;
    platform::spine::TrackEntryHandle currentEntry_;
    SpineNode::Description description_;
    bool saturationEnabled_ = false;
    std::vector<std::shared_ptr<platform::Material>> materials_;
};

}  // namespace plotwave::scene2d
