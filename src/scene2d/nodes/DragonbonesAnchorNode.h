#pragma once
// DragonbonesAnchorNode: a camera anchor standing on a bone of a DragonBones node of the same scene object. A
// camera move to it aims at the bone's current world position on the target's layer; without a target it has no
// anchor layer, so the move takes its fall-back for anchors without one. Its `scale` sets the node's own scale
// and leaves AnchorScale at 1.

#include "scene2d/nodes/AnchorNode.h"
#include "scene2d/nodes/DragonbonesNode.h"

namespace plotwave::scene2d {

class DragonbonesAnchorNode : public NodeHandler<DragonbonesAnchorNode> {
public:
    struct Description : NodeDescription {
        storage::Text dragonbonesID;  // the target DragonBones node's id
        storage::Text bone;           // the bone it stands on
        float scale = 1;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.DragonbonesAnchorNode+Description",
                        PLOTWAVE_FIELD(dragonbonesID), PLOTWAVE_FIELD(bone), PLOTWAVE_FIELD(scale))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Always a node (for a description of this type); no layer object, no position.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class DragonbonesAnchorNodeInstance : public AnchorNodeInstance {
public:
    DragonbonesAnchorNodeInstance(const storage::Text& id, TransformNodeInstance* parent, storage::Text target,
                                  std::string bone);

    // The bone's world x and y; (0, 0) without a target.
    Vector2 AnchorPosition() override;
    // The target's layer; none (empty) without a target.
    std::string AnchorLayer() override;

private:
    DragonbonesNodeInstance* Target();

    DragonbonesTarget target_;
    std::string bone_;
    storage::Text targetId_;
    TransformNodeInstance* parent_;
};

}  // namespace plotwave::scene2d
