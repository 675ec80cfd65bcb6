#pragma once
// Scene2DData: the scene file of a chapter (size, layers, node descriptions), and the two base
// records the 2D scene's description kinds derive from.

#include <optional>
#include <vector>

#include "story/Command.h"

namespace plotwave::story {

// Serialized base of every node kind's description; `id` names the node within its scene data.
struct NodeDescription : storage::Record {
    storage::Text id = storage::FreshId(&Command::NewId);
    PLOTWAVE_ABSTRACT_RECORD(NodeDescription, storage::Record, "Plotwave.Player.Scene2D.NodeDescription",
                             PLOTWAVE_FIELD(id))
};

// A scene layer: its name, and how strongly the camera's movement and zoom act on it.
struct LayerDescription : storage::Record {
    storage::Text name;
    float influence = 1;
    PLOTWAVE_RECORD(LayerDescription, storage::Record, "Plotwave.Player.Scene2D.LayerDescription",
                    PLOTWAVE_FIELD(name), PLOTWAVE_FIELD(influence))
};

struct Scene2DData : storage::Record {
    int32_t width = 0;
    int32_t height = 0;
    std::optional<std::vector<std::shared_ptr<LayerDescription>>> layers;       // absent unless stored
    std::optional<std::vector<std::shared_ptr<NodeDescription>>> descriptions;  // absent unless stored
    PLOTWAVE_RECORD(Scene2DData, storage::Record, "Plotwave.Player.Drama.Scene2DData", PLOTWAVE_FIELD(width),
                    PLOTWAVE_FIELD(height), PLOTWAVE_FIELD(layers), PLOTWAVE_FIELD(descriptions))
};

}  // namespace plotwave::story
