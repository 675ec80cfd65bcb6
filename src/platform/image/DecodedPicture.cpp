#include "platform/image/DecodedPicture.h"

#include <algorithm>

namespace plotwave::platform {

std::string_view PictureFormatName(PictureFormat format) { return TextureFormatName(format); }

bool IsCompressedPictureFormat(PictureFormat format) { return IsCompressedFormat(format); }

int PictureBytesPerPixel(PictureFormat format) {
    switch (format) {
        case PictureFormat::Alpha8: return 1;
        case PictureFormat::ARGB4444:
        case PictureFormat::RGBA4444:
        case PictureFormat::RGB565: return 2;
        case PictureFormat::RGB24: return 3;
        case PictureFormat::RGBA32:
        case PictureFormat::ARGB32:
        case PictureFormat::BGRA32: return 4;
        default: return 0;
    }
}

size_t PictureLevelSize(PictureFormat format, int width, int height) { return TextureLevelSize(format, width, height); }

int MaxMipCount(int width, int height) {
    int side = std::max(width, height), levels = 1;
    while (side > 1) side /= 2, ++levels;
    return levels;
}

bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

void FlipRows(std::span<uint8_t> bytes, size_t rowBytes, int height) {
    if (height < 2 || rowBytes == 0 || bytes.size() < rowBytes * static_cast<size_t>(height)) return;
    uint8_t* top = bytes.data();
    uint8_t* bottom = bytes.data() + rowBytes * static_cast<size_t>(height - 1);
    for (; top < bottom; top += rowBytes, bottom -= rowBytes) std::swap_ranges(top, top + rowBytes, bottom);
}

}  // namespace plotwave::platform
