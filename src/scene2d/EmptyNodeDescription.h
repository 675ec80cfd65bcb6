#pragma once
// EmptyNodeDescription: a description that carries only an id. No handler serves it, so building it makes
// nothing; the scene stands it in for a scene object whose description the scene data lacks. Never stored.

#include <utility>

#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

struct EmptyNodeDescription : NodeDescription {
    EmptyNodeDescription() = default;
    explicit EmptyNodeDescription(storage::Text nodeId) { id = std::move(nodeId); }

    PLOTWAVE_RECORD(EmptyNodeDescription, NodeDescription, "Plotwave.Player.Scene2D.EmptyNodeDescription")
};

}  // namespace plotwave::scene2d
