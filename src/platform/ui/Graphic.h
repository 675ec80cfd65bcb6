#pragma once
// Something a canvas draws and the raycaster can hit: a colour, a texture or material, and quads.
// Subclasses append their quads in PopulateMesh; any change of looks calls SetVerticesDirty.
// Built-in textures: White() and Black() (the render platform's 1 × 1 ones).

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Layout.h"

namespace plotwave::platform::ui {

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    // Whether taps stop here (false: they pass through to what lies below).
    bool raycastTarget = true;
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material);

    // The texture drawn (the built-in white one when none is set).
    virtual std::shared_ptr<Texture> MainTexture() const;
    // Appends this graphic's quads.
    virtual void PopulateMesh(DrawList& list) const;
    // Whether a tap at this screen point hits it, once inside its rectangle (override for shapes).
    virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) const { return true; }

    void SetVerticesDirty();
    RectTransform& Rect() const { return RectOf(Owner()); }

    static const std::shared_ptr<Texture2D>& White() { return Texture2D::White(); }
    static const std::shared_ptr<Texture2D>& Black() { return Texture2D::Black(); }

protected:
    void OnEnable() override { SetVerticesDirty(); }
    void OnDisable() override { SetVerticesDirty(); }

private:
    Color color_;
    std::shared_ptr<Material> material_;
};

// A sprite, stretched over the rectangle or fitted inside it keeping its aspect.
class Image : public Graphic, public ILayoutElement {
public:
    const Sprite& GetSprite() const { return sprite_; }
    void SetSprite(Sprite sprite);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve);
    // A float uniform of the material (made for this image on first use, over the shared one).
    void SetMaterialFloat(std::string_view name, float value);

    std::shared_ptr<Texture> MainTexture() const override;
    void PopulateMesh(DrawList& list) const override;
    // The sprite's size in pixels (its native size).
    float PreferredSize(Axis axis) const override;
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

private:
    Sprite sprite_;
    bool preserveAspect_ = false;
};

// A whole texture, or a part of it by uv rectangle.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture);
    platform::Rect uvRect{0, 0, 1, 1};

    std::shared_ptr<Texture> MainTexture() const override;
    void PopulateMesh(DrawList& list) const override;

private:
    std::shared_ptr<Texture> texture_;
};

}  // namespace plotwave::platform::ui
