#include "resources/TgaDecoder.h"

#include "platform/codec/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace plotwave::resources {

using platform::PictureFormat;
using platform::PictureResult;
using platform::ReadLe16;

namespace {

constexpr size_t kHeaderSize = 18;

// Expands run-length packets into `out` (exactly its size); false when the data ends first or a
// packet would write past the picture.
bool ExpandRuns(std::span<const uint8_t> in, std::span<uint8_t> out, size_t pixelBytes) {
    const uint8_t* src = in.data();
    const uint8_t* const srcEnd = src + in.size();
    uint8_t* dst = out.data();
    uint8_t* const dstEnd = dst + out.size();
    while (dst < dstEnd) {
        if (src >= srcEnd) return false;
        const uint8_t head = *src++;
        const size_t count = size_t(head & 0x7F) + 1, bytes = count * pixelBytes;
        if (bytes > size_t(dstEnd - dst)) return false;
        if (head & 0x80) {
            if (pixelBytes > size_t(srcEnd - src)) return false;
            if (pixelBytes == 4) {
                uint32_t pixel;
                std::memcpy(&pixel, src, 4);
                for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * 4, &pixel, 4);
            } else {
                for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * pixelBytes, src, pixelBytes);
            }
            src += pixelBytes;
        } else {
            if (bytes > size_t(srcEnd - src)) return false;
            std::memcpy(dst, src, bytes);
            src += bytes;
        }
        dst += bytes;
    }
    return true;
}

// B, G, R into R, G, B in place.
void SwapRedBlue24(std::span<uint8_t> bytes) {
    uint8_t* p = bytes.data();
    uint8_t* const end = p + bytes.size();
    for (; p < end; p += 3) std::swap(p[0], p[2]);
}

}  // namespace

TgaHeader TgaHeader::Read(std::span<const uint8_t> b) {
    TgaHeader h;
    if (b.size() < kHeaderSize) return h;
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.colorMapFirst = int(ReadLe16(b, 3));
    h.colorMapLength = int(ReadLe16(b, 5));
    h.colorMapEntrySize = b[7];
    h.width = int(ReadLe16(b, 12));
    h.height = int(ReadLe16(b, 14));
    h.pixelDepth = b[16];
    h.descriptor = b[17];
    return h;
}

bool TgaHeader::IsValid() const {
    return colorMapType == 0 && colorMapFirst == 0 && colorMapLength == 0 && colorMapEntrySize == 0 &&
           (pixelDepth == 8 || pixelDepth == 16 || pixelDepth == 24 || pixelDepth == 32);
}

bool TgaDecoder::Sniff(std::span<const uint8_t> bytes) {
    return bytes.size() >= kHeaderSize && TgaHeader::Read(bytes).IsValid();
}

PictureResult TgaDecoder::Decode(std::span<const uint8_t> bytes) {
    if (!Sniff(bytes)) return PictureResult::Refuse("TGA: not a true-colour TGA file");
    const TgaHeader header = TgaHeader::Read(bytes);
    if (header.pixelDepth == 8) return PictureResult::Refuse("TGA: 8-bit pictures are not supported");
    if (header.pixelDepth == 16) return PictureResult::Refuse("TGA: 16-bit pictures are not supported");
    if (!platform::PictureSizeAllowed(header.width, header.height))
        return PictureResult::Refuse("TGA: the picture size is 0 or above the ceiling");

    const size_t pixelBytes = size_t(header.pixelDepth / 8);
    const size_t rowBytes = size_t(header.width) * pixelBytes;
    const size_t pixels = size_t(header.width) * size_t(header.height), size = pixels * pixelBytes;
    const size_t start = kHeaderSize + size_t(header.idLength);
    if (start > bytes.size()) return PictureResult::Refuse("TGA: the pixel data ends early");
    const std::span<const uint8_t> data = bytes.subspan(start);
    // Checked before allocating: raw pixels must all be there, and a packet of 1 + pixelBytes bytes
    // gives at most 128 pixels.
    if (header.IsRunLength() ? pixels > data.size() / (pixelBytes + 1) * 128 : size > data.size())
        return PictureResult::Refuse("TGA: the pixel data ends early");

    platform::DecodedPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.format = pixelBytes == 3 ? PictureFormat::RGB24 : PictureFormat::BGRA32;
    picture.bytes.resize(size);
    if (header.IsRunLength()) {
        if (!ExpandRuns(data, picture.bytes, pixelBytes))
            return PictureResult::Refuse("TGA: the run-length data ends early or runs past the picture");
        if (header.TopRowFirst()) platform::FlipRows(picture.bytes, rowBytes, header.height);
    } else if (header.TopRowFirst()) {
        for (int y = 0; y < header.height; ++y)
            std::memcpy(picture.bytes.data() + size_t(header.height - 1 - y) * rowBytes,
                        data.data() + size_t(y) * rowBytes, rowBytes);
    } else {
        std::memcpy(picture.bytes.data(), data.data(), size);
    }
    if (pixelBytes == 3) SwapRedBlue24(picture.bytes);
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::resources
