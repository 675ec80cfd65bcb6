#pragma once
// The text-mesh renderer: one line (or several, split at '\n') of text in the scene, built from the
// bundled fonts. Draws with a "Text/Default" material of its own unless one is set; the glyph atlas
// becomes the material's "_MainTex" and the colour the vertex colour.

#include "platform/render/Renderer.h"
#include "platform/text/TextMeshBuilder.h"

namespace plotwave::platform {

class TextMesh : public Renderer {
public:
    const std::string& Text() const { return settings_.text; }
    void SetText(std::string text);
    int FontSize() const { return settings_.fontSize; }
    void SetFontSize(int size);
    float CharacterSize() const { return settings_.characterSize; }
    void SetCharacterSize(float size);
    Color GetColor() const { return settings_.color; }
    void SetColor(Color color);
    TextAnchor Anchor() const { return settings_.anchor; }
    void SetAnchor(TextAnchor anchor);
    TextAlignment Alignment() const { return settings_.alignment; }
    void SetAlignment(TextAlignment alignment);
    FontStyle Style() const { return settings_.style; }
    void SetStyle(FontStyle style);
    void SetLineSpacing(float spacing);
    void SetMaterial(std::shared_ptr<Material> material) override;

    // The box of the laid-out text (advances and line heights), whatever the glyph shapes.
    Bounds LocalBounds() const override;
    void Collect(std::vector<DrawItem>& out) override;

private:
    void Rebuild() const;
    TextMeshSettings settings_;
    mutable TextMeshResult built_;
    mutable bool dirty_ = true;
};

}  // namespace plotwave::platform
