#include "story/RichText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using plotwave::story::RichText;

namespace {

constexpr const char* kHide = "<color=#00000000>";

struct TypedCase {
    const char* source;
    int visibleLength;
    const char* plain;
    std::vector<std::pair<int, std::string>> typed;  // n -> expected typed text
};

std::string Hidden(const std::string& rest) { return kHide + rest + "</color>"; }

const std::vector<TypedCase>& Cases() {
    static const std::vector<TypedCase> cases = {
        {"Hi <b>there</b>!", 9, "Hi there!",
         {{0, ""}, {-2, ""}, {1, "H" + Hidden("i there!")}, {3, "Hi " + Hidden("there!")},
          {4, "Hi <b>t</b>" + Hidden("here!")}, {5, "Hi <b>th</b>" + Hidden("ere!")},
          {8, "Hi <b>there</b>" + Hidden("!")}, {9, "Hi <b>there</b>!"}, {100, "Hi <b>there</b>!"}}},
        // No tag: a space between "<" and ">" makes both plain text, and so does a missing ">".
        {"a < b > c", 9, "a < b > c", {{3, "a <" + Hidden(" b > c")}}},
        {"<a b>", 5, "<a b>", {{2, "<a" + Hidden(" b>")}}},
        {"x<b", 3, "x<b", {{1, "x" + Hidden("<b")}}},
        {"<a\tb><i>x</i>y", 7, "<a\tb>xy", {{6, "<a\tb><i>x</i>" + Hidden("y")}}},
        // A closing tag without an opening one is written at every step.
        {"</b>ab", 2, "ab", {{1, "</b>a" + Hidden("b")}}},
        {"<B>ab</b>", 2, "ab", {{1, "<B>a</b>" + Hidden("b")}}},  // names are case-sensitive
        {"<size=20>a</color>b", 2, "ab", {{1, "<size=20>a</color>" + Hidden("b")}}},
        // Tags in the hidden rest are dropped until their text is revealed.
        {"a<size=40>b</size>c", 3, "abc",
         {{1, "a" + Hidden("bc")}, {2, "a<size=40>b</size>" + Hidden("c")}}},
        // An opening colour tag with any value pairs with "</color>".
        {"<color=#ff0000>ab</color>c", 3, "abc", {{1, "<color=#ff0000>a</color>" + Hidden("bc")}}},
        // Nested tags close innermost first.
        {"<b><i>ab</i>c</b>d", 4, "abcd",
         {{1, "<b><i>a</i></b>" + Hidden("bcd")}, {2, "<b><i>ab</i></b>" + Hidden("cd")},
          {3, "<b><i>ab</i>c</b>" + Hidden("d")}}},
        {"<color=#f00>a<color=#0f0>b</color>c</color>", 3, "abc",
         {{1, "<color=#f00>a</color>" + Hidden("bc")},
          {2, "<color=#f00>a<color=#0f0>b</color></color>" + Hidden("c")}}},
        // An unclosed tag stays unclosed, as in the source.
        {"<b>abc", 3, "abc", {{2, "<b>ab" + Hidden("c")}}},
        {"<b>abc<i>def</b>", 6, "abcdef",
         {{2, "<b>ab</b>" + Hidden("cdef")}, {4, "<b>abc<i>d</b>" + Hidden("ef")}}},
        // Tags at the cut point: an opening tag shows with its first character, a closing one with its opening.
        {"ab<b>cd</b>", 4, "abcd", {{2, "ab" + Hidden("cd")}, {3, "ab<b>c</b>" + Hidden("d")}}},
        {"<b>ab</b>cd", 4, "abcd", {{2, "<b>ab</b>" + Hidden("cd")}}},
        {"ab<br>cd", 4, "abcd", {{2, "ab" + Hidden("cd")}, {3, "ab<br>c" + Hidden("d")}}},
        // Japanese counts one unit per character.
        {"<color=#ff0000>こんにちは</color>、世界", 8, "こんにちは、世界",
         {{3, "<color=#ff0000>こんに</color>" + Hidden("ちは、世界")},
          {6, "<color=#ff0000>こんにちは</color>、" + Hidden("世界")}}},
        // An emoji takes two units and shows only whole.
        {"a😀b", 4, "a😀b", {{1, "a" + Hidden("😀b")}, {2, "a" + Hidden("😀b")}, {3, "a😀" + Hidden("b")}}},
        // Variable tags substituted before: a value with "<" in it is visible text, an unknown variable
        // tag left over (it has a space) is visible text too.
        {"Hi Ann<3, <b>go</b>", 12, "Hi Ann<3, go", {{8, "Hi Ann<3" + Hidden(", go")}}},
        {"Hi <variable name/>!", 20, "Hi <variable name/>!", {{3, "Hi " + Hidden("<variable name/>!")}}},
        // A "<" inside a tag does not start a second tag.
        {"<<b>xy</b>", 2, "xy", {{1, "<<b>x</b>" + Hidden("y")}}},
        // Empty, whitespace-only and tag-only texts.
        {"", 0, "", {{0, ""}, {1, ""}}},
        {"   ", 3, "   ", {{1, " " + Hidden("  ")}, {3, "   "}}},
        {"<b></b>", 0, "", {{1, "<b></b>"}}},
        {"<>a</>", 1, "a", {{1, "<>a</>"}}},
    };
    return cases;
}

TEST(RichText, TypedAndPlainTextTable) {
    for (const TypedCase& c : Cases()) {
        RichText text(c.source);
        EXPECT_EQ(text.VisibleLength(), c.visibleLength) << "source '" << c.source << "'";
        EXPECT_EQ(text.GetPlainText(), c.plain) << "source '" << c.source << "'";
        for (const auto& [n, expected] : c.typed) {
            EXPECT_EQ(text.GetTypedText(n), expected) << "source '" << c.source << "', n " << n;
        }
    }
}

TEST(RichText, SplitsIntoRunsAndTags) {
    using Kind = RichText::Token::Kind;
    RichText text("Hi <b>there</b>!<color=#fff></size>");
    const auto& tokens = text.Tokens();
    ASSERT_EQ(tokens.size(), 7u);
    const Kind kinds[] = {Kind::TextRun, Kind::OpenTag, Kind::TextRun, Kind::CloseTag,
                          Kind::TextRun, Kind::OpenTag, Kind::CloseTag};
    const char* texts[] = {"Hi ", "<b>", "there", "</b>", "!", "<color=#fff>", "</size>"};
    const int starts[] = {0, 3, 3, 3, 8, 9, -1};
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, kinds[i]) << "token " << i;
        EXPECT_EQ(text.TextOf(tokens[i]), texts[i]) << "token " << i;
        EXPECT_EQ(tokens[i].start, starts[i]) << "token " << i;
    }
    EXPECT_EQ(tokens[2].end, 8);
    EXPECT_EQ(tokens[1].nameLength, 1u);
    EXPECT_EQ(tokens[5].nameLength, 5u);
    EXPECT_TRUE(tokens[3].IsMatched());
    EXPECT_FALSE(tokens[6].IsMatched());
}

// Checks that the tags of a typed text pair up like those of a balanced source.
bool Balanced(const std::string& typed) {
    std::vector<std::string> open;
    for (size_t lt = typed.find('<'); lt != std::string::npos; lt = typed.find('<', lt + 1)) {
        const size_t gt = typed.find('>', lt);
        if (gt == std::string::npos) return false;
        std::string tag = typed.substr(lt + 1, gt - lt - 1);
        if (!tag.empty() && tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else {
            open.push_back(tag.substr(0, tag.find('=')));
        }
    }
    return open.empty();
}

TEST(RichText, TypedTextOfBalancedLineIsBalancedAtEveryStep) {
    const char* sources[] = {
        "<b><i>ab</i>c</b>d<size=30>e<color=#ff0000>fg</color></size>h",
        "<color=#f00>色<color=#0f0>付き</color>の</color><b>文字</b>です。",
        "<b></b>x<i><b>y</b></i>",
    };
    for (const char* source : sources) {
        RichText text(source);
        for (int n = 1; n <= text.VisibleLength(); ++n) {
            EXPECT_TRUE(Balanced(text.GetTypedText(n))) << "source '" << source << "', n " << n << ": "
                                                        << text.GetTypedText(n);
        }
    }
}

// The typed text token by token, written the plain way, to check the indexed typing against.
std::string TypedByTokens(const RichText& text, int n) {
    using Kind = RichText::Token::Kind;
    if (n < 1) return "";
    if (n >= text.VisibleLength()) return text.Source();
    // Whole code points up to `units` UTF-16 units (bad bytes count one).
    const auto prefix = [](std::string_view run, int units) {
        size_t i = 0;
        while (i < run.size() && units > 0) {
            const unsigned char lead = static_cast<unsigned char>(run[i]);
            size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            const int width = bytes == 4 ? 2 : 1;
            if (width > units) break;
            units -= width;
            i += bytes;
        }
        return i;
    };
    std::string revealed;
    std::string hidden;
    for (const auto& token : text.Tokens()) {
        const std::string_view t = text.TextOf(token);
        if (token.kind == Kind::TextRun) {
            const size_t cut = n > token.start ? prefix(t, n - token.start) : 0;
            revealed.append(t.substr(0, cut));
            hidden.append(t.substr(cut));
        } else if (token.start < n) {
            revealed.append(t);
        }
    }
    return revealed + kHide + hidden + "</color>";
}

// Pairs the tags the plain way, to check the one-pass pairing against: every opening tag, last to
// first, takes the first later unpaired closing tag whose name compares equal over the longer of the
// two names. Returns the expected start of every token.
std::vector<int> StartsByTryingEveryPair(const RichText& text) {
    using Kind = RichText::Token::Kind;
    const auto& tokens = text.Tokens();
    std::vector<int> starts;
    for (const auto& token : tokens) starts.push_back(token.kind == Kind::CloseTag ? -1 : token.start);
    for (size_t o = tokens.size(); o-- > 0;) {
        if (tokens[o].kind != Kind::OpenTag) continue;
        const std::string_view open = text.TextOf(tokens[o]);
        for (size_t c = o + 1; c < tokens.size(); ++c) {
            const std::string_view close = text.TextOf(tokens[c]);
            if (tokens[c].kind != Kind::CloseTag || starts[c] >= 0) continue;
            const size_t length = std::max(tokens[o].nameLength, close.size() - 3);
            if (open.substr(1, length) == close.substr(2, length)) {
                starts[c] = tokens[o].start;
                break;
            }
        }
    }
    return starts;
}

// Builds pseudo-random lines from the pieces and checks the pairing and the indexed typing of each.
void CheckRandomLines(const std::vector<std::string>& pieces, unsigned seed, int rounds, int maxPieces) {
    for (int round = 0; round < rounds; ++round) {
        std::string source;
        const int count = 1 + round % maxPieces;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            source += pieces[(seed >> 16) % pieces.size()];
        }
        RichText text(source);
        const std::vector<int> starts = StartsByTryingEveryPair(text);
        for (size_t i = 0; i < starts.size(); ++i) {
            ASSERT_EQ(text.Tokens()[i].start, starts[i]) << "source '" << source << "', token " << i;
        }
        for (int n = -1; n <= text.VisibleLength() + 1; ++n) {
            ASSERT_EQ(text.GetTypedText(n), TypedByTokens(text, n)) << "source '" << source << "', n " << n;
        }
    }
}

TEST(RichText, TypedTextMatchesTokenByTokenTyping) {
    CheckRandomLines({"<b>", "</b>", "<i>", "</i>", "<color=#f00>", "</color>", "<size=9>", "</size>", "</x>", "a",
                      "bc", "こんにちは", "、", "😀", " ", "<", ">", "< >", "x y"},
                     12345, 300, 12);
}

// Names that are prefixes of one another, values, empty and odd names: the pairs found in one pass
// are those found by trying every later closing tag.
TEST(RichText, PairsTagsLikeTryingEveryLaterClosingTag) {
    CheckRandomLines({"<b>", "</b>", "<bold>", "</bo>", "</bold>", "</bold=1>", "<b=1>", "</b=1>", "</b=>",
                      "<b2>", "</b2>", "<color>", "<colour=x>", "</colo>", "</colour>", "<>", "</>", "<=>",
                      "</=>", "<#f>", "</#>", "<色>", "</色>", "<b><i>", "</i></b>", "a", "é", "😀"},
                     777, 2000, 24);
}

// Typing reuses one buffer: every partial typed text lives in the same storage.
TEST(RichText, TypingReusesOneBuffer) {
    RichText text("<b>とても長い</b>行です、<size=40>本当に</size>長い。");
    const char* first = text.GetTypedText(1).data();
    for (int n = 1; n < text.VisibleLength(); ++n) {
        EXPECT_EQ(text.GetTypedText(n).data(), first) << "n " << n;
    }
    EXPECT_EQ(&text.GetTypedText(text.VisibleLength()), &text.Source());
}

TEST(RichText, InvalidUtf8CountsOneUnitPerIllFormedSubpart) {
    // A lone bad byte is one unit; a cut sequence is one unit and never typed in halves.
    RichText text("a\xFF<b>\xE3\x81</b>c");
    EXPECT_EQ(text.VisibleLength(), 4);
    EXPECT_EQ(text.GetTypedText(2), "a\xFF" + Hidden("\xE3\x81" "c"));
    EXPECT_EQ(text.GetTypedText(3), "a\xFF<b>\xE3\x81</b>" + Hidden("c"));
}

}  // namespace
