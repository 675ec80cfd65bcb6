#include "platform/text/TextMetrics.h"

#include "platform/text/Utf8.h"

namespace plotwave::platform {

float TextMetrics::Width(std::string_view utf8, float size, FontStyle style) const {
    float width = 0;
    for (char32_t c : DecodeUtf8(utf8))
        if (c != U'\n' && c != U'\r') width += Advance(c, size, style);
    return width;
}

float FontMetrics::Advance(char32_t codepoint, float size, FontStyle style) const {
    const FontFace* face = library_.FaceFor(codepoint, style);
    return face ? face->Advance(codepoint, size) : 0.0f;
}

float FontMetrics::LineHeight(float size, FontStyle style) const {
    const FontFace* face = library_.Primary(style);
    return face ? face->Metrics(size).lineHeight : 0.0f;
}

bool MonospaceMetrics::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float MonospaceMetrics::Advance(char32_t codepoint, float size, FontStyle) const {
    return IsWide(codepoint) ? size : size * 0.5f;
}

float MonospaceMetrics::LineHeight(float size, FontStyle) const {
    return size * 1.2f;
}

}  // namespace plotwave::platform
