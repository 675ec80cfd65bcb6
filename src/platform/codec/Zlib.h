#pragma once
// DEFLATE streams (zlib-wrapped or raw) and the standard CRC-32, over whole buffers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plotwave::platform {

enum class ZlibFormat {
    Zlib,        // RFC 1950: two-byte header, DEFLATE data, Adler-32 trailer
    RawDeflate,  // RFC 1951: DEFLATE data only
};

class Zlib {
public:
    // The CRC-32 that zlib's crc32 computes (reflected 0xEDB88320, all-ones start, final complement).
    static uint32_t Crc32(std::span<const uint8_t> data);

    // Compresses `data` as one stream at zlib's level (-1 = zlib's default). Nothing when zlib fails.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Compress(std::span<const uint8_t> data, ZlibFormat format,
                                                                      int level = -1);

    // Inflates one stream that must end inside `data` (bytes after its end are ignored). Nothing for a
    // broken or truncated stream, or as soon as the output would exceed `maxOutput` bytes. `sizeHint`
    // (a declared length) sizes the first buffer and is never trusted beyond `maxOutput`.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> data, ZlibFormat format,
                                                                     size_t maxOutput, size_t sizeHint = 0);

    // As Inflate, into `out` (its contents replaced by the output; its allocation kept and reused, so
    // a caller that inflates one file after another can keep one buffer). False as Inflate gives
    // nothing; `out` then holds no meaningful bytes.
    [[nodiscard]] static bool InflateInto(std::span<const uint8_t> data, ZlibFormat format, size_t maxOutput,
                                          std::vector<uint8_t>& out, size_t sizeHint = 0);
};

}  // namespace plotwave::platform
