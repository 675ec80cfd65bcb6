/*
 * Turns a variable's value into the single child description to build, and separately lists all
 * the stored ones. The node it creates is an ordinary container, so the choice lies entirely in
 * ExpandChildren.
 */
#include "scene2d/nodes/VariantsNode.h"

namespace plotwave::scene2d {

std::optional<NodeList> VariantsNode::ExpandChildren(const NodeDescription& description,
                                                     const NodeVariables& variables) {
    auto* variants = dynamic_cast<const Description*>(&description);
    // The name is optional and must be checked before it is dereferenced below.
    if (!variants || !variants->name) return std::nullopt;
    auto value = variables.find(*variants->name);
    if (value == variables.end() || value->second.empty()) return std::nullopt;
    const std::shared_ptr<NodeDescription>* chosen = variants->values.Find(value->second);
    if (!chosen) return std::nullopt;
    // With variants day and night and the value night, this list holds just night, while
    // StoredChildren returns both.
    return NodeList{*chosen};
}

void VariantsNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* VariantsNode::Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& description,
                                   TransformNodeInstance& parent) {
    if (!dynamic_cast<const Description*>(description.get())) return nullptr;
    return parent.NewChild<TransformNodeInstance>(description->id);
}

// Reads no variables, so it also lists the variants when the description has no name.
std::optional<NodeList> VariantsNode::StoredChildren(const NodeDescription& description) {
    auto* variants = dynamic_cast<const Description*>(&description);
    if (!variants) return std::nullopt;
    NodeList all;
    all.reserve(variants->values.size());
    for (const auto& [value, child] : variants->values) all.push_back(child);
    return all;
}

}  // namespace plotwave::scene2d
