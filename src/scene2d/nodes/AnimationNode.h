#pragma once
// AnimationNode: an invisible node that plays one animation on one track of a Spine node of the same scene object
// each time it goes from hidden to shown (at its creation too). Under a variants node a story variable picks what a
// character does; a second track lays a gesture over the idle loop. Hiding stops nothing.

#include "scene2d/nodes/SpineTargetNode.h"

namespace plotwave::scene2d {

class AnimationNode : public NodeHandler<AnimationNode> {
public:
    struct Description : NodeDescription {
        storage::Text targetID;   // the target Spine node's id, searched in the whole scene object
        storage::Text animation;  // animation name
        int32_t track = 0;        // track index of the animation state
        float weight = 1;         // passed on; the Spine node does not apply it
        float speed = 1;          // time scale of the track entry
        float mix = 0;            // seconds to cross over from what the track played before
        bool loop = true;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.AnimationNode+Description",
                        PLOTWAVE_FIELD(targetID), PLOTWAVE_FIELD(animation), PLOTWAVE_FIELD(track),
                        PLOTWAVE_FIELD(weight), PLOTWAVE_FIELD(speed), PLOTWAVE_FIELD(mix), PLOTWAVE_FIELD(loop))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Always a node (for a description of this type), shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class AnimationNodeInstance : public SpineTargetNodeInstance {
public:
    AnimationNodeInstance(const storage::Text& id, TransformNodeInstance* parent, AnimationNode::Description description);

protected:
    void OnShown(SpineNodeInstance& target) override;

private:
    AnimationNode::Description description_;
};

}  // namespace plotwave::scene2d
