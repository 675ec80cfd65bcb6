#include "resources/DdsDecoder.h"

#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

namespace plotwave::resources {
namespace {

using platform::PictureFormat;
using platform::PictureResult;
using namespace testing;

constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCc = 0x4, kRgb = 0x40, kLuminance = 0x20000;
constexpr uint32_t kWithMipCount = 0x1007 | 0x20000;

TEST(DdsDecoderTest, UncompressedLayouts) {
    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8};  // two 32-bit pixels
    const Bytes bgr = {1, 2, 3, 4, 5, 6};         // two 24-bit pixels
    const Bytes two16 = {1, 2, 3, 4};
    struct Case {
        const char* what;
        DdsHeader header;
        Bytes data;
        PictureFormat format;
        Bytes want;
    };
    const Case cases[] = {
        {"B, G, R, A with the alpha flag", {.width = 2, .height = 1, .pixelFlags = kRgb | kAlphaPixels, .alpha = 0xFF000000u},
         bgra, PictureFormat::RGBA32, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"B, G, R, X without the alpha flag is still 32-bit", {.width = 2, .height = 1}, bgra, PictureFormat::RGBA32,
         {3, 2, 1, 255, 7, 6, 5, 255}},
        {"R, G, B, A", {.width = 2, .height = 1, .pixelFlags = kRgb | kAlphaPixels, .red = 0xFF, .blue = 0xFF0000},
         bgra, PictureFormat::RGBA32, bgra},
        {"B, G, R", {.width = 2, .height = 1, .bitCount = 24}, bgr, PictureFormat::RGB24, {3, 2, 1, 6, 5, 4}},
        {"R, G, B", {.width = 2, .height = 1, .bitCount = 24, .red = 0xFF, .blue = 0xFF0000}, bgr,
         PictureFormat::RGB24, bgr},
        {"5:6:5", {.width = 2, .height = 1, .bitCount = 16, .red = 0xF800, .green = 0x7E0, .blue = 0x1F}, two16,
         PictureFormat::RGB565, two16},
        {"A:R:G:B 4:4:4:4",
         {.width = 2, .height = 1, .pixelFlags = kRgb | kAlphaPixels, .bitCount = 16, .red = 0xF00, .green = 0xF0,
          .blue = 0xF, .alpha = 0xF000},
         two16, PictureFormat::ARGB4444, two16},
        {"R:G:B:A 4:4:4:4",
         {.width = 2, .height = 1, .pixelFlags = kRgb | kAlphaPixels, .bitCount = 16, .red = 0xF000, .green = 0xF00,
          .blue = 0xF0, .alpha = 0xF},
         two16, PictureFormat::RGBA4444, two16},
        {"R:B:G:A 4:4:4:4 has green and blue exchanged",
         {.width = 2, .height = 1, .pixelFlags = kRgb | kAlphaPixels, .bitCount = 16, .red = 0xF000, .green = 0xF0,
          .blue = 0xF00, .alpha = 0xF},
         {0x12, 0x34, 0x56, 0x78}, PictureFormat::RGBA4444, {0x42, 0x31, 0x86, 0x75}},
        {"alpha only", {.width = 2, .height = 1, .pixelFlags = kAlphaOnly, .bitCount = 8}, {9, 8}, PictureFormat::Alpha8,
         {9, 8}},
        {"luminance", {.width = 2, .height = 1, .pixelFlags = kLuminance, .bitCount = 8}, {9, 8}, PictureFormat::Alpha8,
         {9, 8}},
    };
    for (const Case& c : cases) {
        const PictureResult result = DdsDecoder::Decode(DdsFile(c.header, c.data), -1);
        ASSERT_TRUE(result) << c.what << ": " << result.refusal;
        EXPECT_EQ(result.picture->format, c.format) << c.what;
        EXPECT_EQ(result.picture->width, 2) << c.what;
        EXPECT_EQ(result.picture->mipCount, 1) << c.what;
        EXPECT_EQ(AsVector(result.picture->bytes), c.want) << c.what;
    }
}

TEST(DdsDecoderTest, MipCountCountsOnlyWithItsFlag) {
    const Bytes data = Counting(16 * 16 * 4 * 2);
    const PictureResult single = DdsDecoder::Decode(DdsFile({.width = 16, .height = 16, .mipCount = 10}, data), -1);
    ASSERT_TRUE(single) << single.refusal;
    EXPECT_EQ(single.picture->mipCount, 1);
    EXPECT_EQ(single.picture->bytes.size(), 16u * 16 * 4);

    const PictureResult chain =
        DdsDecoder::Decode(DdsFile({.flags = kWithMipCount, .width = 16, .height = 16, .mipCount = 5}, data), -1);
    ASSERT_TRUE(chain) << chain.refusal;
    EXPECT_EQ(chain.picture->mipCount, 5);
    EXPECT_EQ(chain.picture->bytes.size(), 4u * (256 + 64 + 16 + 4 + 1));
}

TEST(DdsDecoderTest, SkippingLevelsStartsAtASmallerLevel) {
    // DXT1 256 x 128 with 9 levels; skipping 2 starts at 128 + 16384 + 4096 with 64 x 32.
    size_t total = 0;
    for (int level = 0; level < 9; ++level)
        total += platform::PictureLevelSize(PictureFormat::DXT1, 256 >> level, std::max(1, 128 >> level));
    Bytes data(total);
    for (size_t i = 0; i < total; ++i) data[i] = uint8_t(i * 7 + i / 251);
    const Bytes file = DdsFile(
        {.flags = kWithMipCount, .width = 256, .height = 128, .mipCount = 9, .pixelFlags = kFourCc, .fourCc = "DXT1"},
        data);
    const PictureResult result = DdsDecoder::Decode(file, 2);
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->format, PictureFormat::DXT1);
    EXPECT_EQ(result.picture->width, 64);
    EXPECT_EQ(result.picture->height, 32);
    EXPECT_EQ(result.picture->mipCount, 7);
    const size_t start = 128 + 16384 + 4096;
    EXPECT_EQ(AsVector(result.picture->bytes), Bytes(file.begin() + start, file.end()));

    // Skipping more than there are levels keeps the last one; -1 keeps them all.
    const PictureResult last = DdsDecoder::Decode(file, 40);
    ASSERT_TRUE(last) << last.refusal;
    EXPECT_EQ(last.picture->width, 1);
    EXPECT_EQ(last.picture->mipCount, 1);
    EXPECT_EQ(DdsDecoder::Decode(file, -1).picture->mipCount, 9);

    const PictureResult dxt5 = DdsDecoder::Decode(
        DdsFile({.width = 8, .height = 4, .pixelFlags = kFourCc, .fourCc = "DXT5"}, Counting(32)), -1);
    ASSERT_TRUE(dxt5) << dxt5.refusal;
    EXPECT_EQ(dxt5.picture->format, PictureFormat::DXT5);
}

TEST(DdsDecoderTest, DamagedHeadersAreRefusedWithTheirReason) {
    const Bytes data = Counting(64);
    const Bytes good = DdsFile({}, data);
    ASSERT_TRUE(DdsDecoder::Decode(good, -1));
    struct Case {
        const char* what;
        Bytes bytes;
        std::string_view refusal;
        int skip = -1;
    };
    const Case cases[] = {
        {"magic only", {'D', 'D', 'S', ' '}, "DDS: the file ends inside its header"},
        {"wrong magic", Bytes(200, 'D'), "DDS: not a DDS file"},
        {"header size 100", DdsFile({.headerSize = 100}, data), "DDS: the header size is not 124"},
        {"width 0", DdsFile({.width = 0}, data), "DDS: the picture size is 0 or above the ceiling"},
        {"height above the ceiling", DdsFile({.height = 40000}, data), "DDS: the picture size is 0 or above the ceiling"},
        {"four-character code DX10", DdsFile({.pixelFlags = kFourCc, .fourCc = "DX10"}, data),
         "DDS: the four-character code is not supported"},
        {"bit count 0", DdsFile({.bitCount = 0}, data), "DDS: the bit count does not match the pixel format"},
        {"bit count 16 for 8-bit channels", DdsFile({.bitCount = 16}, data),
         "DDS: the bit count does not match the pixel format"},
        {"bit count 32 for 5:6:5", DdsFile({.red = 0xF800, .green = 0x7E0, .blue = 0x1F}, data),
         "DDS: the bit count does not match the pixel format"},
        {"4:4:4:4 masks without the alpha flag",
         DdsFile({.bitCount = 16, .red = 0xF00, .green = 0xF0, .blue = 0xF, .alpha = 0xF000}, data),
         "DDS: the pixel masks are not supported"},
        {"unknown masks", DdsFile({.red = 0xFF000000u}, data), "DDS: the pixel masks are not supported"},
        {"R:B:G:A 4:4:4:4 at 32 bits",
         DdsFile({.pixelFlags = kRgb | kAlphaPixels, .red = 0xF000, .green = 0xF0, .blue = 0xF00, .alpha = 0xF}, data),
         "DDS: the bit count does not match the pixel format"},
        {"alpha only and luminance", DdsFile({.pixelFlags = kAlphaOnly | kLuminance, .bitCount = 8}, data),
         "DDS: the pixel format is not supported"},
        {"no pixel format flags", DdsFile({.pixelFlags = 0, .bitCount = 8}, data), "DDS: the pixel format is not supported"},
        {"luminance with alpha (16-bit)", DdsFile({.pixelFlags = kLuminance | kAlphaPixels, .bitCount = 16}, data),
         "DDS: the bit count does not match the pixel format"},
        {"more levels than 4 x 4 has", DdsFile({.flags = kWithMipCount, .mipCount = 4}, data),
         "DDS: more mip levels than the picture size allows"},
        {"pixel data cut short", {good.begin(), good.end() - 1}, "DDS: the pixel data ends early"},
        {"levels missing", DdsFile({.flags = kWithMipCount, .mipCount = 3}, data), "DDS: the pixel data ends early"},
        {"skipped levels missing", DdsFile({.flags = kWithMipCount, .width = 64, .height = 64, .mipCount = 7}, data),
         "DDS: the pixel data ends early", 3},
    };
    for (const Case& c : cases) {
        const PictureResult result = DdsDecoder::Decode(c.bytes, c.skip);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::resources
