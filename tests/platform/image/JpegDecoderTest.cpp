#include "platform/image/JpegDecoder.h"

#include "platform/image/ImageDecoder.h"
#include "platform/image/PicturePattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace plotwave::platform {
namespace {

using testing::PatternError;
using testing::PixelAt;
using testing::ReadFixture;

// libjpeg's own decode, top row first, as the oracle for our row order and colour conversion.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& bytes, int& width, int& height) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

TEST(JpegDecoderTest, DecodesTheFixtureAsRgbBottomRowFirst) {
    const auto bytes = ReadFixture("pattern.jpg");
    const PictureResult result = JpegDecoder::Decode(bytes);
    ASSERT_TRUE(result) << result.refusal;
    const DecodedPicture& picture = *result.picture;
    EXPECT_EQ(picture.width, 13);
    EXPECT_EQ(picture.height, 7);
    EXPECT_EQ(picture.format, PictureFormat::RGB24);
    EXPECT_LE(PatternError(picture, false), 12);  // lossy at quality 95

    int width = 0, height = 0;
    const auto reference = ReferenceDecode(bytes, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* want = &reference[(size_t(y) * size_t(width) + size_t(x)) * 3];
            const auto got = PixelAt(picture, x, y);
            EXPECT_EQ(got[0], want[0]) << x << "," << y;
            EXPECT_EQ(got[1], want[1]) << x << "," << y;
            EXPECT_EQ(got[2], want[2]) << x << "," << y;
        }
    }
    EXPECT_TRUE(ImageDecoder::Decode(bytes));
}

TEST(JpegDecoderTest, ScanDataThatEndsEarlyStillGivesAPicture) {
    auto bytes = ReadFixture("pattern.jpg");
    bytes.resize(bytes.size() - 40);
    const PictureResult result = JpegDecoder::Decode(bytes);
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(result.picture->width, 13);
}

// Offset of the start-of-frame marker's segment (FF C0..C2) in a JPEG.
size_t FindFrameHeader(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1 || jpeg[i + 1] == 0xC2)) return i;
    return 0;
}

std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, int width, int height) {
    const size_t sof = FindFrameHeader(jpeg);
    jpeg[sof + 5] = uint8_t(height >> 8);
    jpeg[sof + 6] = uint8_t(height);
    jpeg[sof + 7] = uint8_t(width >> 8);
    jpeg[sof + 8] = uint8_t(width);
    return jpeg;
}

TEST(JpegDecoderTest, DamagedFilesAreRefusedWithTheirReason) {
    const auto good = ReadFixture("pattern.jpg");
    ASSERT_NE(FindFrameHeader(good), 0u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"empty", {}, "JPEG: not a JPEG file"},
        {"signature only", {0xFF, 0xD8, 0xFF}, "JPEG: the file is damaged"},
        {"cut before the frame header", {good.begin(), good.begin() + 24}, "JPEG: the file is damaged"},
        {"width 0", WithFrameSize(good, 0, 7), "JPEG: the file is damaged"},
        {"more pixels than the ceiling", WithFrameSize(good, 65000, 65000),
         "JPEG: the picture is larger than the ceiling"},
        {"CMYK", ReadFixture("pattern-cmyk.jpg"), "JPEG: CMYK pictures are not supported"},
    };
    for (const Case& c : cases) {
        const PictureResult result = JpegDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::platform
