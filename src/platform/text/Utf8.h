#pragma once
// The one UTF-8 codec: every layer that reads, writes, converts or cuts UTF-8 text calls these, so a damaged
// line reads the same everywhere. Decoding never fails: each maximal ill-formed subpart (a lead byte and the
// continuation bytes that could still have completed it, or a lone bad byte) becomes one U+FFFD, as Unicode's
// recommended practice says. So "\xE3\x81" at the end is one U+FFFD, "\xC0\xAF" (overlong) and "\xED\xA0\x80"
// (an encoded surrogate) are one per byte.
//
// Needs nothing but the standard library: the codecs and storage below the renderer use it as well.

#include <cstddef>
#include <string>
#include <string_view>

namespace plotwave::platform {

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// One decoded step: the code point (U+FFFD when ill-formed), the bytes it took (at least one) and whether they
// were a well-formed sequence.
struct Utf8Step {
    char32_t codePoint = ReplacementCharacter;
    std::size_t length = 1;
    bool wellFormed = false;
};

// Decodes the sequence starting at text[at]. Requires at < text.size().
Utf8Step DecodeUtf8At(std::string_view text, std::size_t at);

// Decodes the code point at text[i] and moves i past it (past the ill-formed subpart for U+FFFD).
inline char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const Utf8Step step = DecodeUtf8At(text, i);
    i += step.length;
    return step.codePoint;
}

// All code points of a text.
std::u32string DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of c (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

// The text with every ill-formed subpart replaced; well-formed runs are copied in one piece.
std::string SanitizeUtf8(std::string_view bytes);
// Appends the same to `out`.
void AppendSanitizedUtf8(std::string& out, std::string_view bytes);

// --- UTF-16 ---------------------------------------------------------------------------------------------------

// Number of UTF-16 units the code point takes (2 above U+FFFF).
constexpr int Utf16Units(char32_t c) { return c > 0xFFFF ? 2 : 1; }
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends c as one unit or a surrogate pair (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf16(std::u16string& out, char32_t c);
std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// --- Cutting --------------------------------------------------------------------------------------------------

// Bytes of the longest prefix of at most `maxBytes` bytes that splits no well-formed sequence (an ill-formed
// subpart counts as one piece too, so the cut never creates a new one).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxBytes);
// Bytes of the first `count` code points (an ill-formed subpart counts as one); the whole text when shorter.
std::size_t Utf8PrefixForCodePoints(std::string_view text, std::size_t count);
// Bytes of the longest prefix of whole code points that takes at most `units` UTF-16 units.
std::size_t Utf8PrefixForUtf16Units(std::string_view text, std::size_t units);
inline std::string_view TruncateUtf8(std::string_view text, std::size_t maxBytes) {
    return text.substr(0, Utf8PrefixBytes(text, maxBytes));
}

}  // namespace plotwave::platform
