#pragma once
// A line of UI text with markup tags ("<b>", "<size=40>", "<color=#ff0000>", "</b>"), split into
// visible runs and tags, for typing it out: the typed text shows the first n visible characters
// with every tag around them, and keeps the rest in place in a transparent colour so the line's
// layout does not move while it is typed. Positions count UTF-16 units of the visible text.
//
// A "<" is a tag only when a ">" follows with no space, tab or line break in between; anything else
// is visible text. Each opening tag is paired with the first later closing tag of the same name
// (inner tags first), so a revealed prefix of a balanced line is balanced too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::story {

class RichText {
public:
    struct Token {
        enum class Kind : unsigned char { TextRun, OpenTag, CloseTag };
        Kind kind = Kind::TextRun;
        // Visible units before the token; for a closing tag -1 until matched, then its opening tag's start.
        int start = 0;
        // TextRun: start + its length in units; tags: unused (0).
        int end = 0;
        size_t offset = 0;  // byte range of the token in the source
        size_t size = 0;
        // OpenTag: bytes of the letters and digits right after "<" (the tag's name).
        size_t nameLength = 0;
        // Bytes of visible text before the token (its place in the plain text).
        size_t plainOffset = 0;

        bool IsMatched() const { return start >= 0; }
    };

    RichText() = default;
    explicit RichText(std::string source);

    int VisibleLength() const { return visibleLength_; }
    const std::string& Source() const { return source_; }
    // Empty when the source is empty.
    const std::vector<Token>& Tokens() const { return tokens_; }
    std::string_view TextOf(const Token& token) const { return std::string_view(source_).substr(token.offset, token.size); }

    // The visible text without any tag; "" when nothing is visible.
    std::string GetPlainText() const;

    // The text typed up to n visible units: "" for n < 1, the source itself for n >= VisibleLength.
    // Otherwise the first n units with every tag opened before n and every closing tag paired with one
    // of them (an unpaired closing tag always), then the rest of the visible text without tags inside
    // "<color=#00000000>" ... "</color>". A surrogate pair is never cut: it shows when both halves do.
    // The reference stays valid until the next call; typing a line allocates nothing after construction.
    const std::string& GetTypedText(int n);

private:
    void Split();
    void MatchTags();
    void IndexForTyping();

    std::vector<Token> tokens_;
    int visibleLength_ = 0;
    std::string builder_;
    std::string source_;
    // For typing without walking every token each frame: the visible text in one piece, the index of
    // every closing tag, and per token the smallest n from which it and every token before it show whole.
    std::string plain_;
    std::vector<size_t> closeTags_;
    std::vector<int> wholeFrom_;
};

}  // namespace plotwave::story
