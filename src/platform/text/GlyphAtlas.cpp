#include "platform/text/GlyphAtlas.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstring>

namespace plotwave::platform {

namespace {
constexpr int kMaxSide = 4096;
}

GlyphAtlas::GlyphAtlas(int pixelSize) : pixelSize_(std::clamp(pixelSize, 1, 256)) {
    texture_ = Texture2D::Create(side_, side_, TextureFormat::Alpha8);
    texture_->SetName("glyphs " + std::to_string(pixelSize_) + "px");
    texture_->SetWrap(WrapMode::Clamp);
}

GlyphAtlas& GlyphAtlas::For(int pixelSize) {
    static std::map<int, std::unique_ptr<GlyphAtlas>> atlases;
    int size = std::clamp(pixelSize, 1, 256);
    auto& atlas = atlases[size];
    if (!atlas) atlas = std::make_unique<GlyphAtlas>(size);
    return *atlas;
}

bool GlyphAtlas::Place(const GlyphBitmap& bitmap, AtlasGlyph& glyph) {
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    glyph.advance = bitmap.advance;
    if (bitmap.width == 0 || bitmap.height == 0) {
        glyph.pixels = {0, 0, 0, 0};
        return true;
    }
    if (bitmap.width + 2 > side_ || bitmap.height + 2 > side_) return false;
    if (shelfX_ + bitmap.width + 1 > side_) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + bitmap.height + 1 > side_) return false;
    uint8_t* pixels = texture_->MutableData().data();
    for (int row = 0; row < bitmap.height; ++row)
        std::memcpy(pixels + static_cast<size_t>(shelfY_ + row) * static_cast<size_t>(side_) + static_cast<size_t>(shelfX_),
                    &bitmap.coverage[static_cast<size_t>(row) * static_cast<size_t>(bitmap.width)],
                    static_cast<size_t>(bitmap.width));
    glyph.pixels = {static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(bitmap.width),
                    static_cast<float>(bitmap.height)};
    shelfX_ += bitmap.width + 1;
    shelfHeight_ = std::max(shelfHeight_, bitmap.height);
    return true;
}

bool GlyphAtlas::Grow() {
    if (side_ >= kMaxSide) return false;
    side_ *= 2;
    auto grown = Texture2D::Create(side_, side_, TextureFormat::Alpha8);
    grown->SetName(texture_->Name());
    grown->SetWrap(WrapMode::Clamp);
    // Meshes built earlier keep the old texture and their old UVs, so both stay valid.
    texture_ = grown;
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    for (auto& [key, glyph] : glyphs_)
        if (!Place(bitmaps_[key], glyph)) return false;
    return true;
}

const AtlasGlyph* GlyphAtlas::Glyph(const FontFace& face, char32_t codepoint) {
    auto key = std::make_pair(&face, codepoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    GlyphBitmap bitmap;
    if (!face.Render(codepoint, pixelSize_, bitmap)) return nullptr;
    AtlasGlyph glyph;
    while (!Place(bitmap, glyph)) {
        if (!Grow()) {
            Log::Warning("Text: the glyph atlas of " + std::to_string(pixelSize_) + " px is full");
            return nullptr;
        }
    }
    texture_->Apply();
    bitmaps_[key] = std::move(bitmap);
    return &(glyphs_[key] = glyph);
}

}  // namespace plotwave::platform
