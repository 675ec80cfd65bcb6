#pragma once
// Scene2D: the 2D scene's process-wide node machinery, the part of the scene module that every node kind uses.
//
// Index: handler registry · id table · tree walks (BuildNode, CollectResources, PrepareDescription) · AdjustColor
//
// Every node kind comes as three pieces: a description record deriving NodeDescription, a handler component
// (NodeHandler<Description>, registered while enabled) and a runtime node deriving NodeInstance. The registry maps
// a description's stored record type to its handler; a description whose type has no handler is skipped by every
// walk, silently.
//
// Main thread only; the registry and the id table are unsynchronised.

#include <cstddef>
#include <memory>
#include <string_view>

#include "scene2d/INodeTypeHandler.h"
#include "scene2d/NodeTypes.h"
#include "storage/Record.h"

namespace plotwave::scene2d {

class Scene2D {
public:
    // --- Handler registry ----------------------------------------------------------------------------------------

    // Serves descriptions of type T with `handler`, unless T already has a handler (the first registration stays).
    template <class T>
    static void RegisterNodeHandler(INodeTypeHandler& handler) {
        RegisterNodeHandler(T::StaticType(), handler);
    }
    // Removes T's registration only when `handler` is the registered one.
    template <class T>
    static void UnregisterNodeHandler(INodeTypeHandler& handler) {
        UnregisterNodeHandler(T::StaticType(), handler);
    }
    static void RegisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler);
    static void UnregisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler);
    // The handler of descriptions of exactly this type, or null.
    static INodeTypeHandler* FindNodeHandler(const storage::RecordType& type);

    // --- Id table ------------------------------------------------------------------------------------------------

    // The index of a node id: -1 for an empty or absent id (nothing added); the known index; -1 for an unknown id
    // when `add` is false; else the next index (0, 1, 2 … in order of first use), now known.
    static int GetIdIndex(std::string_view id, bool add);
    // Empties the table as a whole (new scene descriptions while no scene object exists); indices restart at 0.
    static void ClearIdTable();
    static size_t IdCount();

    // --- Tree walks ----------------------------------------------------------------------------------------------

    // Builds or rebuilds `description`'s node under `parent`. A direct child with the same id is reused and only
    // shown; otherwise the handler creates one. A container's current children are all hidden, then the
    // expansion for `variables` is built into it, child by child, so children it no longer names stay hidden (with
    // their state) until pruned. A failing or empty Create, or any error, ends the build of that description only;
    // what was built before stays. Nothing happens for an absent description or one without a handler.
    static void BuildNode(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                          TransformNodeInstance& parent, const NodeVariables& variables);

    // Walks the description tree expanded for `variables`: interns every id into `usedIds` (when given; an empty
    // id adds nothing) and asks each handler for its resources (when `requests` is given). The ids form the keep
    // set of TransformNodeInstance::Prune. Errors from the handlers reach the caller.
    static void CollectResources(resources::IResourceRequests* requests, IdSet* usedIds,
                                 const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables);

    // Readies one description tree of newly set scene data, every stored child included: an empty or absent id
    // gets a fresh GUID, so rebuilds find the node again and Prune can remove it. A tree nested deeper than
    // kMaxNodeDepth is refused (false, one logged error) and left unchanged; the caller drops it.
    static bool PrepareDescription(NodeDescription& description);

    // --- Colour --------------------------------------------------------------------------------------------------

    // Saturation by luminance l = 0.299 r + 0.587 g + 0.114 b: each channel becomes l + (c - l) * saturation and
    // alpha (a - 1) * saturation + 1. 1 keeps the colour, 0 gives its grey with alpha 1, above 1 pushes away.
    static Color AdjustColor(Color color, float saturation);
};

}  // namespace plotwave::scene2d
