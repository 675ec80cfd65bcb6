#include "resources/DdsDecoder.h"

#include "platform/codec/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace plotwave::resources {

using platform::PictureFormat;
using platform::PictureResult;
using platform::BytesMatch;
using platform::HasBytes;
using platform::ReadLe32;

namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint32_t kMipCountPresent = 0x20000;
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;

enum class Order { AsIs, SwapRedBlue, SwapGreenBlue4 };

struct Layout {
    PictureFormat format;
    Order order = Order::AsIs;
    bool forceOpaque = false;  // 32-bit pixels whose fourth byte is not alpha
};

// Picks the texture format from the pixel format block; the text says why when there is none.
std::optional<Layout> ChooseLayout(std::span<const uint8_t> b, std::string_view& why) {
    const uint32_t flags = ReadLe32(b, 80), bits = ReadLe32(b, 88);
    const uint32_t r = ReadLe32(b, 92), g = ReadLe32(b, 96), bl = ReadLe32(b, 100), a = ReadLe32(b, 104);
    if (flags & kFourCc) {
        if (BytesMatch(b, 84, "DXT1")) return Layout{PictureFormat::DXT1};
        if (BytesMatch(b, 84, "DXT5")) return Layout{PictureFormat::DXT5};
        why = "DDS: the four-character code is not supported";
        return std::nullopt;
    }
    why = "DDS: the bit count does not match the pixel format";
    if (flags & kRgb) {
        const bool alpha = flags & kAlphaPixels;
        const bool bgr = r == 0xFF0000 && g == 0xFF00 && bl == 0xFF, rgb = r == 0xFF && g == 0xFF00 && bl == 0xFF0000;
        if (bgr || rgb) {
            // The bit count decides: a 32-bit file without the alpha flag still has 4-byte pixels.
            const Order order = bgr ? Order::SwapRedBlue : Order::AsIs;
            if (bits == 24) return Layout{PictureFormat::RGB24, order};
            if (bits == 32) return Layout{PictureFormat::RGBA32, order, !alpha};
            return std::nullopt;
        }
        std::optional<PictureFormat> format;
        if (r == 0xF800 && g == 0x7E0 && bl == 0x1F) format = PictureFormat::RGB565;
        else if (alpha && a == 0xF000 && r == 0xF00 && g == 0xF0 && bl == 0xF) format = PictureFormat::ARGB4444;
        else if (alpha && r == 0xF000 && g == 0xF00 && bl == 0xF0 && a == 0xF) format = PictureFormat::RGBA4444;
        // R, B, G, A from the high bits down is taken as 4:4:4:4 RGBA too; the masks say where each
        // channel is, so green and blue are exchanged into R, G, B, A order.
        else if (alpha && r == 0xF000 && g == 0xF0 && bl == 0xF00 && a == 0xF) {
            if (bits != 16) return std::nullopt;
            return Layout{PictureFormat::RGBA4444, Order::SwapGreenBlue4};
        }
        if (!format) {
            why = "DDS: the pixel masks are not supported";
            return std::nullopt;
        }
        if (bits != 16) return std::nullopt;
        return Layout{*format};
    }
    if (bool(flags & kAlphaOnly) == bool(flags & kLuminance)) {
        why = "DDS: the pixel format is not supported";
        return std::nullopt;
    }
    if (bits != 8) return std::nullopt;
    return Layout{PictureFormat::Alpha8};
}

// Copies 4-byte pixels swapping bytes 0 and 2 and/or setting byte 3, four pixels at a time.
template <bool Swap, bool Opaque>
void RepackPixels32(const uint8_t* in, std::span<uint8_t> bytes) {
    using Lanes = uint32_t __attribute__((vector_size(16)));
    auto repack = [](auto v) {
        if constexpr (Swap) v = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
        if constexpr (Opaque) v |= 0xFF000000u;
        return v;
    };
    uint8_t* p = bytes.data();
    uint8_t* const end = p + bytes.size();
    for (; end - p >= 16; p += 16, in += 16) {
        Lanes v;
        std::memcpy(&v, in, 16);
        v = repack(v);
        std::memcpy(p, &v, 16);
    }
    for (; p < end; p += 4, in += 4) {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = repack(v);
        std::memcpy(p, &v, 4);
    }
}

}  // namespace

bool DdsDecoder::Sniff(std::span<const uint8_t> bytes) { return BytesMatch(bytes, 0, "DDS "); }

PictureResult DdsDecoder::Decode(std::span<const uint8_t> bytes, int skipLevels) {
    if (!Sniff(bytes)) return PictureResult::Refuse("DDS: not a DDS file");
    if (bytes.size() < kHeaderSize) return PictureResult::Refuse("DDS: the file ends inside its header");
    if (ReadLe32(bytes, 4) != 124) return PictureResult::Refuse("DDS: the header size is not 124");
    int64_t height = ReadLe32(bytes, 12), width = ReadLe32(bytes, 16);
    if (!platform::PictureSizeAllowed(width, height))
        return PictureResult::Refuse("DDS: the picture size is 0 or above the ceiling");
    std::string_view why;
    const std::optional<Layout> layout = ChooseLayout(bytes, why);
    if (!layout) return PictureResult::Refuse(why);

    const uint32_t levels = (ReadLe32(bytes, 8) & kMipCountPresent) ? std::max<uint32_t>(ReadLe32(bytes, 28), 1) : 1;
    if (levels > uint32_t(platform::MaxMipCount(int(width), int(height))))
        return PictureResult::Refuse("DDS: more mip levels than the picture size allows");
    const uint32_t skip = uint32_t(std::min<int64_t>(std::max(skipLevels, 0), int64_t(levels) - 1));

    uint64_t at = kHeaderSize;
    for (uint32_t i = 0; i < skip; ++i) {
        at += platform::PictureLevelSize(layout->format, int(width), int(height));
        width = std::max<int64_t>(1, width / 2);
        height = std::max<int64_t>(1, height / 2);
    }
    uint64_t total = 0;
    for (uint32_t level = skip; level < levels; ++level)
        total += platform::PictureLevelSize(layout->format, std::max<int>(1, int(width >> (level - skip))),
                                            std::max<int>(1, int(height >> (level - skip))));
    if (!HasBytes(bytes, at, total)) return PictureResult::Refuse("DDS: the pixel data ends early");

    platform::DecodedPicture picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.format = layout->format;
    picture.mipCount = int(levels - skip);
    const uint8_t* in = bytes.data() + at;
    if (picture.format == PictureFormat::RGBA32 && (layout->order == Order::SwapRedBlue || layout->forceOpaque)) {
        picture.bytes.resize(total);
        if (layout->order != Order::SwapRedBlue) RepackPixels32<false, true>(in, picture.bytes);
        else if (layout->forceOpaque) RepackPixels32<true, true>(in, picture.bytes);
        else RepackPixels32<true, false>(in, picture.bytes);
    } else {
        picture.bytes.resize(total);
        std::memcpy(picture.bytes.data(), in, total);
        if (layout->order == Order::SwapRedBlue) {  // B, G, R
            uint8_t* p = picture.bytes.data();
            for (uint8_t* const end = p + picture.bytes.size(); p < end; p += 3) std::swap(p[0], p[2]);
        } else if (layout->order == Order::SwapGreenBlue4) {  // little-endian 16-bit R, B, G, A
            uint8_t* p = picture.bytes.data();
            for (uint8_t* const end = p + picture.bytes.size(); p < end; p += 2) {
                const uint8_t low = p[0], high = p[1];  // low: G, A; high: R, B
                p[0] = uint8_t((high & 0x0F) << 4 | (low & 0x0F));
                p[1] = uint8_t((high & 0xF0) | (low >> 4));
            }
        }
    }
    return PictureResult::Accept(std::move(picture));
}

}  // namespace plotwave::resources
