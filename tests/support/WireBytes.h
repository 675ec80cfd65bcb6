#pragma once
// Byte helpers shared by the MessagePack and wire-record tests: hex text for readable failures, and
// small builders for hand-made messages.

#include "platform/codec/MessagePackWriter.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::fixtures {

// "82 A2 69 64": upper-case hex pairs separated by single spaces.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// `text` as one MessagePack string in its shortest form.
inline std::vector<uint8_t> Str(std::string_view text) {
    std::vector<uint8_t> out;
    platform::MessagePackWriter(out).WriteString(text);
    return out;
}

}  // namespace plotwave::fixtures
