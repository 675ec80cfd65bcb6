/*
 * Builds a node that draws nothing and passes a skin name to a Spine node when shown; the base
 * class finds the target by id and calls OnShown, which applies the skin.
 */
#include "scene2d/nodes/SpineSkinNode.h"

#include "scene2d/nodes/SpineNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> SpineSkinNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void SpineSkinNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* SpineSkinNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                    TransformNodeInstance& parent) {
    auto* skin = dynamic_cast<const Description*>(description.get());
    if (!skin) return nullptr;
    auto* node = parent.NewChild<SpineSkinNodeInstance>(skin->id, *skin);
    // Runs after construction is complete, so the base class's SetVisible can reach this class's
    // OnShown.
    node->SetVisible(true);
    return node;
}

SpineSkinNodeInstance::SpineSkinNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                             SpineSkinNode::Description description)
    : SpineTargetNodeInstance(id, parent, description.spineID), description_(std::move(description)) {}

void SpineSkinNodeInstance::OnShown(SpineNodeInstance& target) {
    target.SetSkin(IdText(description_.skin));
}

}  // namespace plotwave::scene2d
