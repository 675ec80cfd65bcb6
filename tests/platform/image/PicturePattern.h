#pragma once
// The pattern every encoded picture fixture shows (scripts/make-image-fixtures.sh), and helpers to read
// fixtures and pixels of decoded pictures. x and y count from the top left of the picture as seen.

#include "platform/image/DecodedPicture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plotwave::testing {

inline constexpr int kPatternWidth = 13;
inline constexpr int kPatternHeight = 7;

using Rgba = std::array<int, 4>;

inline Rgba PatternPixel(int x, int y) { return {19 * x + 5, 30 * y + 10, 120 + 6 * x - 5 * y, 255 - 14 * x - 9 * y}; }

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture's bytes as a plain vector, to compare with expected bytes.
inline std::vector<uint8_t> AsVector(const platform::PictureBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Pixel (x, y) of level 0 of an RGB24, RGBA32 or BGRA32 picture stored bottom row first, as R, G, B, A.
inline Rgba PixelAt(const platform::DecodedPicture& picture, int x, int y) {
    const int bpp = platform::PictureBytesPerPixel(picture.format);
    const size_t at = (size_t(picture.height - 1 - y) * size_t(picture.width) + size_t(x)) * size_t(bpp);
    const uint8_t* p = picture.bytes.data() + at;
    switch (picture.format) {
        case platform::PictureFormat::RGB24: return {p[0], p[1], p[2], 255};
        case platform::PictureFormat::BGRA32: return {p[2], p[1], p[0], p[3]};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

// The largest difference of one channel between the picture and the pattern (alpha only when
// `withAlpha`; otherwise the picture must be opaque).
inline int PatternError(const platform::DecodedPicture& picture, bool withAlpha) {
    int worst = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba got = PixelAt(picture, x, y);
            Rgba want = PatternPixel(x, y);
            if (!withAlpha) want[3] = 255;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
        }
    }
    return worst;
}

}  // namespace plotwave::testing
