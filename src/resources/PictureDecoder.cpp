#include "resources/PictureDecoder.h"

#include "platform/core/Log.h"
#include "platform/image/BmpDecoder.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"
#include "resources/DdsDecoder.h"
#include "resources/HeicDecoder.h"
#include "resources/KtxDecoder.h"
#include "platform/codec/ByteOrder.h"
#include "resources/TgaDecoder.h"
#include "resources/WebpDecoder.h"

#include <string>

namespace plotwave::resources {

using platform::PictureResult;
using platform::ReadBe16;
using platform::ReadBe32;

namespace {

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool IsPng(std::span<const uint8_t> b) {
    return b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47;
}
bool IsBmp(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

// The engine decoder reports a failed decode as a picture of 8 x 8, so that size is only believed
// when the file's own header says so too.
PictureResult DecodeWithEngine(std::span<const uint8_t> bytes) {
    PictureResult result = platform::ImageDecoder::Decode(bytes);
    if (result && result.picture->width == 8 && result.picture->height == 8) {
        int width = 0, height = 0;
        if (!PictureDecoder::GetResolution(bytes, width, height) || width != 8 || height != 8)
            return PictureResult::Refuse("an 8 x 8 picture whose header does not say 8 x 8");
    }
    return result;
}

PictureResult DecodeKind(PictureKind kind, std::span<const uint8_t> bytes) {
    switch (kind) {
        case PictureKind::Jpeg:
        case PictureKind::Png:
        case PictureKind::Unknown: return DecodeWithEngine(bytes);
        case PictureKind::Webp: return WebpDecoder::Decode(bytes);
        case PictureKind::Heic: return HeicDecoder::Decode(bytes);
        case PictureKind::Ktx: return KtxDecoder::Decode(bytes);
        case PictureKind::Dds: return DdsDecoder::Decode(bytes, -1);
        case PictureKind::Bmp: return platform::BmpDecoder::Decode(bytes);
        case PictureKind::Tga: return TgaDecoder::Decode(bytes);
    }
    return PictureResult::Refuse("unknown picture kind");
}

}  // namespace

std::string_view PictureKindName(PictureKind kind) {
    switch (kind) {
        case PictureKind::Jpeg: return "JPEG";
        case PictureKind::Png: return "PNG";
        case PictureKind::Webp: return "WebP";
        case PictureKind::Heic: return "HEIC";
        case PictureKind::Ktx: return "KTX";
        case PictureKind::Dds: return "DDS";
        case PictureKind::Bmp: return "BMP";
        case PictureKind::Tga: return "TGA";
        case PictureKind::Unknown: return "unknown";
    }
    return "unknown";
}

PictureKind PictureDecoder::Sniff(std::span<const uint8_t> bytes) {
    if (IsJpeg(bytes)) return PictureKind::Jpeg;
    if (IsPng(bytes)) return PictureKind::Png;
    if (WebpDecoder::Sniff(bytes)) return PictureKind::Webp;
    if (HeicDecoder::Sniff(bytes)) return PictureKind::Heic;
    if (KtxDecoder::Sniff(bytes)) return PictureKind::Ktx;
    if (DdsDecoder::Sniff(bytes)) return PictureKind::Dds;
    if (IsBmp(bytes)) return PictureKind::Bmp;
    if (TgaDecoder::Sniff(bytes)) return PictureKind::Tga;
    return PictureKind::Unknown;
}

PictureResult PictureDecoder::Decode(std::span<const uint8_t> bytes, std::string_view name) {
    PictureResult result = bytes.size() < kMinimumBytes ? PictureResult::Refuse("15 bytes or fewer")
                                                        : DecodeKind(Sniff(bytes), bytes);
    if (!result)
        platform::Log::Warning("Resources: picture '" + std::string(name) + "' refused: " + std::string(result.refusal));
    return result;
}

bool PictureDecoder::GetResolution(std::span<const uint8_t> b, int& width, int& height) {
    width = height = 0;
    const uint64_t length = b.size();
    if (length <= 23) return false;
    if (IsJpeg(b)) {
        const uint64_t first = ReadBe16(b, 4);
        if (first == 0) return false;
        // Segments: FF, marker, 16-bit length counting itself. Each step moves at least 3 bytes on.
        for (uint64_t p = first + 4; p + 8 < length;) {
            const uint64_t segment = ReadBe16(b, p + 2);
            if (segment == 0) return false;
            if ((b[p + 1] & 0xFC) == 0xC0) {
                height = int(ReadBe16(b, p + 5));
                width = int(ReadBe16(b, p + 7));
                return true;
            }
            p += segment + 2;
        }
        return false;
    }
    if (IsPng(b) && ReadBe32(b, 12) == 0x49484452) {
        width = int(ReadBe32(b, 16));
        height = int(ReadBe32(b, 20));
        return true;
    }
    return false;
}

}  // namespace plotwave::resources
