// The backlog's text handling: tag stripping and the line splitter, the splitter checked against PCRE2 running the
// pattern it stands in for.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/Utf8.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/DynamicVScrollText.h"
#include "ui/story/Pcre2Pattern.h"

namespace plotwave::ui {
namespace {

// The brackets show where lines end and keep spaces at the edges visible: "[ab ]" and "[ab][ ]"
// differ. No lines at all give an empty string.
std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "[" + line + "]";
    return all;
}

std::vector<std::string> Split(std::string_view text, int n) {
    std::vector<std::string> lines;
    DynamicVScrollText::SplitLines(text, n, lines);
    return lines;
}

using Pattern = test::Pcre2Pattern;

std::string LinePattern(int n) { return Pattern::LinePattern(n); }

TEST(BacklogTextTest, StripTagsDropsFormattingAndKeepsEverythingElse) {
    struct Case {
        const char* in;
        const char* out;
    };
    // In "a <b>b</b> < c <i>d</i>" the lone "<" is paired with the ">" of "<i>". What lies between
    // is no formatting tag, so it is kept with the "<i>" inside it, and the search goes on behind
    // it: the closing "</i>" is still dropped.
    const Case cases[] = {
        {"<b>Ann</b>: <color=#ff0000>hello there</color>", "Ann: hello there"},
        {"<i>soft</i> <size=40>big</size> <color=red>x</color>", "soft big x"},
        {"<b >spaced</ b>", "spaced"},                            // the name is trimmed, "/" dropped first
        {"<I>upper</I> <B>bold</B>", "<I>upper</I> <B>bold</B>"},  // names are case-sensitive
        {"Hi <variable name=\"player\"/>!", "Hi <variable name=\"player\"/>!"},
        {"<sizeable>word", "word"},                                // begins with "size"
        {"a <b>b</b> < c <i>d</i>", "a b < c <i>d"},               // a lone "<" takes the next ">" as its end
        {"<b>x</b> and <i>open", "x and open"},                    // every tag goes, closed or not
        {"<b>x</b> tail <", "x tail <"},                           // a "<" without ">" ends the stripping
        {"<b>x <color=#fff", "x <color=#fff"},
        {"", ""},
        {"no tags at all", "no tags at all"},
        {"<bb>kept</bb>", "<bb>kept</bb>"},
    };
    for (const Case& c : cases) EXPECT_EQ(BacklogUI::StripTags(c.in), c.out) << c.in;
}

TEST(BacklogTextTest, StripTagsExaminesAtMost1024Tags) {
    std::string text;
    // One more than the limit: the first 1024 are removed and the last stays in front of "end".
    for (int i = 0; i < 1025; ++i) text += "<b>";
    text += "end";
    EXPECT_EQ(BacklogUI::StripTags(text), "<b>end") << "the 1025th tag is not examined";
    std::string mixed;
    // These tags are not removed, yet they use up all 1024 examinations, so the "<b>" after them
    // stays in the text.
    for (int i = 0; i < 1024; ++i) mixed += "<v>";  // kept tags count too
    EXPECT_EQ(BacklogUI::StripTags(mixed + "<b>x"), mixed + "<b>x");
}

TEST(BacklogTextTest, SplitterTable) {
    struct Case {
        const char* name;
        const char* text;
        int n;
        const char* lines;
    };
    // A line takes up to N characters and ends at white space, at a line feed or at the end of the
    // text. The white space character that ends it is consumed: "mid  end" gives "[mid ]", with
    // the second space used up. "one two three" would be 13 characters, more than 10, so that line
    // breaks after "two", and "three four" fits exactly.
    const Case cases[] = {
        {"fitting lines", "A: hello\nB: world\n", 20, "[A: hello][B: world]"},
        {"break at the last space within N", "one two three four", 10, "[one two][three four]"},
        {"exactly N", "abcde fghij", 5, "[abcde][fghij]"},
        {"blank lines vanish", "a\n\n\n  \nb", 20, "[a][b]"},
        {"final line feed", "a b\n", 20, "[a b]"},
        {"white space before a line dropped, after it kept while it fits", "  lead   \t mid  end", 5,
         "[lead ][mid ][end]"},
        {"a carriage return is any character", "one\r\ntwo\r\n", 20, "[one\r][two\r]"},
        {"long word in pieces of N", "abcdefghij k", 4, "[abcd][efgh][ij k]"},
        {"long address", "see https://example.com/a/b/c now", 8, "[see][https://][example.][com/a/b/][c now]"},
        {"multibyte counts code points", "日本語です 今日", 3, "[日本語][です][今日]"},
        {"emoji is one character", "😀😀 😀", 2, "[😀😀][😀]"},
        {"no-break space is white space", "a\u00A0b c", 3, "[a\u00A0b][c]"},
        {"N below 1 is 1", "ab", 0, "[a][b]"},
        {"trailing white space that fits stays on the line", "ab  ", 5, "[ab  ]"},
        {"trailing white space past N gives the pattern's last line", "abcde  ", 5, "[abcde][ ]"},
        {"trailing space before a final line feed", "ab \n", 5, "[ab ]"},
        {"empty", "", 5, ""},
        {"only line feeds", "\n\n", 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(Split(c.text, c.n)), c.lines) << c.name;
}

TEST(BacklogTextTest, ThePatternAloneWouldDropTheHeadOfALongWord) {
    // Why long runs are cut by hand: the pattern skips what it cannot end within N.
    const Pattern pattern(LinePattern(4));
    ASSERT_TRUE(pattern.Valid());
    // A match of at most 4 characters has to be followed by white space or the end. From "a" to
    // "f" that is out of reach, so the first match starts at "g" and the first six letters are
    // lost.
    EXPECT_EQ(Join(pattern.Groups("abcdefghij k")), "[ghij][k]");
    // The splitter cuts the long word into pieces of 4 from its start. The rest, "ij k", is
    // exactly 4 long and stays together.
    EXPECT_EQ(Join(Split("abcdefghij k", 4)), "[abcd][efgh][ij k]");
}

TEST(BacklogTextTest, WhiteSpaceIsWhatTheOracleReadsAsWhiteSpace) {
    // Anchored at both ends, so it matches when the single character in the text is white space.
    const Pattern space("^\\s$");
    ASSERT_TRUE(space.Valid());
    for (char32_t c = 0; c < 0x10000; ++c) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form to
        // give to the pattern.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c == 0x180E) continue;  // Mongolian vowel separator: PCRE2 keeps it in \s, Unicode no longer does
        std::string text;
        platform::AppendUtf8(text, c);
        // Stops at the first difference and names the code point in hex, instead of reporting
        // thousands of them.
        ASSERT_EQ(DynamicVScrollText::IsWhiteSpace(c), space.Matches(text)) << "U+" << std::hex << static_cast<int>(c);
    }
}

// Random transcripts without runs longer than N: the splitter gives exactly the pattern's lines.
TEST(BacklogTextTest, SplitterEqualsThePatternOnTextsWithoutOverlongRuns) {
    // Mixed scripts, and plain ASCII (the splitter's fast path reads such stretches by bytes).
    const std::vector<std::string> mixedLetters = {"a", "b", "Z", "9", ":", "é", "ß", "日", "本", "😀", "-", "/"};
    // Repeated entries raise the odds: a space comes up 3 times in 10 and a line feed 2 times in
    // 10.
    const std::vector<std::string> mixedSpaces = {" ", " ", " ", "\t", "\n", "\n", "\r", "\u00A0", "\u3000", "\u2028"};
    const std::vector<std::string> asciiLetters = {"a", "b", "Z", "9", ":", "-", "/", "."};
    const std::vector<std::string> asciiSpaces = {" ", " ", " ", " ", "\t", "\n", "\r", "\v"};
    // A fixed seed makes every run test the same texts, and taking remainders instead of using a
    // library distribution keeps them the same across standard libraries.
    std::mt19937 random(20261230);
    int compared = 0;
    for (const bool ascii : {false, true})
    for (const int n : {1, 2, 3, 5, 8, 13, 40}) {
        const std::vector<std::string>& letters = ascii ? asciiLetters : mixedLetters;
        const std::vector<std::string>& spaces = ascii ? asciiSpaces : mixedSpaces;
        // The limit is part of the pattern, so it is built once for each N and reused for its 300
        // texts.
        const Pattern pattern(LinePattern(n));
        ASSERT_TRUE(pattern.Valid());
        for (int round = 0; round < 300; ++round) {
            std::string text;
            // About one text in four starts with white space, which the splitter has to drop.
            if (random() % 4 == 0) text += spaces[random() % spaces.size()];
            // 0 to 29 words; with 0 the text is empty or a single white space character.
            const int words = static_cast<int>(random() % 30);
            for (int w = 0; w < words; ++w) {
                // 1 to N letters, never more: a longer word would be cut by the splitter but lose
                // its head in the pattern, and the two could not be equal. For N = 1 the remainder
                // is 0 and each word has one letter.
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
                for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
                const int gap = 1 + static_cast<int>(random() % 3);
                // There is a gap of 1 to 3 between words, since two words run together could
                // exceed N. After the last word it is added one time in three, so texts end both
                // with and without white space.
                if (w + 1 < words || random() % 3 == 0)
                    for (int i = 0; i < gap; ++i) text += spaces[random() % spaces.size()];
            }
            ASSERT_EQ(Join(Split(text, n)), Join(pattern.Groups(text))) << "N " << n << ", text \"" << text << "\"";
            ++compared;
        }
    }
    // 4200 comparisons, from two alphabets, seven limits and 300 rounds: the test cannot pass by
    // skipping a loop.
    EXPECT_EQ(compared, 2 * 7 * 300);
}

}  // namespace
}  // namespace plotwave::ui
