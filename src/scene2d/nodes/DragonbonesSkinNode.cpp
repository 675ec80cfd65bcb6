/*
 * Puts the default skin of a separately loaded data set onto a DragonBones node found by id in the
 * same tree. RequestResources and Create build the same key from the path and the atlas paths, so
 * the record requested is the one fetched. Create shows the new node at once, and that change from
 * hidden to shown makes SetVisible search from the root and hand the data over.
 */
#include "scene2d/nodes/DragonbonesSkinNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> DragonbonesSkinNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void DragonbonesSkinNode::RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) {
    auto* d = dynamic_cast<const Description*>(&description);
    if (!d) return;
    requests.Add<DragonbonesLoader>(IdText(d->path), std::vector<std::string>(d->atlasPaths.begin(), d->atlasPaths.end()));
}

NodeInstance* DragonbonesSkinNode::Create(resources::IResourceSource& resources,
                                          const std::shared_ptr<NodeDescription>& description,
                                          TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    DragonBonesDataRef data = resources.Get<DragonBonesDataRef>(
        IdText(d->path), std::vector<std::string>(d->atlasPaths.begin(), d->atlasPaths.end()));
    if (!data) return nullptr;
    auto* node = parent.NewChild<DragonbonesSkinNodeInstance>(d->id, *d, std::move(data));
    node->SetVisible(true);
    return node;
}

DragonbonesSkinNodeInstance::DragonbonesSkinNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                                         DragonbonesSkinNode::Description description,
                                                         DragonBonesDataRef data)
    : NodeInstance(id), description_(std::move(description)), data_(std::move(data)),
      root_(parent ? parent->Root() : nullptr) {}

void DragonbonesSkinNodeInstance::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Stored before the search, so a showing that finds no target is not tried again until the
    // node has been hidden and shown once more.
    visible_ = visible;
    if (!visible || !root_) return;
    if (auto* target = dynamic_cast<DragonbonesNodeInstance*>(root_->FindNode(IdText(description_.dragonbonesID)))) {
        target->ApplySkinData(data_);
    }
}

}  // namespace plotwave::scene2d
