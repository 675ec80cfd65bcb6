#include "resources/HeicDecoder.h"

#include "platform/core/Log.h"
#include "resources/PictureFiles.h"

#include <gtest/gtest.h>

namespace plotwave::resources {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using namespace testing;

constexpr std::string_view kNotSupported = "HEIC is not supported on this platform";

TEST(HeicDecoderTest, ReadableSizeIsLoggedOnceAndGivesNoPicture) {
    const Bytes file = HeicFile("mif1", Box("pixi", Bytes(4)) + Ispe(4032, 3024));
    EXPECT_TRUE(HeicDecoder::Sniff(file));
    int width = 0, height = 0;
    EXPECT_TRUE(HeicDecoder::ReadSize(file, width, height));
    EXPECT_EQ(width, 4032);
    EXPECT_EQ(height, 3024);

    LogCapture log;
    const platform::PictureResult result = HeicDecoder::Decode(file);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.refusal, "HEIC: the format is not supported");
    EXPECT_EQ(log.Count(LogLevel::Error, kNotSupported), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(HeicDecoderTest, SniffLooksAtTheBrand) {
    EXPECT_TRUE(HeicDecoder::Sniff(HeicFile("heic", {})));
    EXPECT_TRUE(HeicDecoder::Sniff(HeicFile("mif1", {})));
    EXPECT_FALSE(HeicDecoder::Sniff(HeicFile("avif", {})));
    EXPECT_FALSE(HeicDecoder::Sniff(Bytes{0, 0, 0, 8, 'f', 't', 'y', 'p', 'h', 'e', 'i'}));
    Bytes anyFourthByte = HeicFile("heic", {});
    anyFourthByte[4] = 'X';  // byte 4 is not tested
    EXPECT_TRUE(HeicDecoder::Sniff(anyFourthByte));
}

TEST(HeicDecoderTest, DamagedBoxesGiveNoSizeAndNoLogLine) {
    Bytes metaTooLong = HeicFile("heic", Ispe(64, 64));
    const size_t meta = 8 + 16;  // after ftyp (brand, version, two compatible brands)
    ASSERT_EQ(std::string(metaTooLong.begin() + meta + 4, metaTooLong.begin() + meta + 8), "meta");
    metaTooLong[meta] = 0x7F;
    Bytes sixtyFourBit = HeicFile("heic", Ispe(64, 64));
    PutLe32(sixtyFourBit, meta, 0);
    sixtyFourBit[meta + 3] = 1;  // size 1: a 64-bit size follows, not supported
    Bytes ftypTooShort = HeicFile("heic", Ispe(64, 64));
    ftypTooShort[3] = 4;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"meta size past the end of the file", metaTooLong},
        {"64-bit box size", sixtyFourBit},
        {"box size below its own header", ftypTooShort},
        {"no ispe", HeicFile("heic", Box("pixi", Bytes(4)))},
        {"ispe of 6 bytes", HeicFile("heic", Box("ispe", Bytes(6, 1)))},
        {"width 0", HeicFile("heic", Ispe(0, 64))},
        {"height 0", HeicFile("heic", Ispe(64, 0))},
        {"no meta", Box("ftyp", Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0})},
        {"meta without version", Box("ftyp", Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0}) + Box("meta", Bytes(4))},
    };
    for (const Case& c : cases) {
        int width = -1, height = -1;
        EXPECT_FALSE(HeicDecoder::ReadSize(c.bytes, width, height)) << c.what;
        EXPECT_EQ(width, 0) << c.what;
        EXPECT_EQ(height, 0) << c.what;
        LogCapture log;
        EXPECT_FALSE(HeicDecoder::Decode(c.bytes)) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Error, kNotSupported), 0u) << c.what;
    }
}

TEST(HeicDecoderTest, FindWalksOnlyTheBoxesDirectlyInside) {
    const Bytes file = Box("free", Bytes(3)) + Box("wrap", Box("deep", Bytes(2))) + Box("last", Bytes{7, 8});
    const IsoBoxReader reader(file);
    EXPECT_FALSE(reader.Find("deep"));
    const auto wrap = reader.Find("wrap");
    ASSERT_TRUE(wrap);
    EXPECT_EQ(wrap->Start(), 19u);
    EXPECT_EQ(wrap->Length(), 10u);
    ASSERT_TRUE(wrap->Find("deep"));
    EXPECT_EQ(wrap->Find("deep")->Length(), 2u);
    const auto last = reader.Find("last");
    ASSERT_TRUE(last);
    const auto payload = last->Bytes();
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), (Bytes{7, 8}));
}

}  // namespace
}  // namespace plotwave::resources
