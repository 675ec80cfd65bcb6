#include "resources/KtxDecoder.h"

#include "platform/codec/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace plotwave::resources {

using platform::PictureFormat;
using platform::PictureResult;
using platform::HasBytes;
using platform::ReadLe32;

namespace {

constexpr uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kHeaderSize = 64;
constexpr uint32_t kNativeEndian = 0x04030201;

}  // namespace

bool KtxDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= sizeof kIdentifier && std::memcmp(bytes.data(), kIdentifier, sizeof kIdentifier) == 0;
}

std::optional<PictureFormat> KtxDecoder::FormatOf(uint32_t glInternalFormat) {
    switch (glInternalFormat) {
        case 0x1907: return PictureFormat::RGB24;        // RGB
        case 0x1908: return PictureFormat::RGBA32;       // RGBA
        case 0x8056: return PictureFormat::RGBA4444;     // RGBA4
        case 0x83F1: return PictureFormat::DXT1;         // COMPRESSED_RGBA_S3TC_DXT1
        case 0x83F3: return PictureFormat::DXT5;         // COMPRESSED_RGBA_S3TC_DXT5
        case 0x8C00: return PictureFormat::PVRTC_RGB4;   // COMPRESSED_RGB_PVRTC_4BPPV1
        case 0x8C01: return PictureFormat::PVRTC_RGB2;   // COMPRESSED_RGB_PVRTC_2BPPV1
        case 0x8C02: return PictureFormat::PVRTC_RGBA4;  // COMPRESSED_RGBA_PVRTC_4BPPV1
        case 0x8C03: return PictureFormat::PVRTC_RGBA2;  // COMPRESSED_RGBA_PVRTC_2BPPV1
        case 0x8D62: return PictureFormat::RGB565;       // RGB565
        case 0x8D64: return PictureFormat::ETC_RGB4;     // ETC1_RGB8
        case 0x9274: return PictureFormat::ETC2_RGB;     // COMPRESSED_RGB8_ETC2
        case 0x9276: return PictureFormat::ETC2_RGBA1;   // COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2
        case 0x9278: return PictureFormat::ETC2_RGBA8;   // COMPRESSED_RGBA8_ETC2_EAC
        default: return std::nullopt;
    }
}

PictureResult KtxDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("KTX: not a KTX file");
    if (bytes.size() < kHeaderSize) return PictureResult::Refuse("KTX: the file ends inside its header");
    if (ReadLe32(bytes, 12) != kNativeEndian) return PictureResult::Refuse("KTX: big-endian files are not supported");
    const std::optional<PictureFormat> format = FormatOf(ReadLe32(bytes, 28));
    if (!format) return PictureResult::Refuse("KTX: the internal format is not supported");

    const int64_t width = int32_t(ReadLe32(bytes, 36)), height = int32_t(ReadLe32(bytes, 40));
    if (!platform::PictureSizeAllowed(width, height))
        return PictureResult::Refuse("KTX: the picture size is 0 or above the ceiling");
    if (ReadLe32(bytes, 44) > 1 || ReadLe32(bytes, 48) > 1)
        return PictureResult::Refuse("KTX: array and 3D textures are not supported");
    if (ReadLe32(bytes, 52) != 1) return PictureResult::Refuse("KTX: cube maps are not supported");
    // 0 levels asks the loader to make the mipmaps; the file then holds level 0 only.
    const uint32_t levels = std::max<uint32_t>(ReadLe32(bytes, 56), 1);
    if (levels > uint32_t(platform::MaxMipCount(int(width), int(height))))
        return PictureResult::Refuse("KTX: more mip levels than the picture size allows");
    const uint64_t keyValueBytes = ReadLe32(bytes, 60);
    if (!HasBytes(bytes, kHeaderSize, keyValueBytes))
        return PictureResult::Refuse("KTX: the key-value data runs past the end of the file");

    // KTX rows are padded to 4 bytes; the texture wants them packed, in every level.
    const bool compressed = platform::IsCompressedPictureFormat(*format);
    const uint64_t bpp = uint64_t(platform::PictureBytesPerPixel(*format));
    uint64_t packedTotal = 0;
    for (uint32_t level = 0; level < levels; ++level)
        packedTotal += platform::PictureLevelSize(*format, std::max<int>(1, int(width >> level)),
                                                  std::max<int>(1, int(height >> level)));
    if (packedTotal > bytes.size()) return PictureResult::Refuse("KTX: a mip level runs past the end of the file");

    platform::DecodedPicture picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.format = *format;
    picture.mipCount = int(levels);
    picture.bytes.resize(packedTotal);
    uint8_t* out = picture.bytes.data();
    uint64_t at = kHeaderSize + keyValueBytes;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint64_t w = uint64_t(std::max<int64_t>(1, width >> level));
        const uint64_t h = uint64_t(std::max<int64_t>(1, height >> level));
        const uint64_t packed = platform::PictureLevelSize(*format, int(w), int(h));
        const uint64_t row = w * bpp, paddedRow = (row + 3) / 4 * 4;
        if (!HasBytes(bytes, at, 4)) return PictureResult::Refuse("KTX: a mip level runs past the end of the file");
        const uint64_t imageSize = ReadLe32(bytes, at);
        at += 4;
        if (!HasBytes(bytes, at, imageSize)) return PictureResult::Refuse("KTX: a mip level runs past the end of the file");
        const uint8_t* in = bytes.data() + at;
        if (imageSize == packed) {
            std::memcpy(out, in, packed);  // compressed, or rows that need no padding
        } else if (!compressed && imageSize == paddedRow * h) {
            for (uint64_t y = 0; y < h; ++y) std::memcpy(out + y * row, in + y * paddedRow, row);
        } else {
            return PictureResult::Refuse("KTX: a mip level's size does not match the picture size");
        }
        out += packed;
        // The next level's imageSize follows at once. Files that pad their rows never need mip padding
        // (every level size is then a multiple of 4), and files that do not pad rows write none either,
        // so skipping "padding" here would only misread the latter.
        at += imageSize;
    }
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::resources
