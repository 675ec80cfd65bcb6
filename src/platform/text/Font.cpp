#include "platform/text/Font.h"

#include "platform/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#ifndef PLOTWAVE_ASSETS_DIR
#define PLOTWAVE_ASSETS_DIR "assets"
#endif

namespace plotwave::platform {

std::string_view FontStyleName(FontStyle style) {
    switch (style) {
        case FontStyle::Normal: return "Normal";
        case FontStyle::Bold: return "Bold";
        case FontStyle::Italic: return "Italic";
        case FontStyle::BoldItalic: return "BoldItalic";
    }
    return "Normal";
}

namespace {
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Log::Error("Text: FreeType did not start");
        return l;
    }();
    return library;
}
}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    mutable long sizeSet = -1;  // 26.6 pixel size currently set on the face
    void SetSize(float pixelSize) const {
        long size = std::lround(std::clamp(pixelSize, 1.0f, 4096.0f) * 64.0f);
        if (size == sizeSet) return;
        FT_Set_Char_Size(face, 0, size, 72, 72);
        sizeSet = size;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    family_ = impl_->face->family_name ? impl_->face->family_name : "";
}

FontFace::~FontFace() {
    if (impl_ && impl_->face) FT_Done_Face(impl_->face);
}

std::unique_ptr<FontFace> FontFace::Open(const std::filesystem::path& file, std::string* error) {
    FT_Library library = Library();
    auto impl = std::make_unique<Impl>();
    if (!library || FT_New_Face(library, file.string().c_str(), 0, &impl->face) != 0 || !impl->face) {
        if (error) *error = "could not open font '" + file.string() + "'";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face)) {
        FT_Done_Face(impl->face);
        if (error) *error = "font '" + file.string() + "' is not scalable";
        return nullptr;
    }
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    return std::unique_ptr<FontFace>(new FontFace(std::move(impl)));
}

bool FontFace::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

float FontFace::Advance(char32_t codepoint, float pixelSize) const {
    impl_->SetSize(pixelSize);
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    float exact = static_cast<float>(impl_->face->glyph->linearHoriAdvance) / 65536.0f;
    // The face is set to a rounded 26.6 size; scale to the exact size asked for.
    return exact * pixelSize / (static_cast<float>(impl_->sizeSet) / 64.0f);
}

LineMetrics FontFace::Metrics(float pixelSize) const {
    FT_Face f = impl_->face;
    float scale = pixelSize / static_cast<float>(f->units_per_EM);
    return {f->ascender * scale, -f->descender * scale, f->height * scale};
}

bool FontFace::Render(char32_t codepoint, int pixelSize, GlyphBitmap& out) const {
    impl_->SetSize(static_cast<float>(std::clamp(pixelSize, 1, 512)));
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot g = impl_->face->glyph;
    const FT_Bitmap& bitmap = g->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = static_cast<float>(g->linearHoriAdvance) / 65536.0f;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::copy_n(src, out.width, &out.coverage[static_cast<size_t>(out.height - 1 - row) * static_cast<size_t>(out.width)]);
    }
    return true;
}

std::unique_ptr<FontLibrary> FontLibrary::Load(const std::filesystem::path& listFile) {
    auto library = std::make_unique<FontLibrary>();
    std::ifstream in(listFile);
    if (!in) {
        Log::Error("Text: font list '" + listFile.string() + "' is missing");
        return library;
    }
    auto trim = [](std::string s) {
        size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t p1 = line.find('|'), p2 = p1 == std::string::npos ? p1 : line.find('|', p1 + 1);
        if (p2 == std::string::npos) {
            Log::Error("Text: font list line skipped: '" + line + "'");
            continue;
        }
        std::string family = trim(line.substr(0, p1)), styleName = trim(line.substr(p1 + 1, p2 - p1 - 1));
        std::filesystem::path file = trim(line.substr(p2 + 1));
        FontStyle style = FontStyle::Normal;
        if (styleName == "Bold") style = FontStyle::Bold;
        else if (styleName == "Italic") style = FontStyle::Italic;
        else if (styleName == "BoldItalic") style = FontStyle::BoldItalic;
        else if (styleName != "Normal") {
            Log::Error("Text: unknown font style '" + styleName + "'");
            continue;
        }
        if (file.is_relative()) file = listFile.parent_path() / file;
        std::string error;
        auto face = FontFace::Open(file, &error);
        if (!face) {
            Log::Error("Text: " + error);
            continue;
        }
        library->entries_.push_back({family, style, std::move(face)});
    }
    return library;
}

FontLibrary& FontLibrary::Default() {
    static std::unique_ptr<FontLibrary> library = [] {
        std::filesystem::path assets = PLOTWAVE_ASSETS_DIR;
        if (const char* env = std::getenv("PLOTWAVE_ASSETS"); env && *env) assets = env;
        return Load(assets / "fonts" / "fonts.list");
    }();
    return *library;
}

const FontFace* FontLibrary::Primary(FontStyle style) const {
    for (const auto& e : entries_)
        if (e.style == style) return e.face.get();
    for (const auto& e : entries_)
        if (e.style == FontStyle::Normal) return e.face.get();
    return entries_.empty() ? nullptr : entries_.front().face.get();
}

const FontFace* FontLibrary::FaceFor(char32_t codepoint, FontStyle style) const {
    for (const auto& e : entries_)
        if (e.style == style && e.face->HasGlyph(codepoint)) return e.face.get();
    for (const auto& e : entries_)
        if (e.face->HasGlyph(codepoint)) return e.face.get();
    return Primary(style);
}

std::vector<std::string> FontLibrary::Families() const {
    std::vector<std::string> families;
    for (const auto& e : entries_)
        if (std::find(families.begin(), families.end(), e.family) == families.end()) families.push_back(e.family);
    return families;
}

}  // namespace plotwave::platform
