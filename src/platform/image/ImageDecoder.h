#pragma once
// The engine's own image decoder: PNG and JPEG, recognised by their first bytes. Anything else is
// refused, so a caller may hand it bytes that no other reader claimed as a last attempt.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <span>

namespace plotwave::platform {

class ImageDecoder {
public:
    // PNG as RGBA32, JPEG as RGB24, both bottom row first; none (with the refusal) for anything else.
    static PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::platform
