#include "resources/TgaDecoder.h"

#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <memory>

namespace plotwave::resources {
namespace {

using platform::PictureFormat;
using platform::PictureResult;
using namespace testing;

TEST(TgaDecoderTest, TopRowFirstPicturesAreTurnedBottomRowFirst) {
    // 2 x 2, 24-bit, first row in the file is the top row: B0 G0 R0 B1 G1 R1 | B2 G2 R2 B3 G3 R3.
    const Bytes file = TgaFile({.descriptor = 0x20}, Counting(12, 10));
    const PictureResult result = TgaDecoder::Decode(file);
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->format, PictureFormat::RGB24);
    EXPECT_EQ(result.picture->mipCount, 1);
    // The buffer starts with the bottom row (the file's second), the file's first row comes last; R, G, B.
    EXPECT_EQ(AsVector(result.picture->bytes), (Bytes{18, 17, 16, 21, 20, 19, 12, 11, 10, 15, 14, 13}));

    const PictureResult bottomFirst = TgaDecoder::Decode(TgaFile({}, Counting(12, 10)));
    ASSERT_TRUE(bottomFirst) << bottomFirst.refusal;
    EXPECT_EQ(AsVector(bottomFirst.picture->bytes), (Bytes{12, 11, 10, 15, 14, 13, 18, 17, 16, 21, 20, 19}));
}

TEST(TgaDecoderTest, RunLengthPacketsAndImageIds) {
    // 0x83: one 4-byte pixel written 4 times; 0x01: two pixels copied.
    const Bytes runs = {0x83, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12};
    const PictureResult rle = TgaDecoder::Decode(TgaFile({.imageType = 10, .width = 3, .height = 2, .depth = 32}, runs));
    ASSERT_TRUE(rle) << rle.refusal;
    EXPECT_EQ(rle.picture->format, PictureFormat::BGRA32);
    EXPECT_EQ(AsVector(rle.picture->bytes), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // An image ID of 5 bytes: the pixels start at offset 23.
    const Bytes file = TgaFile({.width = 1, .height = 1, .depth = 32, .id = Bytes(5, 0x77)}, {9, 8, 7, 6});
    ASSERT_EQ(file[23], 9);
    const PictureResult withId = TgaDecoder::Decode(file);
    ASSERT_TRUE(withId) << withId.refusal;
    EXPECT_EQ(AsVector(withId.picture->bytes), (Bytes{9, 8, 7, 6}));
}

// Runs of a few pixels, then raw packets, over a w x h picture of `depth` bits.
Bytes MakeRuns(int w, int h, int depth) {
    const size_t bpp = size_t(depth / 8);
    Bytes out;
    size_t left = size_t(w) * size_t(h);
    for (uint8_t seed = 1; left > 0; ++seed) {
        const size_t count = std::min<size_t>(left, 1 + seed % 5);
        if (seed % 2) {
            out.push_back(uint8_t(0x80 | (count - 1)));
            for (size_t c = 0; c < bpp; ++c) out.push_back(uint8_t(seed * 31 + c * 50));
        } else {
            out.push_back(uint8_t(count - 1));
            for (size_t i = 0; i < count * bpp; ++i) out.push_back(uint8_t(seed * 17 + i * 13));
        }
        left -= count;
    }
    return out;
}

TEST(TgaDecoderTest, MatchesStbImageForBothOriginsAndEncodings) {
    constexpr int w = 7, h = 5;
    for (int depth : {24, 32}) {
        for (uint8_t descriptor : {uint8_t(0), uint8_t(0x20)}) {
            for (bool runLength : {false, true}) {
                const Bytes data = runLength ? MakeRuns(w, h, depth) : Counting(size_t(w * h * depth / 8), 3);
                const Bytes file = TgaFile({.imageType = uint8_t(runLength ? 10 : 2), .width = w, .height = h,
                                            .depth = uint8_t(depth), .descriptor = descriptor},
                                           data);
                const std::string what = std::to_string(depth) + "-bit, descriptor " + std::to_string(descriptor) +
                                         (runLength ? ", run-length" : ", raw");
                const PictureResult result = TgaDecoder::Decode(file);
                ASSERT_TRUE(result) << what << ": " << result.refusal;

                int sw = 0, sh = 0, channels = 0;
                std::unique_ptr<stbi_uc, void (*)(void*)> reference(
                    stbi_load_from_memory(file.data(), int(file.size()), &sw, &sh, &channels, 4), stbi_image_free);
                ASSERT_TRUE(reference) << what;
                ASSERT_EQ(sw, w);
                ASSERT_EQ(sh, h);
                const size_t bpp = size_t(depth / 8);
                for (int y = 0; y < h; ++y) {  // stb_image gives the top row first, R, G, B, A
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* want = reference.get() + (size_t(y) * w + size_t(x)) * 4;
                        const uint8_t* got = result.picture->bytes.data() + (size_t(h - 1 - y) * w + size_t(x)) * bpp;
                        if (depth == 24) {
                            EXPECT_EQ(Bytes(got, got + 3), Bytes(want, want + 3)) << what << " at " << x << "," << y;
                        } else {
                            EXPECT_EQ((Bytes{got[2], got[1], got[0], got[3]}), Bytes(want, want + 4))
                                << what << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(TgaDecoderTest, SniffNeedsATrueColourHeader) {
    EXPECT_TRUE(TgaDecoder::Sniff(TgaFile({}, {})));
    EXPECT_FALSE(TgaDecoder::Sniff(TgaFile({.colorMapType = 1}, {})));
    EXPECT_FALSE(TgaDecoder::Sniff(TgaFile({.depth = 15}, {})));
    EXPECT_FALSE(TgaDecoder::Sniff(Bytes(17, 0)));
    Bytes withMap = TgaFile({}, {});
    PutLe16(withMap, 5, 256);  // colour-map length
    EXPECT_FALSE(TgaDecoder::Sniff(withMap));
}

TEST(TgaDecoderTest, DamagedHeadersAreRefusedWithTheirReason) {
    Bytes longId = TgaFile({.width = 1, .height = 1}, {1, 2, 3});
    longId[0] = 200;
    struct Case {
        const char* what;
        Bytes bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"header cut short", Bytes(17, 0), "TGA: not a true-colour TGA file"},
        {"colour map", TgaFile({.colorMapType = 1}, Counting(12)), "TGA: not a true-colour TGA file"},
        {"8-bit", TgaFile({.depth = 8}, Counting(4)), "TGA: 8-bit pictures are not supported"},
        {"16-bit", TgaFile({.depth = 16}, Counting(8)), "TGA: 16-bit pictures are not supported"},
        {"width 0", TgaFile({.width = 0}, Counting(12)), "TGA: the picture size is 0 or above the ceiling"},
        {"above the ceiling", TgaFile({.width = 20000}, Counting(12)), "TGA: the picture size is 0 or above the ceiling"},
        {"image ID past the end", longId, "TGA: the pixel data ends early"},
        {"raw pixels cut short", TgaFile({}, Counting(11)), "TGA: the pixel data ends early"},
        // 8000 x 8000 from 100 bytes: refused before 192 MB are reserved.
        {"run-length data far too short for its size", TgaFile({.imageType = 10, .width = 8000, .height = 8000}, Counting(100)),
         "TGA: the pixel data ends early"},
        {"run-length packets end early", TgaFile({.imageType = 10, .width = 4, .height = 4}, {0x81, 1, 2, 3}),
         "TGA: the run-length data ends early or runs past the picture"},
        {"run packet without its pixel", TgaFile({.imageType = 10, .width = 2, .height = 1}, {0x80, 1, 2, 3, 0x80, 1, 2}),
         "TGA: the run-length data ends early or runs past the picture"},
        {"run packet past the picture", TgaFile({.imageType = 10}, {0x84, 1, 2, 3, 0, 0, 0, 0}),
         "TGA: the run-length data ends early or runs past the picture"},
        {"raw packet past the picture", TgaFile({.imageType = 10, .width = 1, .height = 1}, {0x01, 1, 2, 3, 4, 5, 6}),
         "TGA: the run-length data ends early or runs past the picture"},
    };
    for (const Case& c : cases) {
        const PictureResult result = TgaDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::resources
