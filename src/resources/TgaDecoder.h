#pragma once
// True-colour TGA pictures, uncompressed or run-length encoded: 24-bit as RGB24, 32-bit as BGRA32,
// bottom row first whatever the file's origin. 8- and 16-bit pictures are refused.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::resources {

// The 18-byte header, little-endian.
struct TgaHeader {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int colorMapFirst = 0;
    int colorMapLength = 0;
    int colorMapEntrySize = 0;
    int width = 0;
    int height = 0;
    int pixelDepth = 0;
    int descriptor = 0;

    static TgaHeader Read(std::span<const uint8_t> bytes);  // zeros where the bytes end
    // No colour map and a pixel depth of 8, 16, 24 or 32.
    bool IsValid() const;
    bool IsRunLength() const { return imageType == 9 || imageType == 10 || imageType == 11; }
    bool TopRowFirst() const { return descriptor & 0x20; }
};

class TgaDecoder {
public:
    // At least 18 bytes and a valid header. Weak by nature: the texture loader tries it last.
    static bool Sniff(std::span<const uint8_t> bytes);
    // Refused (with a fixed text) on an unsupported depth, a size above the ceilings, or pixel data
    // or run-length packets that end early or run past the picture.
    static platform::PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::resources
