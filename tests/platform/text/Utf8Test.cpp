#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace plotwave::platform;

namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) out += {kHex[b >> 4], kHex[b & 15], ' '};
    return out;
}

// Damaged and hostile input: one U+FFFD per maximal ill-formed subpart, the same in every form the codec gives.
TEST(Utf8Test, HostileBytesDecodeWithOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"", U""},
        {"Hi", U"Hi"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"\xE3\x81\x82\xE3\x80\x82", U"あ。"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"a\xFFz", U"a\uFFFDz"},
        {"\x80\xBF", U"\uFFFD\uFFFD"},                          // lone continuation bytes
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                          // overlong '/': C0 is never a lead
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},                // overlong three-byte form
        {"\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},      // overlong four-byte form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},                // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},      // beyond U+10FFFF
        {"\xF5\x80", U"\uFFFD\uFFFD"},
        {"\xE3\x81", U"\uFFFD"},                                // cut short at the end: one subpart
        {"\xE3\x81z", U"\uFFFDz"},                              // cut short by an ASCII byte
        {"\xF0\x9F\x98", U"\uFFFD"},
        {"\xF0\x9F\xE3\x81\x82", U"\uFFFDあ"},                  // a new lead ends the subpart
        {"\xE6\x97\xA5\xE6\x9C", U"日\uFFFD"},
        {"\xC2\xC2\xA9", U"\uFFFD©"},
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",  // Unicode's own example
         U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.in), c.out) << Hex(c.in);
        EXPECT_EQ(SanitizeUtf8(c.in), EncodeUtf8(c.out)) << Hex(c.in);
        std::u16string units;
        for (char32_t cp : c.out) AppendUtf16(units, cp);
        EXPECT_EQ(Utf8ToUtf16(c.in), units) << Hex(c.in);
        EXPECT_EQ(Utf16ToUtf8(units), EncodeUtf8(c.out)) << Hex(c.in);
    }
}

TEST(Utf8Test, EncodingReplacesWhatIsNoCharacterAndPairsSurrogates) {
    EXPECT_EQ(EncodeUtf8(U"A\u00E9\u3042\U0001F600"), "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000, 0x41}), "\xEF\xBF\xBD\xEF\xBF\xBD" "A");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, 0xD83D, 'x'}), "\xEF\xBF\xBD\xEF\xBF\xBD" "x");  // lone halves
}

TEST(Utf8Test, CuttingNeverSplitsASequence) {
    struct Case {
        std::string text;
        size_t maxBytes;
        std::string kept;
    } cases[] = {
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"a\xE3\x81\x82", 3, "a"},
        {"a\xE3\x81\x82", 4, "a\xE3\x81\x82"},
        {"\xF0\x9F\x98\x80z", 2, ""},
        {"a\xE3\x81" "b", 2, "a"},   // an ill-formed subpart is not split either
        {"a\xE3\x81" "b", 3, "a\xE3\x81"},
        {"a\xFF\xFF", 2, "a\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateUtf8(c.text, c.maxBytes), c.kept) << Hex(c.text) << c.maxBytes;

    const std::string line = "a\xF0\x9F\x98\x80\xE3\x81\x82";  // units: 1, 2, 1
    EXPECT_EQ(Utf8PrefixForUtf16Units(line, 0), 0u);
    EXPECT_EQ(Utf8PrefixForUtf16Units(line, 2), 1u);  // half a pair is never shown
    EXPECT_EQ(Utf8PrefixForUtf16Units(line, 3), 5u);
    EXPECT_EQ(Utf8PrefixForUtf16Units(line, 99), line.size());
    EXPECT_EQ(Utf8PrefixForCodePoints(line, 0), 0u);
    EXPECT_EQ(Utf8PrefixForCodePoints(line, 2), 5u);
    EXPECT_EQ(Utf8PrefixForCodePoints(line, 3), line.size());
    EXPECT_EQ(Utf8PrefixForCodePoints("a\xE3\x81" "b", 2), 3u);  // an ill-formed subpart counts as one
}

}  // namespace
