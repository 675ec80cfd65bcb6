#include "platform/image/BmpDecoder.h"

#include "platform/image/PicturePattern.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <memory>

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
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct BmpFields {
    uint32_t headerSize = 40;
    int32_t width = 5;
    int32_t height = 3;  // negative: top row first
    uint16_t bits = 32;
    uint32_t compression = 0;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    bool zeroAlpha = false;
};

std::vector<uint8_t> BmpFile(const BmpFields& f) {
    const size_t masksAfterHeader = f.compression == 3 && f.headerSize < 108 ? 12 : 0;
    const size_t dataOffset = 14 + f.headerSize + masksAfterHeader;
    const size_t rowBytes = (size_t(f.width) * f.bits / 8 + 3) / 4 * 4, rows = size_t(std::abs(f.height));
    std::vector<uint8_t> b(dataOffset + rowBytes * rows, 0);
    b[0] = 'B', b[1] = 'M';
    PutLe32(b, 2, uint32_t(b.size()));
    PutLe32(b, 10, uint32_t(dataOffset));
    PutLe32(b, 14, f.headerSize);
    PutLe32(b, 18, uint32_t(f.width));
    PutLe32(b, 22, uint32_t(f.height));
    b[26] = 1;
    b[28] = uint8_t(f.bits);
    PutLe32(b, 30, f.compression);
    for (int i = 0; i < (f.headerSize >= 108 ? 4 : masksAfterHeader ? 3 : 0); ++i) PutLe32(b, 54 + size_t(i) * 4, f.masks[i]);
    for (size_t i = dataOffset; i < b.size(); ++i) b[i] = uint8_t(i * 37 + 11);
    if (f.zeroAlpha)
        for (size_t y = 0; y < rows; ++y)
            for (size_t x = 0; x < size_t(f.width); ++x) b[dataOffset + y * rowBytes + x * 4 + 3] = 0;
    return b;
}

TEST(BmpDecoderTest, MatchesStbImageOnEveryKindItReadsItself) {
    struct Case {
        const char* what;
        BmpFields fields;
    };
    const Case cases[] = {
        {"24-bit, padded rows", {.bits = 24}},
        {"24-bit, top row first", {.height = -3, .bits = 24}},
        {"32-bit plain", {}},
        {"32-bit plain, fourth bytes all zero", {.zeroAlpha = true}},
        {"32-bit plain, top row first", {.height = -3}},
        {"32-bit plain, V5 header", {.headerSize = 124}},
        {"32-bit bit fields after a 40-byte header", {.compression = 3}},
        {"32-bit bit fields, V4 header with alpha", {.headerSize = 108, .compression = 3}},
        {"32-bit bit fields, V5 header without alpha", {.headerSize = 124, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0}}},
        {"32-bit bit fields, V5 header, alpha all zero", {.headerSize = 124, .compression = 3, .zeroAlpha = true}},
        {"32-bit bit fields in R, G, B order (the reader's own path)",
         {.headerSize = 124, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}}},
        {"16-bit 5:5:5 (the reader's own path)", {.bits = 16}},
    };
    for (const Case& c : cases) {
        const auto file = BmpFile(c.fields);
        const PictureResult result = BmpDecoder::Decode(file);
        ASSERT_TRUE(result) << c.what << ": " << result.refusal;
        int w = 0, h = 0, channels = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> reference(
            stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4), stbi_image_free);
        ASSERT_TRUE(reference) << c.what;
        std::vector<uint8_t> want(reference.get(), reference.get() + size_t(w) * size_t(h) * 4);
        FlipRows(want, size_t(w) * 4, h);
        EXPECT_EQ(result.picture->width, w) << c.what;
        EXPECT_EQ(result.picture->height, h) << c.what;
        EXPECT_EQ(testing::AsVector(result.picture->bytes), want) << c.what;
    }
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
    auto runLength = good, jpegInside = good, unknown = good;
    PutLe32(runLength, 30, 1);
    PutLe32(jpegInside, 30, 4);
    PutLe32(unknown, 30, 0x80000000u);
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
        {"run-length rows without run-length data", runLength, "BMP: the file is damaged"},
        {"JPEG inside", jpegInside, "BMP: the file is damaged"},
        {"unknown compression", unknown, "BMP: the compression is not supported"},
    };
    for (const Case& c : cases) {
        const PictureResult result = BmpDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::platform
