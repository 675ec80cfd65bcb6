#include "story/TextLayout.h"

#include "platform/core/Log.h"
#include "platform/text/Utf8.h"

#include <unicode/uchar.h>

#include <exception>

namespace plotwave::story {

namespace {

bool InCategories(char32_t c, uint32_t mask) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0; }

// The marker, "..." and earlier line breaks go before counting; the order matters ("..\n." stays three dots).
std::u16string NormaliseForWrapping(std::u16string_view text) {
    std::u16string noMarker;
    noMarker.reserve(text.size());
    for (char16_t c : text) {
        if (c != TextLayout::Marker) noMarker.push_back(c);
    }
    std::u16string out;
    out.reserve(noMarker.size());
    for (size_t i = 0; i < noMarker.size(); ++i) {
        if (noMarker.compare(i, 3, u"...") == 0) {
            out.push_back(u'…');
            i += 2;
        } else if (noMarker[i] != u'\r' && noMarker[i] != u'\n') {
            out.push_back(noMarker[i]);
        }
    }
    return out;
}

bool InsidePair(std::u16string_view text, size_t pos) {
    return pos > 0 && pos < text.size() && platform::IsLowSurrogate(text[pos]) &&
           platform::IsHighSurrogate(text[pos - 1]);
}

// A position between the two halves of a surrogate pair is never a line start.
bool CanStartLineAt(std::u16string_view text, size_t pos) {
    return !InsidePair(text, pos) && TextLayout::CanStartLine(text[pos]);
}

}  // namespace

bool TextLayout::CanStartLine(char32_t c) {
    if (InCategories(c, U_GC_P_MASK)) return false;
    return c > 0xFFFF || NoLineStart.find(static_cast<char16_t>(c)) == std::u16string_view::npos;
}

bool TextLayout::IsCjkText(std::u16string_view text) {
    int cjk = 0;
    int other = 0;
    for (char16_t c : text) {
        if (c < 0x21 || c == Marker || InCategories(c, U_GC_Z_MASK | U_GC_N_MASK | U_GC_P_MASK)) continue;
        const bool isCjk = (c >= 0x4E00 && c <= 0x9FBF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF);
        isCjk ? ++cjk : ++other;
    }
    return other < 2 * cjk;
}

bool TextLayout::IsCjkText(std::string_view utf8) { return IsCjkText(platform::Utf8ToUtf16(utf8)); }

std::u16string TextLayout::WrapLines(std::u16string_view text, int lineLength) {
    if (lineLength < 1 || text.empty()) return std::u16string(text);
    std::u16string out;
    try {
        const std::u16string line = NormaliseForWrapping(text);
        const size_t length = static_cast<size_t>(lineLength);
        const size_t half = length / 2;
        out.reserve(line.size() + line.size() / length + 1);
        size_t start = 0;
        while (start + length < line.size()) {
            size_t i = length;
            while (i >= 1 && !CanStartLineAt(line, start + i)) --i;
            size_t cut = (i == 0 || i < half) ? length : i;
            // A hard cut inside a pair moves back one; with one-unit lines the pair stays whole instead.
            if (InsidePair(line, start + cut)) cut = cut > 1 ? cut - 1 : cut + 1;
            if (start + cut >= line.size()) break;
            out.append(line, start, cut);
            out.push_back(u'\n');
            start += cut;
        }
        out.append(line, start, std::u16string::npos);
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("Story: could not wrap a text line: ") + e.what());
    }
    return out;
}

std::string TextLayout::WrapLines(std::string_view utf8, int lineLength) {
    if (lineLength < 1 || utf8.empty()) return std::string(utf8);
    return platform::Utf16ToUtf8(WrapLines(platform::Utf8ToUtf16(utf8), lineLength));
}

}  // namespace plotwave::story
