#include "platform/image/PngDecoder.h"

#include "platform/image/ImageDecoder.h"
#include "platform/image/PicturePattern.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace plotwave::platform {
namespace {

using testing::PatternError;
using testing::ReadFixture;

TEST(PngDecoderTest, DecodesEveryKindOfFixtureAsRgbaBottomRowFirst) {
    struct Case {
        const char* file;
        int width, height;
        bool withAlpha;
    };
    for (const Case& c : {Case{"pattern.png", 13, 7, true}, Case{"pattern-16bit.png", 13, 7, false},
                          Case{"pattern-interlaced.png", 13, 7, true}, Case{"pattern-8x8.png", 8, 8, true}}) {
        const auto bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const PictureResult result = PngDecoder::Decode(bytes);
        ASSERT_TRUE(result) << c.file << ": " << result.refusal;
        EXPECT_EQ(result.picture->width, c.width) << c.file;
        EXPECT_EQ(result.picture->height, c.height) << c.file;
        EXPECT_EQ(result.picture->format, PictureFormat::RGBA32) << c.file;
        EXPECT_EQ(result.picture->mipCount, 1) << c.file;
        EXPECT_EQ(PatternError(*result.picture, c.withAlpha), 0) << c.file;
    }
}

TEST(PngDecoderTest, EngineDecoderTakesPngAndRefusesOtherBytes) {
    EXPECT_TRUE(ImageDecoder::Decode(ReadFixture("pattern.png")));
    const std::vector<uint8_t> junk(64, 0x42);
    const PictureResult result = ImageDecoder::Decode(junk);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.refusal, "the data is neither a PNG nor a JPEG picture");
}

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so only the size is wrong.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST(PngDecoderTest, DamagedFilesAreRefusedWithTheirReason) {
    const auto good = ReadFixture("pattern.png");
    ASSERT_GT(good.size(), 60u);
    auto badCrc = good;
    badCrc[20] ^= 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"empty", {}, "PNG: not a PNG file"},
        {"signature only", {good.begin(), good.begin() + 8}, "PNG: the file is damaged"},
        {"cut inside IHDR", {good.begin(), good.begin() + 20}, "PNG: the file is damaged"},
        {"cut inside the pixel data", {good.begin(), good.end() - 30}, "PNG: the file is damaged"},
        {"IHDR checksum wrong", badCrc, "PNG: the file is damaged"},
        {"width 0", WithSize(good, 0, 7), "PNG: the file is damaged"},
        {"a side above the ceiling", WithSize(good, 20000, 7), "PNG: the file is damaged"},
        {"more pixels than the ceiling", WithSize(good, 16000, 16000), "PNG: the picture is larger than the ceiling"},
        {"declares more rows than it holds", WithSize(good, 13, 9000), "PNG: the file is damaged"},
    };
    for (const Case& c : cases) {
        const PictureResult result = PngDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::platform
