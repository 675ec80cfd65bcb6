#pragma once
// INodeTypeHandler: the handler of one node kind, registered with Scene2D for its description type. The three
// operations, in slot order, are what the tree walks of Scene2D call; `StoredChildren` serves the walk that checks
// scene data when it is set.

#include <memory>
#include <optional>

#include "resources/IResourceRequests.h"
#include "resources/IResourceSource.h"
#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

class NodeInstance;
class TransformNodeInstance;

class INodeTypeHandler {
public:
    virtual ~INodeTypeHandler() = default;

    // 1. The child descriptions to build under the node for these variables, in build order; nothing for a leaf
    //    kind or a description of another type. Resource collection and building both ask, so the same
    //    description and variables must give the same list.
    virtual std::optional<NodeList> ExpandChildren(const NodeDescription& description,
                                                   const NodeVariables& variables) = 0;
    // 2. Requests every resource that Create will take; Create loads nothing itself.
    virtual void RequestResources(resources::IResourceRequests& requests, const NodeDescription& description) = 0;
    // 3. The new node, already among `parent`'s children (made with parent.NewChild). Nothing for a description of
    //    another type, a missing resource, or when the parent has no engine object for the node's scene layer.
    //    A container kind leaves its children to Scene2D::BuildNode.
    virtual NodeInstance* Create(resources::IResourceSource& resources,
                                 const std::shared_ptr<NodeDescription>& description,
                                 TransformNodeInstance& parent) = 0;

    // Every child description the record holds, whatever the variables (all variants, all frames). The default
    // is the expansion for no variables, right for kinds that do not consult them.
    virtual std::optional<NodeList> StoredChildren(const NodeDescription& description) {
        return ExpandChildren(description, {});
    }
};

}  // namespace plotwave::scene2d
