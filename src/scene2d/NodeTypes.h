#pragma once
// The value types every node kind shares: a scene object's variables, a list of child descriptions, the keep
// set of a prune, and the colour and box types of the renderer.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderMath.h"
#include "story/Scene2DData.h"

namespace plotwave::scene2d {

class SceneLayer;

using story::LayerDescription;
using story::NodeDescription;

// A scene object's variables: name → value text.
using NodeVariables = std::map<std::string, std::string, std::less<>>;
// Child descriptions in build order.
using NodeList = std::vector<std::shared_ptr<NodeDescription>>;
// Id indices (Scene2D::GetIdIndex) of the nodes a description tree can build: the keep set of Prune.
using IdSet = std::set<int>;

using platform::Bounds;
using platform::Color;
using platform::Vector2;
using platform::Vector3;

// The scene module's layers, in layer-description order.
using SceneLayerList = std::vector<std::unique_ptr<SceneLayer>>;

// A stored id as text; an absent id reads as empty (both intern to -1).
inline std::string_view IdText(const storage::Text& id) { return id ? std::string_view(*id) : std::string_view(); }

// Description trees deeper than this are refused where scene data is set, and no walk goes further.
inline constexpr int kMaxNodeDepth = 256;

}  // namespace plotwave::scene2d
