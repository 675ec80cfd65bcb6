/*
 * Turns description trees into runtime node trees and keeps the two process-wide tables this
 * needs: handlers by record type and indices by node id. The walks share one recursive shape: find
 * the handler for the description's type, ask it for the children, go one level down. Build and
 * Collect follow the children expanded for the given variables, while WithinDepth and GiveIds
 * follow the stored ones. PrepareDescription belongs before the other walks, because Build finds
 * existing nodes by the ids it fills in.
 */
#include "scene2d/Scene2D.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "scene2d/nodes/TransformNode.h"
#include "story/Command.h"

namespace plotwave::scene2d {

namespace {

// Transparent hashing lets GetIdIndex look up a string_view without first making a std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Both pointers are borrowed, so a handler has to be unregistered before it is destroyed. Types
// are matched by address, which means a derived record type needs a registration of its own.
struct Registration {
    const storage::RecordType* type;
    INodeTypeHandler* handler;
};

// Process-wide for the whole run, like the scene module that owns them.
std::vector<Registration>& Registry() {
    static std::vector<Registration> registry;
    return registry;
}

std::unordered_map<std::string, int, TextHash, std::equal_to<>>& IdTable() {
    static std::unordered_map<std::string, int, TextHash, std::equal_to<>> table;
    return table;
}

bool IsEmpty(const storage::Text& id) { return !id || id->empty(); }

void Build(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
           TransformNodeInstance& parent, const NodeVariables& variables, int depth) {
    if (!description || depth > kMaxNodeDepth) return;
    INodeTypeHandler* handler = Scene2D::FindNodeHandler(description->Type());
    if (!handler) return;
    try {
        NodeInstance* node = parent.FindChild(IdText(description->id));
        if (node) {
            node->SetVisible(true);
        } else {
            node = handler->Create(resources, description, parent);
            if (!node) return;
        }
        auto* container = dynamic_cast<TransformNodeInstance*>(node);
        // A node that is not a container has no children to build and is finished here.
        if (!container) return;
        // Has to come before the recursion, which shows again each child it finds; hiding
        // afterwards would blank the new expansion. When ExpandChildren returns nothing or throws,
        // the old children stay hidden.
        for (size_t i = 0; i < container->ChildCount(); ++i) container->Child(i)->SetVisible(false);
        std::optional<NodeList> children = handler->ExpandChildren(*description, variables);
        if (!children) return;
        for (const std::shared_ptr<NodeDescription>& child : *children) {
            Build(resources, child, *container, variables, depth + 1);
        }
    } catch (...) {
        // A failing node kind leaves its description unbuilt; its siblings still build.
    }
}

void Collect(resources::IResourceRequests* requests, IdSet* usedIds,
             const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables, int depth) {
    // Same depth and handler checks as Build, so ids and resources are gathered along the paths
    // Build can take. Unlike Build, nothing is caught here.
    if (!description || depth > kMaxNodeDepth) return;
    INodeTypeHandler* handler = Scene2D::FindNodeHandler(description->Type());
    if (!handler) return;
    if (usedIds) {
        int index = Scene2D::GetIdIndex(IdText(description->id), true);
        if (index >= 0) usedIds->insert(index);
    }
    if (requests) handler->RequestResources(*requests, *description);
    std::optional<NodeList> children = handler->ExpandChildren(*description, variables);
    if (!children) return;
    for (const std::shared_ptr<NodeDescription>& child : *children) {
        Collect(requests, usedIds, child, variables, depth + 1);
    }
}

// True when the stored tree below `description` (at `depth`) stays within kMaxNodeDepth.
bool WithinDepth(const NodeDescription& description, int depth) {
    // The root counts as depth 1, so a tree of exactly kMaxNodeDepth levels still passes.
    if (depth > kMaxNodeDepth) return false;
    INodeTypeHandler* handler = Scene2D::FindNodeHandler(description.Type());
    // Only a handler can list the children, and the other walks stop at such a description too, so
    // whatever lies below it does not count.
    if (!handler) return true;
    std::optional<NodeList> children = handler->StoredChildren(description);
    if (!children) return true;
    for (const std::shared_ptr<NodeDescription>& child : *children) {
        if (child && !WithinDepth(*child, depth + 1)) return false;
    }
    return true;
}

// Has no depth limit of its own and relies on WithinDepth having passed first. Ids already present
// are kept.
void GiveIds(NodeDescription& description) {
    if (IsEmpty(description.id)) description.id = story::Command::NewId();
    INodeTypeHandler* handler = Scene2D::FindNodeHandler(description.Type());
    if (!handler) return;
    std::optional<NodeList> children = handler->StoredChildren(description);
    if (!children) return;
    for (const std::shared_ptr<NodeDescription>& child : *children) {
        if (child) GiveIds(*child);
    }
}

}  // namespace

// --- Handler registry ---

void Scene2D::RegisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler) {
    if (FindNodeHandler(type)) return;
    Registry().push_back({&type, &handler});
}

void Scene2D::UnregisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler) {
    // Both fields must match, so a handler that RegisterNodeHandler turned away can unregister
    // without evicting the one in use.
    std::erase_if(Registry(), [&](const Registration& r) { return r.type == &type && r.handler == &handler; });
}

INodeTypeHandler* Scene2D::FindNodeHandler(const storage::RecordType& type) {
    for (const Registration& r : Registry()) {
        if (r.type == &type) return r.handler;
    }
    return nullptr;
}

// --- Id table ---

int Scene2D::GetIdIndex(std::string_view id, bool add) {
    if (id.empty()) return -1;
    auto& table = IdTable();
    if (auto it = table.find(id); it != table.end()) return it->second;
    if (!add) return -1;
    // The size works as the next index because entries are only ever removed all together: with
    // three ids known, the new one gets 3. Erasing a single entry would make a later id share an
    // index.
    int index = static_cast<int>(table.size());
    table.emplace(std::string(id), index);
    return index;
}

// Index sets gathered earlier lose their meaning here, since the same numbers are then given to
// other ids.
void Scene2D::ClearIdTable() { IdTable().clear(); }

size_t Scene2D::IdCount() { return IdTable().size(); }

// --- Tree walks ---

void Scene2D::BuildNode(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                        TransformNodeInstance& parent, const NodeVariables& variables) {
    Build(resources, description, parent, variables, 1);
}

void Scene2D::CollectResources(resources::IResourceRequests* requests, IdSet* usedIds,
                               const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables) {
    Collect(requests, usedIds, description, variables, 1);
}

bool Scene2D::PrepareDescription(NodeDescription& description) {
    // Runs before GiveIds so that a refused tree has no ids written into it.
    if (!WithinDepth(description, 1)) {
        platform::Log::Error("Scene2D: description '" + description.id.value_or("") + "' is nested deeper than " +
                             std::to_string(kMaxNodeDepth) + " levels; it is not shown");
        return false;
    }
    GiveIds(description);
    return true;
}

// --- Colour ---

Color Scene2D::AdjustColor(Color color, float saturation) {
    const float l = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    // Red (1, 0, 0) has l = 0.299, so saturation 0.5 gives about (0.65, 0.15, 0.15), and alpha 0.5
    // becomes 0.75. Results are not clamped: saturation 2 takes the same red to (1.701, −0.299,
    // −0.299).
    return {l + (color.r - l) * saturation, l + (color.g - l) * saturation, l + (color.b - l) * saturation,
            (color.a - 1) * saturation + 1};
}

}  // namespace plotwave::scene2d
