#pragma once
// A decoded picture as a texture receives it: size, pixel layout, mip levels and the raw bytes of every
// level, largest first, rows bottom row first (the renderer samples v = 0 at the bottom).
// Every decoder returns a PictureResult: the picture, or none and a fixed text saying why it was refused.

#include "platform/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace plotwave::platform {

// Pixel layouts are the texture formats (see platform/render/Texture.h): names give the byte order of one
// pixel (RGBA32 = R,G,B,A bytes), the 16-bit ones the channel order from the high bits down; compressed
// ones are block data handed to the device as they are.
using PictureFormat = TextureFormat;

std::string_view PictureFormatName(PictureFormat format);
bool IsCompressedPictureFormat(PictureFormat format);
// Bytes per pixel of an uncompressed format; 0 for a compressed one.
int PictureBytesPerPixel(PictureFormat format);
// Bytes of one mip level of w x h pixels (block formats round up to whole blocks; PVRTC to 8x8/16x8).
size_t PictureLevelSize(PictureFormat format, int width, int height);
// Number of levels of a full chain down to 1 x 1.
int MaxMipCount(int width, int height);

// Ceilings on what any header may declare, checked before anything is allocated: each side at most
// kMaxPictureSide (the largest texture the renderer takes), and at most kMaxPicturePixels in all
// (256 MiB as RGBA), so a tiny file cannot make a decoder reserve gigabytes.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;
bool PictureSizeAllowed(int64_t width, int64_t height);

// Leaves new elements uninitialised on resize: every decoder writes each byte it reserves, and
// zero-filling a picture first would cost a whole extra pass over it.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PictureBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct DecodedPicture {
    int width = 0;
    int height = 0;
    PictureFormat format = PictureFormat::RGBA32;
    int mipCount = 1;
    PictureBytes bytes;  // every level, largest first; rows bottom row first
};

struct PictureResult {
    std::optional<DecodedPicture> picture;
    std::string_view refusal;  // a fixed text when picture is none

    static PictureResult Refuse(std::string_view why) { return PictureResult{std::nullopt, why}; }
    static PictureResult Accept(DecodedPicture picture) { return PictureResult{std::move(picture), {}}; }
    explicit operator bool() const { return picture.has_value(); }
};

// Reverses the order of `height` rows of `rowBytes` each, in place (row i swaps with row height-1-i).
void FlipRows(std::span<uint8_t> bytes, size_t rowBytes, int height);

}  // namespace plotwave::platform
