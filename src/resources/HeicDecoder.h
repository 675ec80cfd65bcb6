#pragma once
// HEIC and other HEIF pictures are recognised but not decoded: the probe claims them, so no other
// decoder sees them, reads their size from the ISO base-media boxes, logs that the format is not
// supported and gives no picture.

#include "platform/image/DecodedPicture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace plotwave::resources {

// A window on a file's bytes in which boxes (32-bit big-endian size counting its 8-byte header, a
// four-character type, the payload) follow each other.
class IsoBoxReader {
public:
    explicit IsoBoxReader(std::span<const uint8_t> data) : data_(data), start_(0), length_(data.size()) {}

    // The payload of the first box of `type` directly inside this window; none when the walk meets a
    // box whose size is below 8 (64-bit sizes included) or runs past the window.
    std::optional<IsoBoxReader> Find(std::string_view type) const;

    // The same window without its first `count` bytes (empty when it is shorter).
    IsoBoxReader Skip(size_t count) const {
        const size_t n = count < length_ ? count : length_;
        return IsoBoxReader(data_, start_ + n, length_ - n);
    }
    std::span<const uint8_t> Bytes() const { return data_.subspan(start_, length_); }
    size_t Start() const { return start_; }
    size_t Length() const { return length_; }

private:
    IsoBoxReader(std::span<const uint8_t> data, size_t start, size_t length)
        : data_(data), start_(start), length_(length) {}
    std::span<const uint8_t> data_;
    size_t start_;
    size_t length_;
};

class HeicDecoder {
public:
    // At least 12 bytes, "typ" at 5 (byte 4 is not tested) and the brand "heic" or "mif1" at 8.
    static bool Sniff(std::span<const uint8_t> bytes);
    // The size in the "ispe" box of meta/iprp/ipco; false (0 x 0) when any box is missing or short.
    static bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height);
    // Always refused; logs the error "HEIC is not supported on this platform" when the size is readable.
    static platform::PictureResult Decode(std::span<const uint8_t> bytes);
};

}  // namespace plotwave::resources
