#pragma once
// Fixed-width line breaking for Japanese and other CJK text, and the test for "mostly CJK".
// Lengths count UTF-16 units, so a full-width character counts one and an emoji two; the story UI
// wraps its text box, choices and dialogs with these, and the transcript wraps its lines.

#include <string>
#include <string_view>

namespace plotwave::story {

class TextLayout {
public:
    // Zero width space: removed before wrapping, ignored when deciding whether a text is CJK.
    static constexpr char16_t Marker = u'\u200B';

    // The characters that may not begin a line besides every punctuation character.
    static constexpr std::u16string_view NoLineStart = u"っ？！。、…：；）°ー〜";

    // True when c may begin a line: c is no punctuation (general category P*) and none of NoLineStart.
    static bool CanStartLine(char32_t c);

    // True when the letters of the text are mostly CJK (others < 2 x CJK); false for an empty text or
    // one without letters. Spaces, controls, the marker, separators, numbers and punctuation are skipped.
    static bool IsCjkText(std::u16string_view text);
    static bool IsCjkText(std::string_view utf8);

    // Breaks the text into lines of at most lineLength units, with a line feed at each break. The
    // marker, carriage returns and line feeds are removed first and "..." becomes "…". A break moves
    // back so that the next line does not begin with a character that may not begin one, but by no
    // more than half a line; a longer run of such characters is cut at lineLength. A surrogate pair is
    // never split. Returns the text unchanged when lineLength < 1 or the text is empty.
    static std::u16string WrapLines(std::u16string_view text, int lineLength);
    // The same for UTF-8; invalid bytes come back as U+FFFD.
    static std::string WrapLines(std::string_view utf8, int lineLength);
};

}  // namespace plotwave::story
