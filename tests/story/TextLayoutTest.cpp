#include "story/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plotwave::story::TextLayout;

namespace {

// Expected outputs are written out in full, so that a change in the Unicode tables (ICU update)
// that moves a break shows up here rather than in a player's text box.
struct WrapCase {
    const char* text;
    int lineLength;
    const char* expected;
};

const WrapCase kWrapCases[] = {
    // Kinsoku: a break moves back so that "。" and its kin do not begin a line, by at most L/2.
    {"あいうえ。お", 4, "あいう\nえ。お"},
    {"あいう。。お", 4, "あい\nう。。お"},
    {"あ。。。。お", 4, "あ。。。\n。お"},
    {"あいうコー", 4, "あいう\nコー"},
    {"あいうっ", 3, "あい\nうっ"},
    {"あいう、えお", 3, "あい\nう、え\nお"},
    {"どうして？！", 4, "どうし\nて？！"},
    {"あいう」え", 3, "あい\nう」え"},
    // Every punctuation mark counts, opening brackets too, so "「" may end a line but not begin one.
    {"あいう「え」", 4, "あいう「\nえ」"},
    // Only "っ" of the small kana is held back; "ゃ" and "ァ" may begin a line.
    {"あいうきゃ", 4, "あいうき\nゃ"},
    {"あいうファ", 4, "あいうフ\nァ"},
    // "〜" (wave dash) is held back, "～" (full-width tilde, a math symbol) is not.
    {"あいう〜", 3, "あい\nう〜"},
    {"あいう～", 3, "あいう\n～"},
    {"温度は３０°", 5, "温度は３\n０°"},
    // Exactly L characters: no break; L + 1: one break.
    {"あいうえ", 4, "あいうえ"},
    {"あいうえお", 4, "あいうえ\nお"},
    // A Japanese paragraph at the transcript's 18 characters per line.
    {"今日はとても良い天気ですね。散歩に行きませんか？　公園の桜がもう咲いているそうです。",
     18,
     "今日はとても良い天気ですね。散歩に行\nきませんか？　公園の桜がもう咲いてい\nるそうです。"},
    {"「そうだね……でも、ちょっと待って！」と彼女は言った。", 18,
     "「そうだね……でも、ちょっと待っ\nて！」と彼女は言った。"},
    // Forty characters that may all begin a line: 18, 18 and 4.
    {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり", 18,
     "あいうえおかきくけこさしすせそたちつ\nてとなにぬねのはひふへほまみむめもや\nゆよらり"},
    // Latin text is cut by characters, not words; "..." counts as one "…".
    {"Wait...", 5, "Wait…"},
    {"Wait...", 4, "Wai\nt…"},
    {"Wait....", 5, "Wai\nt…."},
    {"Hello, world.", 6, "Hello,\n worl\nd."},
    {"Supercalifragilistic", 8, "Supercal\nifragili\nstic"},
    {"(quote)!", 4, "(quo\nte)!"},
    // One-character lines still break after each character, held-back or not.
    {"あ。い", 1, "あ\n。\nい"},
    {"。。。", 1, "。\n。\n。"},
    // Earlier breaks and markers are removed before counting; "..." is replaced before the line
    // feeds are removed, so dots split by a break stay three dots.
    {"あい\nうえお", 3, "あいう\nえお"},
    {"あい\r\nうえ", 4, "あいうえ"},
    {"あ\xE2\x80\x8Bいう\xE2\x80\x8B", 2, "あい\nう"},
    {"..\n.", 2, "..\n."},
    // Markers go first, so dots split by a marker become one "…".
    {".\xE2\x80\x8B..", 1, "…"},
    // Empty and whitespace-only texts.
    {"", 4, ""},
    {"   ", 2, "  \n "},
    {"\r\n\n", 2, ""},
    {"\xE2\x80\x8B", 1, ""},
    // Line length below one: unchanged, even the markers and breaks.
    {"あい\nう...", 0, "あい\nう..."},
    {"あいう", -3, "あいう"},
    // A surrogate pair (two units) is never split.
    {"あいう😀", 4, "あいう\n😀"},
    {"😀😀", 1, "😀\n😀"},
    {"a😀", 1, "a\n😀"},
    {"😀😀😀", 3, "😀\n😀\n😀"},
};

TEST(TextLayout, WrapLinesTable) {
    for (const WrapCase& c : kWrapCases) {
        EXPECT_EQ(TextLayout::WrapLines(std::string(c.text), c.lineLength), c.expected)
            << "text '" << c.text << "', line length " << c.lineLength;
    }
}

TEST(TextLayout, WrapLinesUtf16KeepsLoneSurrogatesAndCountsUnits) {
    EXPECT_EQ(TextLayout::WrapLines(std::u16string(u"a\xD800" u"b"), 1), std::u16string(u"a\n\xD800\nb"));
    EXPECT_EQ(TextLayout::WrapLines(std::u16string(u"\xDC00\xDC00\xDC00"), 2), std::u16string(u"\xDC00\xDC00\n\xDC00"));
    EXPECT_EQ(TextLayout::WrapLines(std::u16string(u"あいうえ。お"), 4), std::u16string(u"あいう\nえ。お"));
}

TEST(TextLayout, WrapLinesUtf8ReplacesInvalidBytes) {
    EXPECT_EQ(TextLayout::WrapLines(std::string("ab\xFF" "c"), 2), "ab\n\xEF\xBF\xBD" "c");
    // Unchanged input is returned as it is, invalid bytes and all.
    EXPECT_EQ(TextLayout::WrapLines(std::string("ab\xFF"), 0), "ab\xFF");
}

// Every line stays within L units and removing the inserted breaks gives the normalised text.
TEST(TextLayout, WrapLinesKeepsEveryLineWithinLength) {
    const std::u16string text =
        u"「ねえ、聞いて！」っっっっっっっっっっ。。。。。ーーー……あいうえおかきくけこ😀😀😀Latin text, too.";
    for (int length = 1; length <= 20; ++length) {
        const std::u16string wrapped = TextLayout::WrapLines(text, length);
        std::u16string joined;
        size_t lineStart = 0;
        for (size_t i = 0; i <= wrapped.size(); ++i) {
            if (i == wrapped.size() || wrapped[i] == u'\n') {
                const size_t lineSize = i - lineStart;
                EXPECT_GE(lineSize, 1u) << "length " << length;
                // A one-unit line length still keeps a surrogate pair whole.
                const size_t limit = length > 1 ? static_cast<size_t>(length) : 2u;
                EXPECT_LE(lineSize, limit) << "length " << length;
                lineStart = i + 1;
            } else {
                joined.push_back(wrapped[i]);
            }
        }
        EXPECT_EQ(joined, text) << "length " << length;
    }
}

TEST(TextLayout, CanStartLineTable) {
    struct Case {
        char32_t c;
        bool canStart;
    };
    const Case cases[] = {
        // The twelve held-back characters, some of them no punctuation at all.
        {U'っ', false}, {U'？', false}, {U'！', false}, {U'。', false}, {U'、', false}, {U'…', false},
        {U'：', false}, {U'；', false}, {U'）', false}, {U'°', false}, {U'ー', false}, {U'〜', false},
        // Punctuation of every P category.
        {U'_', false}, {U'-', false}, {U'(', false}, {U')', false}, {U'«', false}, {U'»', false},
        {U'.', false}, {U'「', false}, {U'」', false}, {U'・', false}, {U'―', false}, {U'%', false},
        // Letters, digits, symbols and separators may begin a line.
        {U'あ', true}, {U'ゃ', true}, {U'ァ', true}, {U'漢', true}, {U'A', true}, {U'1', true},
        {U'３', true}, {U' ', true}, {U'　', true}, {U'$', true}, {U'+', true}, {U'～', true},
        {U'♪', true}, {U'\u200B', true}, {U'😀', true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextLayout::CanStartLine(c.c), c.canStart) << "U+" << std::hex << static_cast<unsigned>(c.c);
    }
    EXPECT_EQ(TextLayout::NoLineStart.size(), 12u);
}

TEST(TextLayout, IsCjkTextTable) {
    struct Case {
        const char* text;
        bool cjk;
    };
    const Case cases[] = {
        {"Hello 世界", false},         // 5 other, 2 CJK
        {"こんにちは、world", true},   // 5 CJK, 5 other
        {"123!?", false},              // nothing counted
        {"", false},
        {"   \xE2\x80\x8B", false},
        {"日本語です。", true},
        {"ＡＢＣ", true},              // full-width forms count as CJK
        {"あa", true},
        {"あab", false},
        {"한국어", false},             // Hangul lies outside the counted blocks
        {"漢字 and more text", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextLayout::IsCjkText(std::string(c.text)), c.cjk) << "text '" << c.text << "'";
    }
    EXPECT_TRUE(TextLayout::IsCjkText(std::u16string(u"日本")));
}

}  // namespace
