#pragma once
// DragonbonesSkinNode: an invisible node that, each time it goes from hidden to shown (at its creation too),
// replaces the skin of a DragonBones node of the same scene object with the default skin of another data set (its
// own loader request). Under a variants node it lets a variable choose an outfit. Hiding undoes nothing; the
// target is searched at every showing.

#include "scene2d/nodes/DragonbonesNode.h"

namespace plotwave::scene2d {

class DragonbonesSkinNode : public NodeHandler<DragonbonesSkinNode> {
public:
    struct Description : NodeDescription {
        storage::Text dragonbonesID;            // the target DragonBones node's id
        storage::Text path;                     // the skin data set's "_ske.json"
        storage::List<std::string> atlasPaths;  // its atlases; derived from path as for the DragonBones node

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.DragonbonesSkinNode+Description",
                        PLOTWAVE_FIELD(dragonbonesID), PLOTWAVE_FIELD(path), PLOTWAVE_FIELD(atlasPaths))
    };

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    // The data set keyed by path and atlasPaths (no capacity set here).
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Nothing without the loaded data set; else a node, shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class DragonbonesSkinNodeInstance : public NodeInstance {
public:
    DragonbonesSkinNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                DragonbonesSkinNode::Description description, DragonBonesDataRef data);

    // On a change to shown: the target's ApplySkinData with the data set. Hiding does nothing more.
    void SetVisible(bool visible) override;
    bool Visible() const { return visible_; }

private:
    DragonbonesSkinNode::Description description_;
    DragonBonesDataRef data_;
    TransformNodeInstance* root_;
    bool visible_ = false;
};

}  // namespace plotwave::scene2d
