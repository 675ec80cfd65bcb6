/*
 * Places a marker object on a named scene layer and reads its world position and scale back
 * through that layer object. Create needs the layer to exist before it sets the placement. The
 * getters look the layer object up on each call and fall back to neutral values without one.
 */
#include "scene2d/nodes/AnchorNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> AnchorNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void AnchorNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* AnchorNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                 TransformNodeInstance& parent) {
    auto* anchor = dynamic_cast<const Description*>(description.get());
    if (!anchor) return nullptr;
    auto* node = parent.NewChild<AnchorNodeInstance>(anchor->id, anchor->layer.value_or(""));
    // The layer is checked before placement, so a failed anchor leaves no child behind. The node
    // pointer is dead after RemoveChild, hence the immediate return.
    if (!node->GetLayer(node->AnchorLayer())) {
        parent.RemoveChild(node);  // frees it
        return nullptr;
    }
    node->SetX(anchor->x);
    node->SetY(anchor->y);
    node->SetScale(anchor->scale);
    return node;
}

AnchorNodeInstance::AnchorNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                       std::string anchorLayer)
    : TransformNodeInstance(id, parent), anchorLayer_(std::move(anchorLayer)) {}

Vector2 AnchorNodeInstance::AnchorPosition() {
    platform::SceneObject* layer = TryGetLayer(anchorLayer_);
    return layer ? layer->GetTransform().Position().XY() : Vector2{};
}

float AnchorNodeInstance::AnchorScale() {
    platform::SceneObject* layer = TryGetLayer(anchorLayer_);
    if (!layer) return 1;
    // A length has no sign, so a mirrored scale of -2 reads as 2.
    return layer->GetTransform().TransformVector({1, 0, 0}).Length();  // the world x axis's length
}

std::string AnchorNodeInstance::AnchorLayer() { return anchorLayer_; }

}  // namespace plotwave::scene2d
