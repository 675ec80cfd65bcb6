#pragma once
// NodeInstance: a runtime node of a scene object's tree, built by its kind's handler from a description and
// owned by its parent container (TransformNodeInstance). It keeps no reference to its description or handler.
//
// The ten operations, in slot order; the base does nothing, reports no bounds, no hit and no layers. A subclass
// overrides only what applies to it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene2d/NodeTypes.h"

namespace plotwave::scene2d {

class NodeInstance {
public:
    // Interns `id` (Scene2D::GetIdIndex(id, true)); an empty or absent id gives index -1.
    explicit NodeInstance(const storage::Text& id);
    virtual ~NodeInstance();
    NodeInstance(const NodeInstance&) = delete;
    NodeInstance& operator=(const NodeInstance&) = delete;

    int IdIndex() const { return idIndex_; }

    // 1. The node's local depth (z) inside its scene layer; smaller z draws in front.
    virtual void SetDepth(float z);
    // 2. Shows or hides the node; a hidden node keeps its state.
    virtual void SetVisible(bool visible);
    // 3. Tints the parts of the node that draw into scene layer `layer`; other layers are not touched.
    virtual void SetColor(std::string_view layer, Color color, float saturation);
    // 4. t < 0 starts animation `name` playing; t >= 0 shows its pose at fraction t of its length.
    virtual void Animate(std::string_view name, float t);
    // 5. The scene object's variables, for nodes whose content depends on them.
    virtual void SetVariables(const NodeVariables& variables);
    // 6. The world-space box the node covers; false (and a zero box) when it has none.
    virtual bool TryGetBounds(Bounds& bounds);
    // 7. Whether the world-space point lies on the node.
    virtual bool HitTest(Vector2 point);
    // 8. The scene-layer names the node draws into, or nothing.
    virtual std::optional<std::vector<std::string>> GetLayers();
    // 9. Advances the node by `dt` seconds.
    virtual void Update(float dt);
    // 10. Releases every engine object the node made. Only a container is used again after it (it can be rebuilt).
    virtual void Destroy();

private:
    int idIndex_;
};

}  // namespace plotwave::scene2d
