#include "platform/image/BmpDecoder.h"

#include "platform/image/PicturePattern.h"

#include <gtest/gtest.h>

namespace plotwave::platform {
namespace {

using testing::PatternError;
using testing::ReadFixture;

TEST(BmpDecoderTest, ReadsAlphaWhereTheFileHasItAndOpaqueOtherwise) {
    struct Case {
        const char* file;
        bool withAlpha;
    };
    for (const Case& c : {Case{"pattern.bmp", true}, Case{"pattern-24.bmp", false}}) {
        const PictureResult result = BmpDecoder::Decode(ReadFixture(c.file));
        ASSERT_TRUE(result) << c.file << ": " << result.refusal;
        EXPECT_EQ(result.picture->width, 13) << c.file;
        EXPECT_EQ(result.picture->height, 7) << c.file;
        EXPECT_EQ(result.picture->format, PictureFormat::RGBA32) << c.file;
        EXPECT_EQ(PatternError(*result.picture, c.withAlpha), 0) << c.file;
    }
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(BmpDecoderTest, DamagedFilesAreRefusedWithTheirReason) {
    const auto good = ReadFixture("pattern-24.bmp");
    ASSERT_GT(good.size(), 100u);
    auto huge = good, wide = good, zeroWidth = good, noBits = good;
    PutLe32(huge, 18, 16000);
    PutLe32(huge, 22, 16000);
    PutLe32(wide, 18, 40000);
    PutLe32(zeroWidth, 18, 0);
    noBits[28] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"empty", {}, "BMP: not a BMP file"},
        {"letters only", {'B', 'M'}, "BMP: the file is damaged"},
        {"cut inside the info header", {good.begin(), good.begin() + 30}, "BMP: the file is damaged"},
        {"cut inside the pixel rows", {good.begin(), good.end() - 10}, "BMP: the pixel data ends early"},
        {"more pixels than the ceiling", huge, "BMP: the picture is larger than the ceiling"},
        {"a side above the ceiling", wide, "BMP: the picture is larger than the ceiling"},
        {"width 0", zeroWidth, "BMP: the file is damaged"},
        {"bit count 0", noBits, "BMP: the file is damaged"},
    };
    for (const Case& c : cases) {
        const PictureResult result = BmpDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::platform
