#pragma once
// SpineSkinNode: an invisible node that sets the skin of a Spine node of the same scene object each time it goes
// from hidden to shown (at its creation too). Under a variants node it makes an outfit follow a variable. Hiding
// undoes nothing; a target built after it is found at its next showing.

#include "scene2d/nodes/SpineTargetNode.h"

namespace plotwave::scene2d {

class SpineSkinNode : public NodeHandler<SpineSkinNode> {
public:
    struct Description : NodeDescription {
        storage::Text spineID;  // the target Spine node's id, searched in the whole scene object
        storage::Text skin;     // the skin to set on it

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.SpineSkinNode+Description",
                        PLOTWAVE_FIELD(spineID), PLOTWAVE_FIELD(skin))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Always a node (for a description of this type), shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class SpineSkinNodeInstance : public SpineTargetNodeInstance {
public:
    SpineSkinNodeInstance(const storage::Text& id, TransformNodeInstance* parent, SpineSkinNode::Description description);

protected:
    void OnShown(SpineNodeInstance& target) override;

private:
    SpineSkinNode::Description description_;
};

}  // namespace plotwave::scene2d
