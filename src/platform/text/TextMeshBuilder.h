#pragma once
// Builds the mesh of a text mesh: one quad per glyph over the glyph atlas of the font size.
// Size rule: one em is fontSize * characterSize / 10 local units; the atlas is rasterised at
// fontSize pixels. Lines break at '\n'; the block is placed by its anchor and lines are aligned
// inside it. Bounds cover the advances and line heights, not the ink.

#include "platform/render/Mesh.h"
#include "platform/text/GlyphAtlas.h"

#include <memory>
#include <string>

namespace plotwave::platform {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };
enum class TextAlignment { Left, Center, Right };

struct TextMeshSettings {
    std::string text;
    int fontSize = 13;          // 0 or less: 13
    float characterSize = 1;
    float lineSpacing = 1;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    FontStyle style = FontStyle::Normal;
    Color color{1, 1, 1, 1};
};

struct TextMeshResult {
    std::shared_ptr<Mesh> mesh;          // never null; empty for an empty text
    std::shared_ptr<Texture2D> atlas;    // the texture the UVs point into
    Bounds bounds;                       // local
    int lines = 0;
};

TextMeshResult BuildTextMesh(const TextMeshSettings& settings, const FontLibrary& library = FontLibrary::Default());

}  // namespace plotwave::platform
