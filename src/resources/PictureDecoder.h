#pragma once
// Picks the decoder for a picture's bytes by their content and runs it: the format choice of the
// texture loader, kept apart from textures so that it can be tested and fuzzed on its own.
//
// Order, first match wins: JPEG or PNG (the engine decoder), WebP, HEIC (recognised, never decoded),
// KTX, DDS, "BM" (BMP), TGA, and anything else gets one try with the engine decoder.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace plotwave::resources {

enum class PictureKind { Jpeg, Png, Webp, Heic, Ktx, Dds, Bmp, Tga, Unknown };

std::string_view PictureKindName(PictureKind kind);

class PictureDecoder {
public:
    // Pictures of this many bytes or fewer are never handed to a decoder.
    static constexpr size_t kMinimumBytes = 16;

    static PictureKind Sniff(std::span<const uint8_t> bytes);
    // Decodes `bytes`; a refusal is logged as a warning "Resources: picture '<name>' refused: <why>".
    static platform::PictureResult Decode(std::span<const uint8_t> bytes, std::string_view name);
    // The size a JPEG's first frame header or a PNG's IHDR declares, without decoding; false (0 x 0) for
    // anything else, for 23 bytes or fewer, or for JPEG segments that end before a frame header.
    static bool GetResolution(std::span<const uint8_t> bytes, int& width, int& height);
};

}  // namespace plotwave::resources
