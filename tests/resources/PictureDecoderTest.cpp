#include "resources/PictureDecoder.h"

#include "platform/core/Log.h"
#include "platform/image/PicturePattern.h"
#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

namespace plotwave::resources {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::PictureResult;
using namespace testing;

Bytes Segment(uint8_t marker, const Bytes& payload) {
    Bytes b = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    Append(b, payload);
    return b;
}

Bytes FrameHeader(int width, int height) {
    return Segment(0xC0, {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 1, 1, 0x11, 0});
}

TEST(PictureDecoderTest, SniffPicksTheFirstMatchInOrder) {
    struct Case {
        const char* what;
        Bytes bytes;
        PictureKind kind;
    };
    const Case cases[] = {
        {"JPEG", ReadFixture("pattern.jpg"), PictureKind::Jpeg},
        {"PNG", ReadFixture("pattern.png"), PictureKind::Png},
        {"WebP", ReadFixture("pattern-lossy.webp"), PictureKind::Webp},
        {"HEIC", HeicFile("heic", Ispe(8, 8)), PictureKind::Heic},
        {"KTX", KtxFile({}, {Counting(64)}), PictureKind::Ktx},
        {"DDS", DdsFile({}, Counting(64)), PictureKind::Dds},
        {"BMP", ReadFixture("pattern.bmp"), PictureKind::Bmp},
        {"TGA", TgaFile({}, Counting(12)), PictureKind::Tga},
        {"a colour-mapped TGA", TgaFile({.colorMapType = 1}, Counting(12)), PictureKind::Unknown},
        // "BM" wins over the TGA test even when the rest would pass it.
        {"BM then zeros", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0}, PictureKind::Bmp},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureDecoder::Sniff(c.bytes), c.kind) << c.what;
}

TEST(PictureDecoderTest, EachKindReachesItsDecoder) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string_view refusal;  // empty: decodes
    };
    const Bytes jpeg16 = {0xFF, 0xD8, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"fifteen JPEG bytes never reach a decoder", {jpeg16.begin(), jpeg16.end() - 1}, "15 bytes or fewer"},
        {"sixteen JPEG bytes reach the JPEG decoder", jpeg16, "JPEG: the file is damaged"},
        {"JPEG", ReadFixture("pattern.jpg"), ""},
        {"PNG", ReadFixture("pattern.png"), ""},
        {"WebP", ReadFixture("pattern-alpha.webp"), ""},
        {"HEIC", HeicFile("heic", Ispe(8, 8)), "HEIC: the format is not supported"},
        {"KTX", KtxFile({}, {Counting(64)}), ""},
        {"DDS", DdsFile({}, Counting(64)), ""},
        {"BMP", ReadFixture("pattern.bmp"), ""},
        {"TGA", TgaFile({}, Counting(12)), ""},
        {"BM that is no BMP goes to the BMP reader", Bytes{'B', 'M'} + Bytes(30, 1),
         "BMP: the file is damaged"},
        {"unrecognised bytes get one engine try", Bytes(40, 0xC3), "the data is neither a PNG nor a JPEG picture"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const PictureResult result = PictureDecoder::Decode(c.bytes, "pictures/a.png");
        if (c.refusal.empty()) {
            EXPECT_TRUE(result) << c.what << ": " << result.refusal;
            EXPECT_TRUE(log.Entries().empty()) << c.what;
        } else {
            EXPECT_FALSE(result) << c.what;
            EXPECT_EQ(result.refusal, c.refusal) << c.what;
            EXPECT_EQ(log.Count(LogLevel::Warning, "Resources: picture 'pictures/a.png' refused: " + std::string(c.refusal)),
                      1u)
                << c.what;
        }
    }
}

TEST(PictureDecoderTest, EightByEightIsBelievedOnlyWhenTheHeaderSaysSo) {
    EXPECT_TRUE(PictureDecoder::Decode(ReadFixture("pattern-8x8.png"), "a"));
    const Bytes jpeg = ReadFixture("pattern-8x8.jpg");
    EXPECT_TRUE(PictureDecoder::Decode(jpeg, "a"));

    // A fill byte before the frame marker is legal JPEG, but the header walk loses its way.
    size_t sof = 2;
    while (!(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
    Bytes filled(jpeg.begin(), jpeg.begin() + ptrdiff_t(sof));
    filled.push_back(0xFF);
    filled.insert(filled.end(), jpeg.begin() + ptrdiff_t(sof), jpeg.end());
    int width = 0, height = 0;
    EXPECT_FALSE(PictureDecoder::GetResolution(filled, width, height));
    const PictureResult result = PictureDecoder::Decode(filled, "a");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.refusal, "an 8 x 8 picture whose header does not say 8 x 8");

    Bytes bigger = ReadFixture("pattern.jpg");  // the same fill byte in a 13 x 7 picture does no harm
    sof = 2;
    while (!(bigger[sof] == 0xFF && bigger[sof + 1] == 0xC0)) ++sof;
    bigger.insert(bigger.begin() + ptrdiff_t(sof), 0xFF);
    EXPECT_TRUE(PictureDecoder::Decode(bigger, "a"));
}

TEST(PictureDecoderTest, GetResolutionReadsHeadersOnly) {
    const Bytes soi = {0xFF, 0xD8};
    const Bytes png = ReadFixture("pattern.png");
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {"frame header after APP0, APP1 and DQT",
         soi + Segment(0xE0, Bytes(14, 1)) + Segment(0xE1, Bytes(30, 2)) + Segment(0xDB, Bytes(65, 3)) +
             FrameHeader(640, 480) + Bytes(8),
         true, 640, 480},
        {"progressive frame header", soi + Segment(0xE0, Bytes(14)) + Segment(0xC2, {8, 0, 9, 0, 17, 1, 1, 0x11, 0}) + Bytes(8),
         true, 17, 9},
        {"Huffman table is no frame header",
         soi + Segment(0xE0, Bytes(14)) + Segment(0xC4, Bytes(20)) + FrameHeader(3, 2) + Bytes(8), true, 3, 2},
        {"segment length past the end", soi + Segment(0xE0, Bytes(14)) + Bytes{0xFF, 0xE1, 0x7F, 0xFF} + Bytes(30), false,
         0, 0},
        {"segment length 0", soi + Segment(0xE0, Bytes(14)) + Bytes{0xFF, 0xE1, 0, 0} + Bytes(30), false, 0, 0},
        {"first segment length 0", soi + Bytes{0xFF, 0xE0, 0, 0} + Bytes(30), false, 0, 0},
        {"PNG", png, true, 13, 7},
        {"23 bytes", {png.begin(), png.begin() + 23}, false, 0, 0},
        {"PNG without IHDR first", Bytes{0x89, 'P', 'N', 'G'} + Bytes(30), false, 0, 0},
        {"neither", Bytes(40, 7), false, 0, 0},
    };
    for (const Case& c : cases) {
        int width = -1, height = -1;
        EXPECT_EQ(PictureDecoder::GetResolution(c.bytes, width, height), c.ok) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

}  // namespace
}  // namespace plotwave::resources
