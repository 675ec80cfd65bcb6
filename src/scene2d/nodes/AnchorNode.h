#pragma once
// AnchorNode: a positioned marker, a container placed on a named scene layer. The camera can be aimed at it; the
// DragonBones anchor derives from AnchorNodeInstance to follow a bone instead.

#include "scene2d/nodes/TransformNode.h"

namespace plotwave::scene2d {

class AnchorNode : public NodeHandler<AnchorNode> {
public:
    struct Description : NodeDescription {
        storage::Text layer;  // the scene layer the anchor is placed on
        float x = 0;
        float y = 0;
        float scale = 1;  // uniform scale

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.AnchorNode+Description",
                        PLOTWAVE_FIELD(layer), PLOTWAVE_FIELD(x), PLOTWAVE_FIELD(y), PLOTWAVE_FIELD(scale))
    };

    // Always nothing: an anchor has no children from its description.
    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // An AnchorNodeInstance with its layer object made at once, placed at x, y and scale. Nothing (and the parent's
    // children unchanged) when the scene has no layer of that name, or for a description of another type.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class AnchorNodeInstance : public TransformNodeInstance {
public:
    AnchorNodeInstance(const storage::Text& id, TransformNodeInstance* parent, std::string anchorLayer);

    // World x and y of this node's layer object on the anchor layer; (0, 0) when there is none.
    virtual Vector2 AnchorPosition();
    // |world x scale| of that layer object; 1 when there is none.
    virtual float AnchorScale();
    virtual std::string AnchorLayer();

private:
    std::string anchorLayer_;
};

}  // namespace plotwave::scene2d
