#include "resources/KtxDecoder.h"

#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

namespace plotwave::resources {
namespace {

using platform::PictureFormat;
using platform::PictureResult;
using namespace testing;

// Rows of `row` bytes padded with 0xEE to `paddedRow`; the row bytes count up from `first`.
Bytes PaddedRows(int rows, size_t row, size_t paddedRow, uint8_t first) {
    Bytes b;
    for (int y = 0; y < rows; ++y) {
        Append(b, Counting(row, uint8_t(first + y * row)));
        b.resize(b.size() + paddedRow - row, 0xEE);
    }
    return b;
}

TEST(KtxDecoderTest, RgbRowsLoseTheirPadding) {
    // 5 x 2 RGB: rows of 15 bytes stored as 16.
    const PictureResult result = KtxDecoder::Decode(
        KtxFile({.glInternalFormat = 0x1907, .width = 5, .height = 2}, {PaddedRows(2, 15, 16, 0)}));
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->format, PictureFormat::RGB24);
    EXPECT_EQ(result.picture->mipCount, 1);
    EXPECT_EQ(AsVector(result.picture->bytes), Counting(30));
}

TEST(KtxDecoderTest, EveryMipLevelLosesItsPadding) {
    // 4 x 4 RGB with 3 levels: rows of 12 (no padding), 6 (stored as 8) and 3 (stored as 4) bytes.
    const std::vector<Bytes> levels = {PaddedRows(4, 12, 12, 0), PaddedRows(2, 6, 8, 100), PaddedRows(1, 3, 4, 200)};
    const PictureResult result =
        KtxDecoder::Decode(KtxFile({.glInternalFormat = 0x1907, .width = 4, .height = 4, .levels = 3}, levels));
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->mipCount, 3);
    Bytes want = Counting(48, 0);
    Append(want, Counting(12, 100));
    Append(want, Counting(3, 200));
    EXPECT_EQ(AsVector(result.picture->bytes), want);

    // 16-bit rows pad too: a 3 x 1 RGB565 level has 6 bytes stored as 8.
    const PictureResult rgb565 =
        KtxDecoder::Decode(KtxFile({.glInternalFormat = 0x8D62, .width = 3, .height = 1}, {PaddedRows(1, 6, 8, 7)}));
    ASSERT_TRUE(rgb565) << rgb565.refusal;
    EXPECT_EQ(AsVector(rgb565.picture->bytes), Counting(6, 7));

    // Rows stored without padding are taken as they are, and each level's imageSize follows the
    // previous level's bytes directly: a 3 x 3 RGB565 level of 18 bytes, then a 1 x 1 level of 2.
    const PictureResult packed = KtxDecoder::Decode(
        KtxFile({.glInternalFormat = 0x8D62, .width = 3, .height = 3, .levels = 2}, {Counting(18, 1), Counting(2, 50)}));
    ASSERT_TRUE(packed) << packed.refusal;
    EXPECT_EQ(packed.picture->mipCount, 2);
    EXPECT_EQ(AsVector(packed.picture->bytes), Counting(18, 1) + Counting(2, 50));
}

TEST(KtxDecoderTest, CompressedLevelsAreAppendedAsTheyAre) {
    // DXT1 256 x 128 with its full chain of 9 levels, after 12 bytes of key-value data.
    std::vector<Bytes> levels;
    Bytes want;
    for (int level = 0; level < 9; ++level) {
        const size_t size = platform::PictureLevelSize(PictureFormat::DXT1, 256 >> level, std::max(1, 128 >> level));
        levels.push_back(Counting(size, uint8_t(level * 16)));
        Append(want, levels.back());
    }
    const PictureResult result = KtxDecoder::Decode(KtxFile(
        {.glInternalFormat = 0x83F1, .width = 256, .height = 128, .levels = 9, .keyValue = Counting(12)}, levels));
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->width, 256);
    EXPECT_EQ(result.picture->height, 128);
    EXPECT_EQ(result.picture->format, PictureFormat::DXT1);
    EXPECT_EQ(result.picture->mipCount, 9);
    EXPECT_EQ(AsVector(result.picture->bytes), want);

    // Level count 0 (the loader makes the mipmaps) reads one level.
    const PictureResult zero = KtxDecoder::Decode(
        KtxFile({.glInternalFormat = 0x83F1, .width = 4, .height = 4, .levels = 0}, {Counting(8)}));
    ASSERT_TRUE(zero) << zero.refusal;
    EXPECT_EQ(zero.picture->mipCount, 1);
}

TEST(KtxDecoderTest, InternalFormatTable) {
    const std::pair<uint32_t, PictureFormat> table[] = {
        {0x1907, PictureFormat::RGB24},       {0x1908, PictureFormat::RGBA32},      {0x8056, PictureFormat::RGBA4444},
        {0x83F1, PictureFormat::DXT1},        {0x83F3, PictureFormat::DXT5},        {0x8C00, PictureFormat::PVRTC_RGB4},
        {0x8C01, PictureFormat::PVRTC_RGB2},  {0x8C02, PictureFormat::PVRTC_RGBA4}, {0x8C03, PictureFormat::PVRTC_RGBA2},
        {0x8D62, PictureFormat::RGB565},      {0x8D64, PictureFormat::ETC_RGB4},    {0x9274, PictureFormat::ETC2_RGB},
        {0x9276, PictureFormat::ETC2_RGBA1},  {0x9278, PictureFormat::ETC2_RGBA8},
    };
    for (const auto& [gl, format] : table) {
        const size_t size = platform::PictureLevelSize(format, 8, 8);
        const PictureResult result =
            KtxDecoder::Decode(KtxFile({.glInternalFormat = gl, .width = 8, .height = 8}, {Counting(size)}));
        ASSERT_TRUE(result) << std::hex << gl << ": " << result.refusal;
        EXPECT_EQ(result.picture->format, format) << std::hex << gl;
        EXPECT_EQ(result.picture->bytes.size(), size) << std::hex << gl;
    }
    EXPECT_FALSE(KtxDecoder::FormatOf(0x8058));  // RGBA8 sized format: not taken
}

TEST(KtxDecoderTest, DamagedHeadersAreRefusedWithTheirReason) {
    const Bytes level = Counting(64);  // one 4 x 4 RGBA level
    const Bytes good = KtxFile({}, {level});
    ASSERT_TRUE(KtxDecoder::Decode(good));
    Bytes hugeLevel = good;
    PutLe32(hugeLevel, 64, 0xFFFFFFFF);
    Bytes hugeKeyValue = good;
    PutLe32(hugeKeyValue, 60, 0xFFFFFFF0);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"identifier only", {good.begin(), good.begin() + 12}, "KTX: the file ends inside its header"},
        {"wrong identifier", Bytes(80, 0xAB), "KTX: not a KTX file"},
        {"big-endian", KtxFile({.endianness = 0x01020304}, {level}), "KTX: big-endian files are not supported"},
        {"unknown internal format", KtxFile({.glInternalFormat = 0x8058}, {level}),
         "KTX: the internal format is not supported"},
        {"width 0", KtxFile({.width = 0}, {level}), "KTX: the picture size is 0 or above the ceiling"},
        {"negative height", KtxFile({.height = -4}, {level}), "KTX: the picture size is 0 or above the ceiling"},
        {"width above the ceiling", KtxFile({.width = 16385, .height = 1}, {level}),
         "KTX: the picture size is 0 or above the ceiling"},
        {"cube map", KtxFile({.faces = 6}, {level}), "KTX: cube maps are not supported"},
        {"no faces", KtxFile({.faces = 0}, {level}), "KTX: cube maps are not supported"},
        {"array", KtxFile({.arrayElements = 2}, {level}), "KTX: array and 3D textures are not supported"},
        {"3D", KtxFile({.depth = 4}, {level}), "KTX: array and 3D textures are not supported"},
        {"more levels than 4 x 4 has", KtxFile({.levels = 4}, {level}),
         "KTX: more mip levels than the picture size allows"},
        {"key-value data past the end", hugeKeyValue, "KTX: the key-value data runs past the end of the file"},
        {"imageSize past the end", hugeLevel, "KTX: a mip level runs past the end of the file"},
        {"levels missing", KtxFile({.levels = 3}, {level}), "KTX: a mip level runs past the end of the file"},
        {"cut inside level 0", {good.begin(), good.end() - 1}, "KTX: a mip level runs past the end of the file"},
        {"imageSize that fits neither layout", KtxFile({}, {Counting(60), Bytes(8)}),
         "KTX: a mip level's size does not match the picture size"},
        {"compressed level of the wrong size", KtxFile({.glInternalFormat = 0x83F1}, {Counting(16)}),
         "KTX: a mip level's size does not match the picture size"},
    };
    for (const Case& c : cases) {
        const PictureResult result = KtxDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::resources
