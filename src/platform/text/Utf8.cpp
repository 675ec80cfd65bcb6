#include "platform/text/Utf8.h"

namespace plotwave::platform {

Utf8Step DecodeUtf8At(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;  // the range the second byte may take
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // below is overlong
        if (lead == 0xED) high = 0x9F;  // above is a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // below is overlong
        if (lead == 0xF4) high = 0x8F;  // above is beyond U+10FFFF
    } else {
        return {};  // a continuation byte, C0, C1 or F5 and above: never a lead
    }
    std::size_t good = 1;
    for (; good < length && at + good < text.size(); ++good) {
        const unsigned char next = byte(at + good);
        if (next < (good == 1 ? low : 0x80) || next > (good == 1 ? high : 0xBF)) break;
        c = (c << 6) | (next & 0x3F);
    }
    if (good < length) return {ReplacementCharacter, good, false};
    return {c, length, true};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(NextCodePoint(text, i));
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) c = ReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

void AppendSanitizedUtf8(std::string& out, std::string_view bytes) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = DecodeUtf8At(bytes, i);
        if (!step.wellFormed) {
            out.append(bytes.substr(runStart, i - runStart));
            AppendUtf8(out, ReplacementCharacter);
            runStart = i + step.length;
        }
        i += step.length;
    }
    out.append(bytes.substr(runStart));
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    AppendSanitizedUtf8(out, bytes);
    return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) c = ReplacementCharacter;
    if (c > 0xFFFF) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) AppendUtf16(out, NextCodePoint(utf8, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD here
    }
    return out;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxBytes) {
    if (maxBytes >= text.size()) return text.size();
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = i + DecodeUtf8At(text, i).length;
        if (next > maxBytes) break;
        i = next;
    }
    return i;
}

std::size_t Utf8PrefixForCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (; i < text.size() && count > 0; --count) i += DecodeUtf8At(text, i).length;
    return i;
}

std::size_t Utf8PrefixForUtf16Units(std::string_view text, std::size_t units) {
    std::size_t i = 0;
    while (i < text.size() && units > 0) {
        const Utf8Step step = DecodeUtf8At(text, i);
        const auto width = static_cast<std::size_t>(Utf16Units(step.codePoint));
        if (width > units) break;
        units -= width;
        i += step.length;
    }
    return i;
}

}  // namespace plotwave::platform
