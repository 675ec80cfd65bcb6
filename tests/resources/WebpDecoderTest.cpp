#include "resources/WebpDecoder.h"

#include "platform/image/PicturePattern.h"
#include "platform/codec/ByteOrder.h"
#include "resources/PictureFiles.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace plotwave::resources {
namespace {

using platform::PictureFormat;
using platform::PictureResult;
using namespace testing;

// A RIFF/WEBP file of the given chunks.
Bytes WebpFile(const Bytes& chunks) {
    Bytes b;
    Append(b, "RIFF");
    AppendLe32(b, uint32_t(4 + chunks.size()));
    Append(b, "WEBP");
    Append(b, chunks);
    return b;
}

Bytes Chunk(std::string_view type, const Bytes& payload) {
    Bytes b;
    Append(b, type);
    AppendLe32(b, uint32_t(payload.size()));
    Append(b, payload);
    if (payload.size() % 2) b.push_back(0);
    return b;
}

Bytes EncodeLossless(const Bytes& rgba, int width, int height) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    Bytes file(out, out + size);
    WebPFree(out);
    return file;
}

TEST(WebpDecoderTest, ReadSizeFromTheLosslessAndLossyChunks) {
    // VP8L chunk bytes 9..12 = 3F 00 3F 00: width (0x3F | 0) + 1, height (0x3F << 2) + 1.
    Bytes vp8l = {0x2F, 0x3F, 0x00, 0x3F, 0x00, 0, 0, 0};
    int width = 0, height = 0;
    EXPECT_TRUE(WebpDecoder::ReadSize(WebpFile(Chunk("VP8L", vp8l)), width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 253);

    // An extended file is measured from the image chunk after "VP8X" and "ALPH".
    EXPECT_TRUE(WebpDecoder::ReadSize(ReadFixture("pattern-alpha.webp"), width, height));
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 7);
    EXPECT_TRUE(WebpDecoder::ReadSize(ReadFixture("pattern-lossy.webp"), width, height));
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 7);

    // Animated pictures have no image chunk at the top level.
    EXPECT_FALSE(WebpDecoder::ReadSize(WebpFile(Chunk("VP8X", Bytes(10)) + Chunk("ANIM", Bytes(6))), width, height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(WebpDecoderTest, AChunkSizeNearFourGigabytesEndsTheWalk) {
    // 0xFFFFFFF8 + 8 wraps to the same chunk in 32-bit arithmetic.
    Bytes chunks;
    Append(chunks, "JUNK");
    AppendLe32(chunks, 0xFFFFFFF8u);
    Append(chunks, Bytes(16));
    int width = 0, height = 0;
    EXPECT_FALSE(WebpDecoder::ReadSize(WebpFile(chunks), width, height));
    EXPECT_FALSE(WebpDecoder::ReadSize(Bytes{'R', 'I'}, width, height));
}

TEST(WebpDecoderTest, FixturesMatchLibwebpAndThePattern) {
    struct Case {
        const char* file;
        bool withAlpha;
        int tolerance;
    };
    for (const Case& c : {Case{"pattern-lossless.webp", true, 0}, Case{"pattern-lossy.webp", false, 12},
                          Case{"pattern-alpha.webp", true, 12}}) {
        const Bytes bytes = ReadFixture(c.file);
        const PictureResult result = WebpDecoder::Decode(bytes);
        ASSERT_TRUE(result) << c.file << ": " << result.refusal;
        const platform::DecodedPicture& picture = *result.picture;
        EXPECT_EQ(picture.format, PictureFormat::RGBA32) << c.file;
        EXPECT_EQ(picture.width, 13) << c.file;
        EXPECT_EQ(picture.height, 7) << c.file;
        EXPECT_LE(PatternError(picture, c.withAlpha), c.tolerance) << c.file;

        int w = 0, h = 0;
        uint8_t* reference = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
        ASSERT_NE(reference, nullptr) << c.file;
        Bytes flipped(reference, reference + size_t(w) * size_t(h) * 4);
        WebPFree(reference);
        platform::FlipRows(flipped, size_t(w) * 4, h);
        EXPECT_EQ(AsVector(picture.bytes), flipped) << c.file;
    }
}

TEST(WebpDecoderTest, OneRowStaysTwoRowsSwap) {
    const Bytes row = Counting(5 * 4, 1);
    const PictureResult one = WebpDecoder::Decode(EncodeLossless(row, 5, 1));
    ASSERT_TRUE(one) << one.refusal;
    EXPECT_EQ(AsVector(one.picture->bytes), row);

    const Bytes column = {1, 2, 3, 255, 9, 8, 7, 255};
    const PictureResult two = WebpDecoder::Decode(EncodeLossless(column, 1, 2));
    ASSERT_TRUE(two) << two.refusal;
    EXPECT_EQ(AsVector(two.picture->bytes), (Bytes{9, 8, 7, 255, 1, 2, 3, 255}));
}

TEST(WebpDecoderTest, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes lossless = ReadFixture("pattern-lossless.webp");
    const Bytes extended = ReadFixture("pattern-alpha.webp");
    ASSERT_TRUE(plotwave::platform::BytesMatch(extended, 12, "VP8X"));
    Bytes wrongCanvas = extended;
    wrongCanvas[24] += 1;  // VP8X canvas width - 1, low byte
    Bytes huge = lossless;
    ASSERT_TRUE(plotwave::platform::BytesMatch(huge, 12, "VP8L"));
    huge[21] = 0xFF, huge[22] = 0xFF, huge[23] = 0xFF, huge[24] = 0x0F;  // 16384 x 16384
    Bytes zeroWidth = ReadFixture("pattern-lossy.webp");
    zeroWidth[26] = 0, zeroWidth[27] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
        std::string_view refusal;
    };
    const Case cases[] = {
        {"not RIFF", Bytes(32, 'R'), "WebP: not a WebP file"},
        {"animated", WebpFile(Chunk("VP8X", Bytes(10)) + Chunk("ANIM", Bytes(6))),
         "WebP: no still picture found in the file"},
        {"lossy width 0", zeroWidth, "WebP: no still picture found in the file"},
        {"above the ceiling", huge, "WebP: the picture is larger than the ceiling"},
        {"canvas and bitstream disagree", wrongCanvas, "WebP: the picture size does not match its bitstream"},
        {"cut in half", {lossless.begin(), lossless.begin() + lossless.size() / 2},
         "WebP: libwebp could not decode the picture"},
    };
    for (const Case& c : cases) {
        const PictureResult result = WebpDecoder::Decode(c.bytes);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.refusal, c.refusal) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::resources
