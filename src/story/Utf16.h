#pragma once
// UTF-8 <-> UTF-16 for the story text operations that count 16-bit units (line wrapping, typing).
// Story text is UTF-8 everywhere else; invalid input never fails: each bad byte or lone surrogate
// becomes U+FFFD, so a damaged line still shows and wraps.

#include <cstddef>
#include <string>
#include <string_view>

namespace plotwave::story {

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// Decodes the code point at text[i] and moves i past it. An invalid, overlong or truncated
// sequence (or an encoded surrogate) gives U+FFFD and moves i by one byte. Requires i < size.
char32_t DecodeUtf8(std::string_view text, size_t& i);

// Number of UTF-16 units the code point takes (2 above U+FFFF).
constexpr int Utf16Units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of c (U+FFFD for a surrogate or a value above U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace plotwave::story
