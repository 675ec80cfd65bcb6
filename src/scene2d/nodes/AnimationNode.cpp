/*
 * Turns each showing of an invisible node into one PlayTrack call on a Spine node. Create copies
 * the description into the instance and shows it at once; the base class, given the target's id,
 * hands the Spine node to OnShown, which passes on the stored settings.
 */
#include "scene2d/nodes/AnimationNode.h"

#include "scene2d/nodes/SpineNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> AnimationNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void AnimationNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* AnimationNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                    TransformNodeInstance& parent) {
    auto* animation = dynamic_cast<const Description*>(description.get());
    if (!animation) return nullptr;
    auto* node = parent.NewChild<AnimationNodeInstance>(animation->id, *animation);
    node->SetVisible(true);
    return node;
}

// The base is initialised before description_, so targetID is read from the parameter before the
// parameter is moved from.
AnimationNodeInstance::AnimationNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                             AnimationNode::Description description)
    : SpineTargetNodeInstance(id, parent, description.targetID), description_(std::move(description)) {}

void AnimationNodeInstance::OnShown(SpineNodeInstance& target) {
    const AnimationNode::Description& d = description_;
    target.PlayTrack(IdText(d.animation), d.track, d.weight, d.speed, d.mix, d.loop);
}

}  // namespace plotwave::scene2d
