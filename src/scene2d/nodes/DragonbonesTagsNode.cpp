/*
 * Turns a compact tag text into slot variants queued on a DragonBones node. Each SetVisible(true)
 * finds the target, parses the text afresh and walks the target's slots against the parsed keys,
 * so nothing but the remembered target is kept between showings. Create makes the first such call
 * itself, which reaches only a target already in the tree.
 */
#include "scene2d/nodes/DragonbonesTagsNode.h"

#include <algorithm>

namespace plotwave::scene2d {

namespace {

// The first DragonBones node of a depth-first walk of `node`'s children, descending into every container.
DragonbonesNodeInstance* FirstDragonbones(const TransformNodeInstance& node, int depth) {
    // Bounds the recursion: containers nested deeper than kMaxNodeDepth are not searched.
    if (depth > kMaxNodeDepth) return nullptr;
    for (const auto& child : node.Children()) {
        if (auto* found = dynamic_cast<DragonbonesNodeInstance*>(child.get())) return found;
        if (auto* container = dynamic_cast<const TransformNodeInstance*>(child.get())) {
            if (DragonbonesNodeInstance* found = FirstDragonbones(*container, depth + 1)) return found;
        }
    }
    return nullptr;
}

}  // namespace

// Example: "red,hair:,long,hair:short" gives tag → [red] and hair → [long, short], because a key
// that comes back adds to its first entry.
DragonbonesTagsNode::TagMap DragonbonesTagsNode::ParseTags(std::string_view text) {
    TagMap tags;
    // Finds or appends the key's entry. The reference points into `tags`, so it holds only until
    // another key is appended; callers use it at once.
    auto list = [&tags](std::string_view key) -> std::vector<std::string>& {
        for (auto& entry : tags)
            if (entry.first == key) return entry.second;
        return tags.emplace_back(std::string(key), std::vector<std::string>{}).second;
    };
    std::string key = "tag";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // Only the first colon divides the part: "a:b:c" is key "a" with value "b:c".
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) {
            list(key).emplace_back(part);
        } else if (colon > 0) {
            key = std::string(part.substr(0, colon));
            // Creates the entry even when no value follows; a key with an empty list makes
            // SetVisible hide the slots it matches.
            std::vector<std::string>& values = list(key);
            if (colon + 1 < part.size()) values.emplace_back(part.substr(colon + 1));
        }
    }
    return tags;
}

std::optional<NodeList> DragonbonesTagsNode::ExpandChildren(const NodeDescription&, const NodeVariables&) {
    return std::nullopt;
}

void DragonbonesTagsNode::RequestResources(resources::IResourceRequests&, const NodeDescription&) {}

NodeInstance* DragonbonesTagsNode::Create(resources::IResourceSource&,
                                          const std::shared_ptr<NodeDescription>& description,
                                          TransformNodeInstance& parent) {
    auto* d = dynamic_cast<const Description*>(description.get());
    if (!d) return nullptr;
    auto* node = parent.NewChild<DragonbonesTagsNodeInstance>(d->id, *d);
    node->SetVisible(true);
    return node;
}

DragonbonesTagsNodeInstance::DragonbonesTagsNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                                         DragonbonesTagsNode::Description description)
    : NodeInstance(id), description_(std::move(description)), root_(parent ? parent->Root() : nullptr) {}

DragonbonesNodeInstance* DragonbonesTagsNodeInstance::Target() {
    if (DragonbonesNodeInstance* known = target_.Get()) return known;
    if (!root_) return nullptr;
    // Only a node found by id is remembered; the walk below leaves target_ empty.
    if (description_.dragonbonesID) return target_.Find(root_, *description_.dragonbonesID);
    return FirstDragonbones(*root_, 0);  // searched again at every showing
}

void DragonbonesTagsNodeInstance::SetVisible(bool visible) {
    if (!visible) return;
    DragonbonesNodeInstance* target = Target();
    if (!target) return;
    const DragonbonesTagsNode::TagMap tags = DragonbonesTagsNode::ParseTags(IdText(description_.tags));
    const DragonbonesNodeInstance::SlotDisplays* slots = target->GetSlotDisplays();
    if (!slots) return;
    const auto& ignore = description_.ignoreSlots;
    for (const auto& [slot, displays] : *slots) {
        // Ignored slots are compared by their full name, while tag keys match as prefixes.
        if (std::find(ignore.begin(), ignore.end(), slot) != ignore.end()) continue;
        for (const auto& tag : tags) {
            const auto& key = tag.first;
            const auto& values = tag.second;  // a plain name: lambdas below capture it
            if (!slot.starts_with(key)) continue;
            // Hiding is queued first, so a matching key without a fitting display leaves the slot
            // hidden, even if an earlier key had chosen one.
            target->SetSlotVariant(slot, std::nullopt);
            if (values.empty()) continue;
            // Display order decides, not value order: displays [hair_short, hair_long] with values
            // [long, short] give hair_short.
            auto shown = std::find_if(displays.begin(), displays.end(), [&](const std::string& display) {
                return std::any_of(values.begin(), values.end(),
                                   [&](const std::string& v) { return display.find(v) != std::string::npos; });
            });
            if (shown != displays.end()) target->SetSlotVariant(slot, *shown);
        }
    }
}

}  // namespace plotwave::scene2d
