#pragma once
// DragonbonesVariantsNode: chooses, from the scene object's variables, which display each listed slot of a
// DragonBones node of the same scene object shows and which animation plays. Maps are walked in stored order
// (the records keep it when read). A slot none of whose displays' conditions hold is hidden; when no animation's
// conditions hold the animation is left as it is; the chosen one is played again on every SetVariables.

#include "scene2d/nodes/DragonbonesNode.h"

namespace plotwave::scene2d {

class DragonbonesVariantsNode : public NodeHandler<DragonbonesVariantsNode> {
public:
    // Holds when (the variable is present with one of `values`) differs from `negative`.
    struct Condition : storage::Record {
        bool negative = false;
        storage::Text name;                 // the variable
        storage::List<std::string> values;  // a sorted set of texts

        bool Holds(const NodeVariables& variables) const;

        PLOTWAVE_RECORD(Condition, storage::Record, "Plotwave.Player.Scene2D.DragonbonesVariantsNode+Condition",
                        PLOTWAVE_FIELD(negative), PLOTWAVE_FIELD(name), PLOTWAVE_FIELD(values))
    };
    // Holds when every condition holds; an empty list holds.
    struct Conditions : storage::Record {
        storage::Array<std::shared_ptr<Condition>> conditions;

        bool Holds(const NodeVariables& variables) const;

        PLOTWAVE_RECORD(Conditions, storage::Record, "Plotwave.Player.Scene2D.DragonbonesVariantsNode+Conditions",
                        PLOTWAVE_FIELD(conditions))
    };
    using ConditionsRef = std::shared_ptr<Conditions>;

    struct Description : NodeDescription {
        storage::Text dragonbonesID;
        // slot name → (display name → when it is shown); may be absent
        storage::Map<std::string, storage::Map<std::string, ConditionsRef>> slots;
        // animation name → when it plays; may be absent
        storage::Map<std::string, ConditionsRef> animations;

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.DragonbonesVariantsNode+Description",
                        PLOTWAVE_FIELD(dragonbonesID), PLOTWAVE_FIELD(slots), PLOTWAVE_FIELD(animations))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class DragonbonesVariantsNodeInstance : public NodeInstance {
public:
    DragonbonesVariantsNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                    DragonbonesVariantsNode::Description description);

    // Queues each listed slot's first holding display (or none) and plays the first holding animation.
    void SetVariables(const NodeVariables& variables) override;

private:
    DragonbonesTarget target_;
    DragonbonesVariantsNode::Description description_;
    TransformNodeInstance* root_;
};

}  // namespace plotwave::scene2d
