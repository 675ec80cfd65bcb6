#include "scene2d/NodeInstance.h"

#include "scene2d/Scene2D.h"

namespace plotwave::scene2d {

NodeInstance::NodeInstance(const storage::Text& id) : idIndex_(Scene2D::GetIdIndex(IdText(id), true)) {}

NodeInstance::~NodeInstance() = default;

void NodeInstance::SetDepth(float) {}
void NodeInstance::SetVisible(bool) {}
void NodeInstance::SetColor(std::string_view, Color, float) {}
void NodeInstance::Animate(std::string_view, float) {}
void NodeInstance::SetVariables(const NodeVariables&) {}

bool NodeInstance::TryGetBounds(Bounds& bounds) {
    bounds = Bounds{};
    return false;
}

bool NodeInstance::HitTest(Vector2) { return false; }
std::optional<std::vector<std::string>> NodeInstance::GetLayers() { return std::nullopt; }
void NodeInstance::Update(float) {}
void NodeInstance::Destroy() {}

}  // namespace plotwave::scene2d
