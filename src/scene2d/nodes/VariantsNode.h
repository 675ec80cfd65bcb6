#pragma once
// VariantsNode: shows one of several alternative subtrees, chosen by one variable of its scene object (an outfit,
// an expression, a version of a room). The node itself is a plain TransformNodeInstance at the origin with scale
// 1. Each rebuild hides every existing variant and builds the chosen one, reusing its node when it was built
// before, so switching back shows the earlier subtree with its state; unchosen variants stay hidden until pruned.

#include "scene2d/nodes/TransformNode.h"
#include "storage/OrderedMap.h"

namespace plotwave::scene2d {

class VariantsNode : public NodeHandler<VariantsNode> {
public:
    struct Description : NodeDescription {
        storage::Text name;  // the scene-object variable that selects the variant
        storage::OrderedMap<std::string, std::shared_ptr<NodeDescription>> values;  // one description per value

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.VariantsNode+Description",
                        PLOTWAVE_FIELD(name), PLOTWAVE_FIELD(values))
    };

    // values[v] alone, where v is the variable's value; nothing when the variable is missing or empty, when
    // `values` lacks v, or for a description of another type.
    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // A TransformNodeInstance at (0, 0) with scale 1; nothing for another type.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
    // Every variant.
    std::optional<NodeList> StoredChildren(const NodeDescription& description) override;
};

}  // namespace plotwave::scene2d
