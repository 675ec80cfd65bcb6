#pragma once
// One canvas's geometry as one vertex list, cut into batches where the texture or material changes. Graphics
// are visited depth first in child order (later siblings draw over earlier ones) and each appends its quads.
// Rebuilding reuses the buffers: once they have grown, a rebuild of the same tree allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/RenderMath.h"

namespace plotwave::platform {
class Material;
class Mesh;
class SceneObject;
class Texture;
struct RenderPass;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {

class Graphic;

struct UiVertex {
    Vector2 position;  // screen pixels
    Vector2 uv;
    Color color;
};

struct DrawBatch {
    std::shared_ptr<Texture> texture;
    const Material* material = nullptr;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

class DrawList {
public:
    // Visits the active subtree of `root` and refills the lists.
    void Build(SceneObject& root);

    // Appends a quad (bottom-left, top-left, top-right, bottom-right) for the graphic being visited.
    void AddQuad(const Rect& position, const Rect& uv, Color color);
    // Draws the graphic's next quads from another texture (a text's glyph atlas of another size).
    void UseTexture(std::shared_ptr<Texture> texture);

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<DrawBatch>& Batches() const { return batches_; }
    // The graphics drawn, in drawing order (the raycaster reads it: later is on top).
    const std::vector<Graphic*>& Graphics() const { return graphics_; }

    // The render platform's form of the list: one pass over a screen of `screen` pixels (drawn over what is
    // there), one shared mesh, one draw per batch with the batch's material or a sprite material over its texture.
    // The mesh and the materials are kept and reused by later calls.
    void FillPass(RenderPass& pass, Vec2i screen);

private:
    void Visit(SceneObject& object);
    std::shared_ptr<Material> MaterialFor(const DrawBatch& batch);
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::pair<const Texture*, std::shared_ptr<Material>>> materials_;

    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    std::vector<Graphic*> graphics_;
    const Material* material_ = nullptr;  // the material of the graphic being visited
};

}  // namespace plotwave::platform::ui
