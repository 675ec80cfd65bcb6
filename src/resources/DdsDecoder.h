#pragma once
// DDS textures: DXT1, DXT5 and the common uncompressed layouts, handed to the texture as they are
// (B, G, R files turned into R, G, B). Top levels can be dropped to load a smaller picture.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::resources {

class DdsDecoder {
public:
    // At least 4 bytes and the first four are "DDS ".
    static bool Sniff(std::span<const uint8_t> bytes);
    // Drops min(max(skipLevels, 0), levels - 1) top levels; the texture loader passes -1 (none).
    // Refused (with a fixed text) on a header the engine cannot take or data that ends early.
    static platform::PictureResult Decode(std::span<const uint8_t> bytes, int skipLevels);
};

}  // namespace plotwave::resources
