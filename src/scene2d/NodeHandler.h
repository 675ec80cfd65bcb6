#pragma once
// NodeHandler<Kind>: the engine component base of a node kind's handler, for a kind that declares its record as
// the nested type Kind::Description. It serves that type from its enabling to its disabling (the first handler
// registered for a type keeps it).
//
//     class TransformNode : public NodeHandler<TransformNode> {
//     public:
//         struct Description : NodeDescription { ... };
//         ...
//     };

#include "platform/core/Component.h"
#include "scene2d/INodeTypeHandler.h"
#include "scene2d/Scene2D.h"

namespace plotwave::scene2d {

template <class Kind>
class NodeHandler : public platform::Component, public INodeTypeHandler {
protected:
    void OnEnable() override { Scene2D::RegisterNodeHandler<typename Kind::Description>(*this); }
    void OnDisable() override { Scene2D::UnregisterNodeHandler<typename Kind::Description>(*this); }
};

}  // namespace plotwave::scene2d
