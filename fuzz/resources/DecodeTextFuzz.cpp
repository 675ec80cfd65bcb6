// Any bytes decode to well-formed UTF-8 without crashing.

#include <cstdint>
#include <cstdlib>

#include "resources/ResourceProvider.h"

namespace {

bool WellFormedUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plotwave::resources::ByteArray bytes(data, data + size);
    auto text = plotwave::resources::ResourceProvider::DecodeText(&bytes, size ? data[0] : 0);
    if (!text || !WellFormedUtf8(*text)) std::abort();
    auto whole = plotwave::resources::ResourceProvider::DecodeText(std::span<const uint8_t>(data, size));
    if (!WellFormedUtf8(whole)) std::abort();
    return 0;
}
