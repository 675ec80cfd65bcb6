#include "platform/image/BmpDecoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_THREAD_LOCALS
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#include <cstring>
#include <memory>

namespace plotwave::platform {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

namespace {

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The reader fills pixels past the end of the data with zeros; a file whose uncompressed rows do not all
// fit is refused instead of shown half black.
bool PixelRowsFit(std::span<const uint8_t> bytes, int width, int height) {
    if (bytes.size() < 34) return true;  // too short for the fields below: the reader refuses it
    const uint64_t dataOffset = Le32(bytes, 10), headerSize = Le32(bytes, 14);
    if (headerSize < 40) return true;  // OS/2 headers: the reader checks them itself
    const uint64_t bitCount = uint64_t(bytes[28]) | uint64_t(bytes[29]) << 8;
    const uint32_t compression = Le32(bytes, 30);
    if (compression != 0 && compression != 3 && compression != 6) return true;  // run-length data
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    return dataOffset + rowBytes * uint64_t(height) <= bytes.size();
}

}  // namespace

bool BmpDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

PictureResult BmpDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("BMP: not a BMP file");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return PictureResult::Refuse("BMP: the file is too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width < 1 || height < 1)
        return PictureResult::Refuse("BMP: the file is damaged");
    if (!PictureSizeAllowed(width, height)) return PictureResult::Refuse("BMP: the picture is larger than the ceiling");
    if (!PixelRowsFit(bytes, width, height)) return PictureResult::Refuse("BMP: the pixel data ends early");

    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return PictureResult::Refuse("BMP: the file is damaged");

    DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.format = PictureFormat::RGBA32;
    const size_t stride = size_t(width) * 4;
    picture.bytes.resize(stride * size_t(height));
    // stb_image hands rows top row first; the texture wants the bottom row first.
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.bytes.data() + size_t(height - 1 - y) * stride, pixels.get() + size_t(y) * stride, stride);
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::platform
