#include <gtest/gtest.h>

#include "resources/ResourceProvider.h"

using plotwave::resources::ByteArray;
using plotwave::resources::ResourceProvider;

namespace {

std::string Hex(const ByteArray& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
        out += ' ';
    }
    return out;
}

TEST(DecodeTextTest, ByteOrderMarksTrailingZerosAndCutUnits) {
    struct Case {
        ByteArray bytes;
        std::string text;
    } cases[] = {
        {{0x61, 0x62, 0x63, 0x00, 0x00}, "abc"},
        {{0x00, 0x00, 0x00}, ""},
        {{}, ""},
        {{0xEF, 0xBB, 0xBF}, ""},
        {{0xEF, 0xBB, 0xBF, 'h', 'i'}, "hi"},
        {{0xEF, 0xBB}, "\xEF\xBF\xBD"},                      // no full mark: the reader sees invalid UTF-8
        {{0xFE, 0xFF, 0x00, 0x41}, "A"},                     // UTF-16 big-endian
        {{0xFF, 0xFE, 0x41, 0x00}, "A"},                     // UTF-16 little-endian, its last 00 dropped and restored
        {{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, "AB"},
        {{0xFE, 0xFF, 0x30, 0x00}, "\xE3\x80\x80"},         // U+3000 ends in a zero byte
        {{0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, "A"},  // UTF-32 little-endian
        {{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},  // a surrogate pair
        {{0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}, "\xEF\xBF\xBD" "A"},  // a lone surrogate
        {{0xFE}, "\xEF\xBF\xBD"},                            // a single FE goes to the reader
        {{0xFF, 0x41}, "\xEF\xBF\xBD" "A"},
        {{'a', 0x80, 'b'}, "a\xEF\xBF\xBD" "b"},
        {{0xE6, 0x97, 0xA5, 0xE6, 0x9C}, "\xE6\x97\xA5\xEF\xBF\xBD"},  // a cut UTF-8 sequence
        {{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong
        {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {{'x', 0x00, 'y'}, std::string("x\0y", 3)},           // inner zeros stay
    };
    for (const auto& c : cases) {
        auto text = ResourceProvider::DecodeText(&c.bytes, c.bytes.size());
        ASSERT_TRUE(text.has_value()) << Hex(c.bytes);
        EXPECT_EQ(*text, c.text) << Hex(c.bytes);
    }
}

TEST(DecodeTextTest, NoBytesIsNoTextAndSizeLimitsTheArray) {
    EXPECT_FALSE(ResourceProvider::DecodeText(nullptr, 10).has_value());
    ByteArray bytes = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(*ResourceProvider::DecodeText(&bytes, 2), "ab");
    EXPECT_EQ(*ResourceProvider::DecodeText(&bytes, 100), "abcd");
    EXPECT_EQ(*ResourceProvider::DecodeText(&bytes, 0), "");
}

}  // namespace
