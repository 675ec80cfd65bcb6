/*
 * Turns a tree of UI objects into vertices, indices and batches, and those into the draws of a
 * render pass. Build walks the tree, and each enabled graphic sets the current material and
 * texture before its PopulateMesh appends quads to the last batch. FillPass then puts all the
 * geometry into one mesh and adds a draw for each batch that has indices, with its material from
 * MaterialFor. The setters of the graphic classes report changes to the canvas through
 * SetVerticesDirty.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Shader.h"
#include "platform/ui/Canvas.h"

namespace plotwave::platform::ui {

// --- DrawList -------------------------------------------------------------------------------------------------

void DrawList::Build(SceneObject& root) {
    // Only the results of the last build are dropped; mesh_ and the materials_ cache carry over to
    // the next one.
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    graphics_.clear();
    material_ = nullptr;
    Visit(root);
}

void DrawList::Visit(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    const RectTransform* rect = RectTransform::Of(object);
    if (auto* graphic = rect ? rect->Parts().graphic : nullptr; graphic && graphic->Enabled()) {
        // Must be set before UseTexture, which compares both texture and material to decide
        // whether a new batch is needed.
        material_ = graphic->GetMaterial().get();
        UseTexture(graphic->MainTexture());
        graphic->PopulateMesh(*this);
        graphics_.push_back(graphic);
    }
    // Children come after their parent and so are drawn over it, the order CollectHits walks in
    // reverse. A disabled graphic hides only itself, while an inactive object ends the walk for
    // its whole subtree.
    for (SceneObject* child : object.Children()) Visit(*child);
}

void DrawList::AddQuad(const platform::Rect& p, const platform::Rect& uv, Color color) {
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back({{p.x, p.y}, {uv.x, uv.y}, color});
    vertices_.push_back({{p.x, p.y + p.height}, {uv.x, uv.y + uv.height}, color});
    vertices_.push_back({{p.x + p.width, p.y + p.height}, {uv.x + uv.width, uv.y + uv.height}, color});
    vertices_.push_back({{p.x + p.width, p.y}, {uv.x + uv.width, uv.y}, color});
    // The corners run from (x, y) by way of y + height round to x + width, and the two triangles
    // share the diagonal from corner 0 to corner 2. For the second quad base is 4, which gives 4,
    // 5, 6 and 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
    // A quad added before any UseTexture call still needs a batch to count it, so it gets a white
    // one.
    if (batches_.empty()) batches_.push_back({Texture2D::White(), material_, 0, 0});
    batches_.back().indexCount += 6;
}

void DrawList::UseTexture(std::shared_ptr<Texture> texture) {
    // Only neighbours in drawing order are merged: textures A, A, B, A under one material give
    // three batches, because joining the last A to the first would draw it beneath B.
    if (!batches_.empty() && batches_.back().texture == texture && batches_.back().material == material_) return;
    batches_.push_back({std::move(texture), material_, static_cast<uint32_t>(indices_.size()), 0});
}

std::shared_ptr<Material> DrawList::MaterialFor(const DrawBatch& batch) {
    const Texture* texture = batch.texture.get();
    // The batch holds a bare pointer, so the shared owner is recovered from the graphics of this
    // build. If none of them holds that material now, the search falls through to the materials
    // made per texture.
    if (batch.material) {
        for (Graphic* graphic : graphics_)
            if (graphic->GetMaterial().get() == batch.material) return graphic->GetMaterial();
    }
    for (const auto& [key, material] : materials_)
        if (key == texture) return material;
    // Alpha-only textures (glyph atlases) give coverage, not colour.
    const auto* picture = dynamic_cast<const Texture2D*>(texture);
    const bool coverage = picture && picture->Format() == TextureFormat::Alpha8;
    auto material = std::make_shared<Material>(Shader::Find(coverage ? "Text/Default" : "Sprites/Default"));
    material->SetMainTexture(batch.texture);
    materials_.emplace_back(texture, material);
    return material;
}

void DrawList::FillPass(RenderPass& pass, Vec2i screen) {
    if (!mesh_) mesh_ = std::make_shared<Mesh>();
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    positions.reserve(vertices_.size());
    uvs.reserve(vertices_.size());
    colors.reserve(vertices_.size());
    for (const UiVertex& v : vertices_) {
        positions.push_back({v.position.x, v.position.y, 0});
        uvs.push_back(v.uv);
        colors.push_back(v.color);
    }
    mesh_->Clear();
    mesh_->SetVertices(std::move(positions));
    mesh_->SetUVs(std::move(uvs));
    mesh_->SetColors(std::move(colors));
    mesh_->SetIndices(indices_);
    pass.camera = "UI";
    pass.clear = ClearMode::Nothing;
    pass.viewProjection = Matrix4x4::Ortho(0, static_cast<float>(screen.x), 0, static_cast<float>(screen.y), -1, 1);
    pass.draws.clear();
    for (const DrawBatch& batch : batches_) {
        // UseTexture opens a batch before any quad exists, so a graphic that appends nothing
        // leaves an empty one behind.
        if (batch.indexCount == 0) continue;
        DrawItem item;
        item.path = "UI";
        item.kind = DrawKind::Sprite;
        item.mesh = mesh_;
        item.material = MaterialFor(batch);
        // The draws share one mesh and differ only in their material and index range.
        item.indexStart = batch.indexStart;
        item.indexCount = batch.indexCount;
        pass.draws.push_back(std::move(item));
    }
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

std::shared_ptr<Texture> Graphic::MainTexture() const { return White(); }

void Graphic::PopulateMesh(DrawList& list) const { list.AddQuad(Rect().WorldRect(), {0, 0, 1, 1}, color_); }

void Graphic::SetVerticesDirty() {
    // A graphic with no canvas has nobody to tell, and the change is simply stored.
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

// GetMaterial returns a reference, so reading use_count through it adds no owner: a count of 1
// means this image alone holds the material and may change it in place. An image without a
// material starts from one built with a null shader.
void Image::SetMaterialFloat(std::string_view name, float value) {
    // A shared material is copied before the first change so other images keep their look.
    if (!GetMaterial() || GetMaterial().use_count() > 1)
        SetMaterial(GetMaterial() ? std::make_shared<Material>(*GetMaterial()) : std::make_shared<Material>(std::shared_ptr<Shader>{}));
    GetMaterial()->SetFloat(name, value);
    SetVerticesDirty();
}

std::shared_ptr<Texture> Image::MainTexture() const { return sprite_.texture ? sprite_.texture : White(); }

void Image::PopulateMesh(DrawList& list) const {
    platform::Rect box = Rect().WorldRect();
    platform::Rect uv{0, 0, 1, 1};
    if (sprite_.texture && sprite_.texture->Width() > 0 && sprite_.texture->Height() > 0) {
        const auto tw = static_cast<float>(sprite_.texture->Width());
        const auto th = static_cast<float>(sprite_.texture->Height());
        // Pixels become fractions of the texture: the part (64, 32, 128, 64) of a 256 by 128
        // texture gives uv (0.25, 0.25, 0.5, 0.5). Without a usable texture the full 0 to 1 range
        // stays, which also avoids dividing by zero.
        uv = {sprite_.rect.x / tw, sprite_.rect.y / th, sprite_.rect.width / tw, sprite_.rect.height / th};
    }
    if (preserveAspect_ && sprite_.rect.width > 0 && sprite_.rect.height > 0 && box.width > 0 && box.height > 0) {
        const float aspect = sprite_.rect.width / sprite_.rect.height;
        const Vector2 pivot = Rect().Pivot();
        // The box is shrunk on its longer side and the pivot shares out what is left over. A
        // square sprite in a 200 by 100 box gets width 100, and with pivot 0.5 its x moves right
        // by 50.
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
    // Reads the sprite's rectangle rather than the texture's size, so a sprite cut from a larger
    // texture reports just its own part.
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

std::shared_ptr<Texture> RawImage::MainTexture() const { return texture_ ? texture_ : White(); }

// uvRect is a public field, so assigning it marks nothing dirty by itself.
void RawImage::PopulateMesh(DrawList& list) const { list.AddQuad(Rect().WorldRect(), uvRect, GetColor()); }

}  // namespace plotwave::platform::ui
