/*
 * Checks UTF-8 byte by byte, for repairing text of unknown origin and for shortening text that is
 * already valid. The repair asks one helper for the length of each sequence, while the cut only
 * counts lead bytes and so relies on valid input.
 */
#include "app/core/Utf8.h"

#include <cstdint>

namespace plotwave::app {
namespace {

// The length of the well-formed sequence at `i`, or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 give 0: they are continuation bytes or could only start an overlong form.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    std::uint8_t second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogate
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
    return length;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = SequenceLength(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the bytes E2 82 41 become two U+FFFD followed by "A".
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string_view CutToCodePoints(std::string_view utf8, std::size_t maxCodePoints) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<std::uint8_t>(utf8[i]) & 0xC0) == 0x80) continue;  // a continuation byte
        // This byte starts the first code point past the limit, so the cut never splits a
        // sequence.
        if (count == maxCodePoints) return utf8.substr(0, i);
        ++count;
    }
    return utf8;
}

}  // namespace plotwave::app
