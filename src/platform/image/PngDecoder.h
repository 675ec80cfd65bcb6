#pragma once
// PNG pictures (libpng) as RGBA32, bottom row first: palettes, grey, 16-bit samples and transparency
// are expanded to 8-bit RGBA; no gamma correction (pictures are drawn with the bytes they were made with).

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::platform {

class PngDecoder {
public:
    // The 8-byte PNG signature (false when shorter).
    static bool Sniff(std::span<const uint8_t> bytes);
    // The whole file; refused (never thrown) when damaged, cut short or larger than the ceilings.
    static PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::platform
