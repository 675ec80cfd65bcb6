#pragma once
// BMP pictures (stb_image's BMP reader) as RGBA32, bottom row first. Alpha is read wherever the file
// has a fourth channel (32-bit and bit-field files); other files come out opaque.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::platform {

class BmpDecoder {
public:
    // The letters "BM".
    static bool Sniff(std::span<const uint8_t> bytes);
    // The whole file; refused (never thrown) when damaged, cut short or larger than the ceilings.
    static PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::platform
