#pragma once
// Fonts through FreeType: one face per file, and the bundled list the app draws and measures with.
// Sizes are in pixels per em; advances and line metrics come back in the same unit, unhinted, so a
// width measured at one size scales exactly to another.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

std::string_view FontStyleName(FontStyle style);

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;        // pen to the bitmap's left edge, pixels
    int top = 0;         // baseline to the bitmap's top edge, pixels (up)
    float advance = 0;   // pixels
    std::vector<uint8_t> coverage;  // width * height, bottom row first
};

struct LineMetrics {
    float ascender = 0;   // above the baseline, pixels
    float descender = 0;  // below the baseline, pixels (positive)
    float lineHeight = 0; // baseline to baseline
};

class FontFace {
public:
    // Null, with the reason in `error`, when the file is missing or not a font.
    static std::unique_ptr<FontFace> Open(const std::filesystem::path& file, std::string* error = nullptr);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Family() const { return family_; }
    bool HasGlyph(char32_t codepoint) const;
    // Horizontal advance at `pixelSize` (the missing-glyph box's when the font lacks it).
    float Advance(char32_t codepoint, float pixelSize) const;
    LineMetrics Metrics(float pixelSize) const;
    // Rasterises one glyph at a whole pixel size (1..512); false when FreeType cannot.
    bool Render(char32_t codepoint, int pixelSize, GlyphBitmap& out) const;

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::string family_;
};

// The fonts the app ships with, in fallback order, read from assets/fonts/fonts.list
// ("family | style | file" lines). A glyph is taken from the first font of the wanted style that has
// it, then from any font of another style that has it, else drawn as the first font's missing box.
class FontLibrary {
public:
    // Fonts that cannot be opened are logged and left out.
    static std::unique_ptr<FontLibrary> Load(const std::filesystem::path& listFile);
    // The app's list (assets folder of the build or PLOTWAVE_ASSETS); empty when nothing loads.
    static FontLibrary& Default();

    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }
    // The face that draws `codepoint` in `style`; null only when the library is empty.
    const FontFace* FaceFor(char32_t codepoint, FontStyle style) const;
    // The main face of a style (for line metrics).
    const FontFace* Primary(FontStyle style) const;
    std::vector<std::string> Families() const;

private:
    struct Entry {
        std::string family;
        FontStyle style;
        std::unique_ptr<FontFace> face;
    };
    std::vector<Entry> entries_;
};

}  // namespace plotwave::platform
