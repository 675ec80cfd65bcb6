/*
 * Finds a Spine node by id under the scene root and calls OnShown on it when this node turns
 * visible.
 */
#include "scene2d/nodes/SpineTargetNode.h"

#include "scene2d/nodes/SpineNode.h"

namespace plotwave::scene2d {

SpineTargetNodeInstance::SpineTargetNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                                 storage::Text target)
    : NodeInstance(id), target_(std::move(target)), root_(parent ? parent->Root() : nullptr) {}

void SpineTargetNodeInstance::SetVisible(bool visible) {
    // A repeated call with the same state stops here, so OnShown runs once per showing.
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible || !root_) return;
    if (auto* target = dynamic_cast<SpineNodeInstance*>(root_->FindNode(IdText(target_)))) OnShown(*target);
}

}  // namespace plotwave::scene2d
