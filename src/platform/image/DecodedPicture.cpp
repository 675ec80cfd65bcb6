#include "platform/image/DecodedPicture.h"

#include <algorithm>

namespace plotwave::platform {

std::string_view PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Alpha8: return "Alpha8";
        case PictureFormat::ARGB4444: return "ARGB4444";
        case PictureFormat::RGBA4444: return "RGBA4444";
        case PictureFormat::RGB565: return "RGB565";
        case PictureFormat::RGB24: return "RGB24";
        case PictureFormat::RGBA32: return "RGBA32";
        case PictureFormat::ARGB32: return "ARGB32";
        case PictureFormat::BGRA32: return "BGRA32";
        case PictureFormat::DXT1: return "DXT1";
        case PictureFormat::DXT5: return "DXT5";
        case PictureFormat::PVRTC_RGB2: return "PVRTC_RGB2";
        case PictureFormat::PVRTC_RGBA2: return "PVRTC_RGBA2";
        case PictureFormat::PVRTC_RGB4: return "PVRTC_RGB4";
        case PictureFormat::PVRTC_RGBA4: return "PVRTC_RGBA4";
        case PictureFormat::ETC_RGB4: return "ETC_RGB4";
        case PictureFormat::ETC2_RGB: return "ETC2_RGB";
        case PictureFormat::ETC2_RGBA1: return "ETC2_RGBA1";
        case PictureFormat::ETC2_RGBA8: return "ETC2_RGBA8";
    }
    return "unknown";
}

bool IsCompressedPictureFormat(PictureFormat format) { return format >= PictureFormat::DXT1; }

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

size_t PictureLevelSize(PictureFormat format, int width, int height) {
    const size_t w = static_cast<size_t>(std::max(width, 1)), h = static_cast<size_t>(std::max(height, 1));
    auto blocks = [&](size_t bw, size_t bh, size_t bytes, size_t minW = 1, size_t minH = 1) {
        const size_t bx = std::max((w + bw - 1) / bw, minW), by = std::max((h + bh - 1) / bh, minH);
        return bx * by * bytes;
    };
    switch (format) {
        case PictureFormat::DXT1:
        case PictureFormat::ETC_RGB4:
        case PictureFormat::ETC2_RGB:
        case PictureFormat::ETC2_RGBA1: return blocks(4, 4, 8);
        case PictureFormat::DXT5:
        case PictureFormat::ETC2_RGBA8: return blocks(4, 4, 16);
        // PVRTC: 8x8 (4 bpp) or 16x8 (2 bpp) pixels per 32 bytes, at least 2x2 blocks of 8 bytes.
        case PictureFormat::PVRTC_RGB4:
        case PictureFormat::PVRTC_RGBA4: return blocks(4, 4, 8, 2, 2);
        case PictureFormat::PVRTC_RGB2:
        case PictureFormat::PVRTC_RGBA2: return blocks(8, 4, 8, 2, 2);
        default: return w * h * static_cast<size_t>(PictureBytesPerPixel(format));
    }
}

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
