/*
 * Creates a camera anchor whose position and layer are read from a DragonBones node at the moment
 * of asking, so the anchor follows the bone as it moves. Both answers go through Target, which
 * searches by id at first and afterwards returns the remembered node while it lives.
 */
#include "scene2d/nodes/DragonbonesAnchorNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> DragonbonesAnchorNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void DragonbonesAnchorNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* DragonbonesAnchorNode::Create(resources::IResourceSource&,
                                            const std::shared_ptr<NodeDescription>& description,
                                            TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    auto* node = parent.NewChild<DragonbonesAnchorNodeInstance>(d->id, d->dragonbonesID, d->bone.value_or(""));
    node->SetScale(d->scale);
    return node;
}

DragonbonesAnchorNodeInstance::DragonbonesAnchorNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                                             storage::Text target, std::string bone)
    : AnchorNodeInstance(id, parent, std::string()), bone_(std::move(bone)), targetId_(std::move(target)),
      parent_(parent) {}

DragonbonesNodeInstance* DragonbonesAnchorNodeInstance::Target() {
    // The search starts at the root of the tree, so the target may sit anywhere in it and may be
    // created after the anchor.
    return target_.Find(parent_ ? parent_->Root() : Root(), IdText(targetId_));
}

Vector2 DragonbonesAnchorNodeInstance::AnchorPosition() {
    DragonbonesNodeInstance* target = Target();
    return target ? target->GetBonePosition(bone_) : Vector2{0, 0};
}

std::string DragonbonesAnchorNodeInstance::AnchorLayer() {
    DragonbonesNodeInstance* target = Target();
    return target ? target->Layer() : std::string();
}

}  // namespace plotwave::scene2d
