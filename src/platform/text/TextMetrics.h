#pragma once
// Text measurement for layout code: glyph advances and line heights at a size and style. The real
// one reads the bundled fonts; the monospace one gives exact numbers for unit tests.

#include "platform/text/Font.h"

#include <string_view>

namespace plotwave::platform {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Advance of one character at `size` pixels per em.
    virtual float Advance(char32_t codepoint, float size, FontStyle style = FontStyle::Normal) const = 0;
    virtual float LineHeight(float size, FontStyle style = FontStyle::Normal) const = 0;
    // Sum of the advances of a UTF-8 text (no kerning; a line feed counts nothing).
    float Width(std::string_view utf8, float size, FontStyle style = FontStyle::Normal) const;
    // The fonts behind the numbers, for drawing glyphs; null for metrics that have none.
    virtual const FontLibrary* Library() const { return nullptr; }
};

// Advances from the bundled fonts through FreeType.
class FontMetrics : public TextMetrics {
public:
    explicit FontMetrics(const FontLibrary& library = FontLibrary::Default()) : library_(library) {}
    float Advance(char32_t codepoint, float size, FontStyle style = FontStyle::Normal) const override;
    float LineHeight(float size, FontStyle style = FontStyle::Normal) const override;
    const FontLibrary* Library() const override { return &library_; }

private:
    const FontLibrary& library_;
};

// Every character is half an em wide, wide (East Asian) characters a whole em; lines are 1.2 em.
class MonospaceMetrics : public TextMetrics {
public:
    float Advance(char32_t codepoint, float size, FontStyle style = FontStyle::Normal) const override;
    float LineHeight(float size, FontStyle style = FontStyle::Normal) const override;
    static bool IsWide(char32_t codepoint);
};

}  // namespace plotwave::platform
