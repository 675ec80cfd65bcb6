#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace plotwave::platform::ui {

// --- DrawList -------------------------------------------------------------------------------------------------

void DrawList::Build(SceneObject& root) {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    graphics_.clear();
    Visit(root);
}

void DrawList::Visit(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    const RectTransform* rect = RectTransform::Of(object);
    if (auto* graphic = rect ? rect->Parts().graphic : nullptr; graphic && graphic->Enabled()) {
        const Texture* texture = graphic->MainTexture();
        const Material* material = graphic->GetMaterial().get();
        if (batches_.empty() || batches_.back().texture != texture || batches_.back().material != material)
            batches_.push_back({texture, material, static_cast<uint32_t>(indices_.size()), 0});
        const size_t before = indices_.size();
        graphic->PopulateMesh(*this);
        batches_.back().indexCount += static_cast<uint32_t>(indices_.size() - before);
        graphics_.push_back(graphic);
    }
    for (SceneObject* child : object.Children()) Visit(*child);
}

void DrawList::AddQuad(const platform::Rect& p, const platform::Rect& uv, Color color) {
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back({{p.x, p.y}, {uv.x, uv.y}, color});
    vertices_.push_back({{p.x, p.y + p.height}, {uv.x, uv.y + uv.height}, color});
    vertices_.push_back({{p.x + p.width, p.y + p.height}, {uv.x + uv.width, uv.y + uv.height}, color});
    vertices_.push_back({{p.x + p.width, p.y}, {uv.x + uv.width, uv.y}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

// --- Graphic --------------------------------------------------------------------------------------------------

void Graphic::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    SetVerticesDirty();
}

const Texture* Graphic::MainTexture() const { return White().get(); }

void Graphic::PopulateMesh(DrawList& list) const { list.AddQuad(Rect().WorldRect(), {0, 0, 1, 1}, color_); }

void Graphic::SetVerticesDirty() {
    if (auto* canvas = Rect().GetCanvas()) canvas->SetVerticesDirty();
}

// --- Image ----------------------------------------------------------------------------------------------------

void Image::SetSprite(Sprite sprite) {
    sprite_ = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool preserve) {
    preserveAspect_ = preserve;
    SetVerticesDirty();
}

void Image::SetMaterialFloat(std::string_view name, float value) {
    // A shared material is copied before the first change so other images keep their look.
    if (!GetMaterial() || GetMaterial().use_count() > 1)
        SetMaterial(GetMaterial() ? std::make_shared<Material>(*GetMaterial()) : std::make_shared<Material>(std::shared_ptr<Shader>{}));
    GetMaterial()->SetFloat(name, value);
    SetVerticesDirty();
}

const Texture* Image::MainTexture() const { return sprite_.texture ? sprite_.texture.get() : White().get(); }

void Image::PopulateMesh(DrawList& list) const {
    platform::Rect box = Rect().WorldRect();
    platform::Rect uv{0, 0, 1, 1};
    if (sprite_.texture && sprite_.texture->Width() > 0 && sprite_.texture->Height() > 0) {
        const auto tw = static_cast<float>(sprite_.texture->Width());
        const auto th = static_cast<float>(sprite_.texture->Height());
        uv = {sprite_.rect.x / tw, sprite_.rect.y / th, sprite_.rect.width / tw, sprite_.rect.height / th};
    }
    if (preserveAspect_ && sprite_.rect.width > 0 && sprite_.rect.height > 0 && box.width > 0 && box.height > 0) {
        const float aspect = sprite_.rect.width / sprite_.rect.height;
        const Vector2 pivot = Rect().Pivot();
        if (box.width / box.height > aspect) {
            const float w = box.height * aspect;
            box.x += (box.width - w) * pivot.x;
            box.width = w;
        } else {
            const float h = box.width / aspect;
            box.y += (box.height - h) * pivot.y;
            box.height = h;
        }
    }
    list.AddQuad(box, uv, GetColor());
}

float Image::PreferredSize(Axis axis) const {
    return axis == Axis::Horizontal ? sprite_.rect.width : sprite_.rect.height;
}

void Image::SetNativeSize() {
    Rect().SetSizeWithCurrentAnchors(Axis::Horizontal, sprite_.rect.width);
    Rect().SetSizeWithCurrentAnchors(Axis::Vertical, sprite_.rect.height);
}

// --- RawImage -------------------------------------------------------------------------------------------------

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    SetVerticesDirty();
}

const Texture* RawImage::MainTexture() const { return texture_ ? texture_.get() : White().get(); }

void RawImage::PopulateMesh(DrawList& list) const { list.AddQuad(Rect().WorldRect(), uvRect, GetColor()); }

}  // namespace plotwave::platform::ui
