#pragma once
// Renderers on the object tree: components that give the cameras something to draw. A renderer
// draws while it is enabled on an object active in the hierarchy, on the object's render layer,
// placed by the object's world matrix.

#include "platform/core/Component.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string>

namespace plotwave::platform {

// "root/child/grandchild": the names from the root down to `object`.
std::string ObjectPath(const SceneObject& object);

class Renderer : public Component {
public:
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    virtual void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // Per-renderer values over the material's (may be null).
    virtual void SetPropertyBlock(std::shared_ptr<const PropertySheet> block) { block_ = std::move(block); }
    const std::shared_ptr<const PropertySheet>& PropertyBlock() const { return block_; }

    virtual Bounds LocalBounds() const = 0;
    // The local bounds through the object's world matrix.
    Bounds WorldBounds() const;
    // Appends this frame's draws: none, one, or one per sub-mesh.
    virtual void Collect(std::vector<DrawItem>& out) = 0;

protected:
    // The placement, layer and object every draw of a renderer shares.
    void FillCommon(DrawItem& item) const;
    std::shared_ptr<Material> material_;
    std::shared_ptr<const PropertySheet> block_;
};

// Draws a sprite: its texture becomes the draw's "_MainTex", its colour the vertex colour. Without a
// material set, it draws with a "Sprites/Default" material of its own.
class SpriteRenderer : public Renderer {
public:
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite sprite);
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    void SetPropertyBlock(std::shared_ptr<const PropertySheet> block) override;

    Bounds LocalBounds() const override { return sprite_.LocalBounds(); }
    void Collect(std::vector<DrawItem>& out) override;

private:
    void Rebuild();
    Sprite sprite_;
    Color color_;
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
    std::shared_ptr<PropertySheet> merged_;  // the user's block plus the sprite's texture
    bool dirty_ = true;
};

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

// Draws sub-mesh i of its filter's mesh with material i; sub-meshes without a material are skipped.
class MeshRenderer : public Renderer {
public:
    void SetMaterial(std::shared_ptr<Material> material) override;
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    const std::vector<std::shared_ptr<Material>>& Materials() const { return materials_; }
    Bounds LocalBounds() const override;
    void Collect(std::vector<DrawItem>& out) override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

// Appends the draws of every renderer in `world`, depth first in child order (the tie order of
// equal depths).
void CollectDraws(const World& world, std::vector<DrawItem>& out);

}  // namespace plotwave::platform
