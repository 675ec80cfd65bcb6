#pragma once
// Still WebP pictures (lossy, lossless, with or without alpha) as RGBA32, bottom row first, decoded by
// libwebp. Animated pictures have no top-level image chunk and are refused.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::resources {

class WebpDecoder {
public:
    // At least 16 bytes, "RIFF" at 0 and "WEBP" at 8.
    static bool Sniff(std::span<const uint8_t> bytes);
    // The size from the first "VP8 " or "VP8L" chunk at the top level; false (0 x 0) when there is none.
    static bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height);
    // Refused (with a fixed text) when the size cannot be read, is above the ceilings, or libwebp
    // refuses the data.
    static platform::PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::resources
