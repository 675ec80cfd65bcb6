#include "platform/text/TextMesh.h"

namespace plotwave::platform {

void TextMesh::SetText(std::string text) {
    if (text == settings_.text) return;
    settings_.text = std::move(text);
    dirty_ = true;
}

void TextMesh::SetFontSize(int size) {
    settings_.fontSize = size;
    dirty_ = true;
}

void TextMesh::SetCharacterSize(float size) {
    settings_.characterSize = size;
    dirty_ = true;
}

void TextMesh::SetColor(Color color) {
    settings_.color = color;
    dirty_ = true;
}

void TextMesh::SetAnchor(TextAnchor anchor) {
    settings_.anchor = anchor;
    dirty_ = true;
}

void TextMesh::SetAlignment(TextAlignment alignment) {
    settings_.alignment = alignment;
    dirty_ = true;
}

void TextMesh::SetStyle(FontStyle style) {
    settings_.style = style;
    dirty_ = true;
}

void TextMesh::SetLineSpacing(float spacing) {
    settings_.lineSpacing = spacing;
    dirty_ = true;
}

void TextMesh::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    dirty_ = true;
}

void TextMesh::Rebuild() const {
    built_ = BuildTextMesh(settings_);
    dirty_ = false;
}

Bounds TextMesh::LocalBounds() const {
    if (dirty_) Rebuild();
    return built_.bounds;
}

void TextMesh::Collect(std::vector<DrawItem>& out) {
    bool rebuilt = dirty_;
    if (dirty_) Rebuild();
    if (!material_) {
        material_ = std::make_shared<Material>(ShaderCatalogue::Default().Find("Text/Default"));
        rebuilt = true;
    }
    if (!material_->GetShader()) return;
    if (rebuilt) material_->SetMainTexture(built_.atlas);
    if (built_.mesh->Indices().empty()) return;
    DrawItem& item = out.emplace_back();
    FillCommon(item);
    item.kind = DrawKind::Text;
    item.mesh = built_.mesh;
    item.material = material_;
    item.block = block_;
}

}  // namespace plotwave::platform
