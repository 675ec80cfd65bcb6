#pragma once
// KTX 1 textures: GPU-ready levels handed to the texture as they are, after the row padding of
// uncompressed levels has been taken out. Little-endian files only; one face, no arrays, no depth.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <optional>
#include <span>

namespace plotwave::resources {

class KtxDecoder {
public:
    // The bytes begin with the 12-byte KTX 1 identifier.
    static bool Sniff(std::span<const uint8_t> bytes);
    // Every level, largest first; refused (with a fixed text) on anything the header and data disagree on.
    static platform::PictureResult Decode(std::span<const uint8_t> bytes);
    // The texture format of a glInternalFormat value; none for a value the engine does not take.
    static std::optional<platform::PictureFormat> FormatOf(uint32_t glInternalFormat);
};

}  // namespace plotwave::resources
