#pragma once
// DragonbonesTagsNode (legacy): chooses the displays of a DragonBones node's slots from a compact tag text each
// time it is shown. "hair:long,short,eye:blue" gives hair → [long, short] and eye → [blue]: a slot whose name
// begins with a key is hidden, then shows its first display (in display order) whose name contains one of the
// key's values; a later matching key overrides an earlier one; slots in `ignoreSlots` and slots that begin with
// no key are left alone. Hiding does nothing.

#include <string>
#include <utility>
#include <vector>

#include "scene2d/nodes/DragonbonesNode.h"

namespace plotwave::scene2d {

class DragonbonesTagsNode : public NodeHandler<DragonbonesTagsNode> {
public:
    struct Description : NodeDescription {
        storage::Text dragonbonesID;             // absent: the scene object's first DragonBones node
        storage::Text tags;                      // the tag text
        storage::List<std::string> ignoreSlots;  // slot names left alone; may be absent

        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Player.Scene2D.Legacy.DragonbonesTagsNode+Description",
                        PLOTWAVE_FIELD(dragonbonesID), PLOTWAVE_FIELD(tags), PLOTWAVE_FIELD(ignoreSlots))
    };
    // Tag key → values, keys in order of first appearance.
    using TagMap = std::vector<std::pair<std::string, std::vector<std::string>>>;

    // Parts split at ","; untrimmed. A part without ":" is a value of the current key (first "tag"); a part
    // starting with ":" is skipped; "key:value" makes key current and adds the value when not empty.
    static TagMap ParseTags(std::string_view text);

    std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                           const NodeVariables& variables) override;
    void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) override;
    // Always a node (for a description of this type), shown at once.
    NodeInstance* Create(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                         TransformNodeInstance& parent) override;
};

class DragonbonesTagsNodeInstance : public NodeInstance {
public:
    DragonbonesTagsNodeInstance(const storage::Text& id, TransformNodeInstance* parent,
                                DragonbonesTagsNode::Description description);

    // Shown: applies the tags again (queued on the target for its next Update).
    void SetVisible(bool visible) override;

private:
    DragonbonesNodeInstance* Target();

    DragonbonesTarget target_;
    DragonbonesTagsNode::Description description_;
    TransformNodeInstance* root_;
};

}  // namespace plotwave::scene2d
