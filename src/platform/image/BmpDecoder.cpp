#include "platform/image/BmpDecoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_THREAD_LOCALS
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#include "platform/codec/ByteOrder.h"

#include <cstring>
#include <memory>

namespace plotwave::platform {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

namespace {

// The reader takes any compression but run-length as plain rows, and fills pixels past the end of the
// data with zeros. So only plain and bit-field rows are taken, and only when they all fit in the file:
// otherwise a header of a few bytes could make it fill a 60-megapixel picture from nothing.
std::string_view CheckRows(std::span<const uint8_t> bytes, int width, int height) {
    const uint64_t dataOffset = ReadLe32(bytes, 10), headerSize = ReadLe32(bytes, 14);
    const bool os2 = headerSize == 12;
    if (!os2 && headerSize < 40) return "BMP: the file is damaged";
    const size_t bitsAt = os2 ? 24 : 28;
    if (bytes.size() < bitsAt + 2 + (os2 ? 0 : 4)) return "BMP: the file is damaged";
    const uint64_t bitCount = ReadLe16(bytes, bitsAt);
    const uint32_t compression = os2 ? 0 : ReadLe32(bytes, 30);
    if (compression != 0 && compression != 3) return "BMP: the compression is not supported";
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (dataOffset + rowBytes * uint64_t(height) > bytes.size()) return "BMP: the pixel data ends early";
    return {};
}

// The common files (24-bit, and 32-bit B, G, R, A in plain or bit-field form) are read here, straight
// into bottom-row-first RGBA, with the reader's own rules for alpha; the rest go to the reader, whose
// rows come top first and must be turned. False when the file is not one of the common kinds.
bool DecodeCommon(std::span<const uint8_t> bytes, DecodedPicture& picture) {
    const uint32_t headerSize = ReadLe32(bytes, 14);
    if (headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) return false;
    if (bytes.size() < 14 + size_t(headerSize)) return false;
    const int64_t width = ReadLeSigned32(bytes, 18), signedHeight = ReadLeSigned32(bytes, 22);
    const uint32_t planes = ReadLe16(bytes, 26), bits = ReadLe16(bytes, 28), compression = ReadLe32(bytes, 30);
    if (planes != 1 || width < 1 || signedHeight == 0 || signedHeight == INT32_MIN) return false;
    const int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    if (!PictureSizeAllowed(width, height)) return false;

    bool alphaFromFile = false, opaqueWhenAllZero = false;
    size_t headerEnd = 14 + headerSize;
    if (compression == 0 && bits == 24) {
    } else if (compression == 0 && bits == 32) {
        alphaFromFile = opaqueWhenAllZero = true;
    } else if (compression == 3 && bits == 32 && headerSize != 56) {  // the reader looks for 56's masks elsewhere
        const bool v4 = headerSize >= 108;
        const size_t masksAt = 54;
        if (!v4) headerEnd += 12;
        if (bytes.size() < headerEnd || ReadLe32(bytes, masksAt) != 0xFF0000 || ReadLe32(bytes, masksAt + 4) != 0xFF00 ||
            ReadLe32(bytes, masksAt + 8) != 0xFF)
            return false;
        const uint32_t alphaMask = v4 ? ReadLe32(bytes, masksAt + 12) : 0;
        if (alphaMask != 0 && alphaMask != 0xFF000000) return false;
        alphaFromFile = alphaMask != 0;
    } else {
        return false;
    }
    const uint64_t dataOffset = ReadLe32(bytes, 10);
    const size_t pixelBytes = bits / 8, rowBytes = (size_t(width) * pixelBytes + 3) / 4 * 4;
    if (dataOffset < headerEnd || dataOffset + uint64_t(rowBytes) * uint64_t(height) > bytes.size()) return false;

    picture.width = int(width);
    picture.height = int(height);
    picture.format = PictureFormat::RGBA32;
    picture.bytes.resize(size_t(width) * size_t(height) * 4);
    uint32_t anyAlpha = 0;
    for (int64_t y = 0; y < height; ++y) {
        // Rows are stored bottom first unless the height is negative.
        const int64_t outRow = signedHeight > 0 ? y : height - 1 - y;
        const uint8_t* in = bytes.data() + dataOffset + size_t(y) * rowBytes;
        uint8_t* out = picture.bytes.data() + size_t(outRow) * size_t(width) * 4;
        if (pixelBytes == 3) {
            for (int64_t x = 0; x < width; ++x, in += 3, out += 4)
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 0xFF;
        } else {
            const uint32_t forceAlpha = alphaFromFile ? 0 : 0xFF000000u;
            for (int64_t x = 0; x < width; ++x, in += 4, out += 4) {
                uint32_t v;
                std::memcpy(&v, in, 4);
                anyAlpha |= v;
                v = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu) | forceAlpha;
                std::memcpy(out, &v, 4);
            }
        }
    }
    // A plain 32-bit file whose fourth bytes are all zero has no alpha: it is opaque.
    if (opaqueWhenAllZero && (anyAlpha & 0xFF000000u) == 0)
        for (size_t i = 3; i < picture.bytes.size(); i += 4) picture.bytes[i] = 0xFF;
    return true;
}

}  // namespace

bool BmpDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

PictureResult BmpDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("BMP: not a BMP file");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return PictureResult::Refuse("BMP: the file is too large");
    if (DecodedPicture common; DecodeCommon(bytes, common)) return PictureResult::Accept(std::move(common));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width < 1 || height < 1)
        return PictureResult::Refuse("BMP: the file is damaged");
    if (!PictureSizeAllowed(width, height)) return PictureResult::Refuse("BMP: the picture is larger than the ceiling");
    if (const std::string_view why = CheckRows(bytes, width, height); !why.empty()) return PictureResult::Refuse(why);

    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return PictureResult::Refuse("BMP: the file is damaged");

    DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.format = PictureFormat::RGBA32;
    const size_t size = size_t(width) * size_t(height) * 4;
    // stb_image hands rows top row first; the texture wants the bottom row first.
    FlipRows(std::span<uint8_t>(pixels.get(), size), size_t(width) * 4, height);
    picture.bytes.resize(size);
    std::memcpy(picture.bytes.data(), pixels.get(), size);
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::platform
