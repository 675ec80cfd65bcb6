#pragma once
// Bounds-checked reads of the integers in picture headers. Offsets are 64-bit so that no sum of header
// fields can wrap around; a read outside the data gives 0 and is the caller's to rule out first.

#include <cstdint>
#include <span>
#include <string_view>

namespace plotwave::resources::picture_bytes {

inline bool Has(std::span<const uint8_t> b, uint64_t at, uint64_t count) {
    return at <= b.size() && count <= b.size() - at;
}
inline uint32_t Le16(std::span<const uint8_t> b, uint64_t at) {
    return Has(b, at, 2) ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0;
}
inline uint32_t Le32(std::span<const uint8_t> b, uint64_t at) {
    return Has(b, at, 4) ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                               uint32_t(b[at + 3]) << 24
                         : 0;
}
inline uint32_t Be16(std::span<const uint8_t> b, uint64_t at) {
    return Has(b, at, 2) ? uint32_t(b[at]) << 8 | uint32_t(b[at + 1]) : 0;
}
inline uint32_t Be32(std::span<const uint8_t> b, uint64_t at) {
    return Has(b, at, 4) ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                               uint32_t(b[at + 3])
                         : 0;
}
// The bytes at `at` spell `text` (false when they run past the end).
inline bool Matches(std::span<const uint8_t> b, uint64_t at, std::string_view text) {
    if (!Has(b, at, text.size())) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (b[at + i] != uint8_t(text[i])) return false;
    return true;
}

}  // namespace plotwave::resources::picture_bytes
