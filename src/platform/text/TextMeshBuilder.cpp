#include "platform/text/TextMeshBuilder.h"

#include "platform/text/Utf8.h"

#include <algorithm>

namespace plotwave::platform {

TextMeshResult BuildTextMesh(const TextMeshSettings& settings, const FontLibrary& library) {
    TextMeshResult result;
    result.mesh = std::make_shared<Mesh>();
    result.mesh->name = "text";
    int pixelSize = std::clamp(settings.fontSize > 0 ? settings.fontSize : 13, 1, 256);
    GlyphAtlas& atlas = GlyphAtlas::For(pixelSize);
    const FontFace* primary = library.Primary(settings.style);
    if (!primary) {
        result.atlas = atlas.Texture();
        return result;
    }
    // Everything is laid out in atlas pixels and scaled to local units at the end.
    float unit = static_cast<float>(settings.fontSize > 0 ? settings.fontSize : 13) * settings.characterSize /
                 10.0f / static_cast<float>(pixelSize);
    LineMetrics metrics = primary->Metrics(static_cast<float>(pixelSize));
    float lineStep = metrics.lineHeight * settings.lineSpacing;

    std::vector<std::u32string> lines{{}};
    for (char32_t c : DecodeUtf8(settings.text)) {
        if (c == U'\n') lines.emplace_back();
        else if (c != U'\r') lines.back().push_back(c);
    }
    std::vector<float> widths;  // this pass also rasterises every glyph the text needs
    for (const auto& line : lines) {
        float w = 0;
        for (char32_t c : line) {
            const FontFace* face = library.FaceFor(c, settings.style);
            if (const AtlasGlyph* g = atlas.Glyph(*face, c)) w += g->advance;
        }
        widths.push_back(w);
    }
    float blockWidth = *std::max_element(widths.begin(), widths.end());
    float blockHeight = lineStep * static_cast<float>(lines.size());
    int column = static_cast<int>(settings.anchor) % 3, row = static_cast<int>(settings.anchor) / 3;
    float left = column == 0 ? 0 : column == 1 ? -blockWidth / 2 : -blockWidth;
    float top = row == 0 ? 0 : row == 1 ? blockHeight / 2 : blockHeight;

    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    auto side = static_cast<float>(atlas.Texture()->Width());
    for (size_t i = 0; i < lines.size(); ++i) {
        float slack = blockWidth - widths[i];
        float pen = left + (settings.alignment == TextAlignment::Left     ? 0
                            : settings.alignment == TextAlignment::Center ? slack / 2
                                                                          : slack);
        float baseline = top - metrics.ascender - lineStep * static_cast<float>(i);
        for (char32_t c : lines[i]) {
            const FontFace* face = library.FaceFor(c, settings.style);
            const AtlasGlyph* g = atlas.Glyph(*face, c);
            if (!g) continue;
            if (g->pixels.width > 0) {
                float x0 = pen + static_cast<float>(g->left), y1 = baseline + static_cast<float>(g->top);
                float x1 = x0 + g->pixels.width, y0 = y1 - g->pixels.height;
                auto base = static_cast<uint32_t>(vertices.size());
                vertices.insert(vertices.end(), {{x0 * unit, y0 * unit, 0}, {x1 * unit, y0 * unit, 0},
                                                 {x1 * unit, y1 * unit, 0}, {x0 * unit, y1 * unit, 0}});
                float u0 = g->pixels.x / side, v0 = g->pixels.y / side;
                float u1 = (g->pixels.x + g->pixels.width) / side, v1 = (g->pixels.y + g->pixels.height) / side;
                uvs.insert(uvs.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
                colors.insert(colors.end(), 4, settings.color);
                indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
            }
            pen += g->advance;
        }
    }
    // The width pass above placed every glyph, so any growth of the atlas happened before a UV was
    // taken: the UVs point into the final texture.
    result.atlas = atlas.Texture();
    result.mesh->SetVertices(std::move(vertices));
    result.mesh->SetUVs(std::move(uvs));
    result.mesh->SetColors(std::move(colors));
    result.mesh->SetIndices(std::move(indices));
    result.bounds = Bounds::FromMinMax({left * unit, (top - blockHeight) * unit, 0},
                                       {(left + blockWidth) * unit, top * unit, 0});
    result.lines = static_cast<int>(lines.size());
    return result;
}

}  // namespace plotwave::platform
