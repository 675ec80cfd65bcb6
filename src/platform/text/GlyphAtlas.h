#pragma once
// Glyphs rasterised once per pixel size into one Alpha8 texture, packed in shelves. The texture grows
// (doubling, up to 4096 pixels on a side) when it fills up; glyphs that still do not fit are logged
// and drawn as nothing.

#include "platform/render/Texture.h"
#include "platform/text/Font.h"

#include <map>
#include <memory>

namespace plotwave::platform {

struct AtlasGlyph {
    Rect pixels;        // where the coverage lies in the atlas texture
    int left = 0;       // pen to the bitmap's left edge
    int top = 0;        // baseline to the bitmap's top edge (up)
    float advance = 0;  // pixels
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int pixelSize);
    // The shared atlas of a pixel size (clamped to 1..256).
    static GlyphAtlas& For(int pixelSize);

    int PixelSize() const { return pixelSize_; }
    // The glyph of `codepoint` from `face`, rasterised on first use; null when it cannot be placed.
    const AtlasGlyph* Glyph(const FontFace& face, char32_t codepoint);
    const std::shared_ptr<Texture2D>& Texture() const { return texture_; }
    size_t GlyphCount() const { return glyphs_.size(); }

private:
    bool Place(const GlyphBitmap& bitmap, AtlasGlyph& glyph);
    bool Grow();
    int pixelSize_;
    int side_ = 256;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::shared_ptr<Texture2D> texture_;
    std::map<std::pair<const FontFace*, char32_t>, AtlasGlyph> glyphs_;
    std::map<std::pair<const FontFace*, char32_t>, GlyphBitmap> bitmaps_;  // kept to repack on growth
};

}  // namespace plotwave::platform
