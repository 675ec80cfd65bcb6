#pragma once
// JPEG pictures (libjpeg-turbo) as RGB24, bottom row first; grey pictures are expanded to RGB.
// CMYK pictures are refused.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::platform {

class JpegDecoder {
public:
    // The bytes FF D8 FF.
    static bool Sniff(std::span<const uint8_t> bytes);
    // The whole file; refused (never thrown) when its header is damaged or larger than the ceilings.
    // Scan data that ends early decodes as far as it goes, as cameras and browsers do.
    static PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::platform
