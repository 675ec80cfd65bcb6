#include "platform/core/Guid.h"

#include "platform/core/Random.h"

#include <cstdint>
#include <random>

namespace plotwave::platform {
namespace {

std::string Format(uint64_t high, uint64_t low) {
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<uint8_t>(low >> (56 - 8 * i));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char kHex[] = "0123456789abcdef";
    std::string text(36, '-');
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
        text[at++] = kHex[bytes[i] >> 4];
        text[at++] = kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::string Guid::NewV4() {
    std::random_device device;
    auto next64 = [&] { return (static_cast<uint64_t>(device()) << 32) | device(); };
    uint64_t high = next64();
    return Format(high, next64());
}

std::string Guid::NewV4(Random& random) {
    uint64_t high = random.NextBits();
    return Format(high, random.NextBits());
}

}  // namespace plotwave::platform
