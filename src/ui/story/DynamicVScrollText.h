#pragma once
// The backlog's list: a text split into display lines that fit the list's width, shown in the toolkit's recycling
// list (only the items in view exist; they are reused while scrolling). DynamicScrollTextItem is its item.
//
// Splitting (SplitLines), with N characters per line, counted in code points:
//   - each display line holds at most N characters and ends before white space or at the end of the text;
//   - it is the longest such piece after the white space that follows the line before (which is dropped), so a
//     line breaks at the last white space that keeps it within N and may keep white space that still fits;
//   - a line feed always ends a line and empty lines disappear;
//   - a run of more than N characters without white space is cut into pieces of N characters.
// Without such long runs the lines are exactly group 1 of the matches of "\s*(.{1,N})(?=\s|$)" (white space as
// Unicode's, "." anything but a line feed, "$" the end or the place before a final line feed); the trailing white
// space of a text that ends in it therefore gives one last line of a single white-space character, as the
// pattern does.
//
// N = (integer part of (the list's width ÷ 1.5)) ÷ the advance of "T" in the item template's font, in whole
// units; the advance is measured once. N is at least 1 (a list of width 0 puts one character on a line).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/text/Font.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Tree.h"

namespace plotwave::platform::ui {
class Text;
}  // namespace plotwave::platform::ui

namespace plotwave::ui {

class DynamicVScrollText;

class DynamicScrollTextItem : public platform::Component {
public:
    platform::Ref<platform::ui::Text> text;  // the item's text object (the first text below the item's root)

    // Shows display line `index` of `list`; the text is assigned only when it differs, to spare layout work.
    void UpdateItem(size_t index, const DynamicVScrollText& list);
};

class DynamicVScrollText : public platform::ui::RecyclingList {
public:
    // The item template: a layout whose root, or something below it, carries a text. Its height becomes the
    // item height; its text's font size and style measure the letter width.
    void SetItemTemplate(platform::ui::LayoutTemplate item);

    // Keeps the text, splits it into display lines and rebuilds the visible items.
    void Load(std::string text);
    const std::string& LoadedText() const { return text_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // N for the list's current width (measures the letter width on first use).
    int CharsPerLine();

    // The splitter described above; `lines` is cleared first (its storage is reused).
    static void SplitLines(std::string_view text, int charsPerLine, std::vector<std::string>& lines);
    // Unicode white space: tab, line feed, vertical tab, form feed, carriage return, U+0085 and the separators
    // (space, no-break space, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
    static bool IsWhiteSpace(char32_t c);

private:
    std::optional<platform::ui::LayoutTemplate> template_;
    float templateFontSize_ = 14;
    platform::FontStyle templateFontStyle_ = platform::FontStyle::Normal;
    int letterWidth_ = 0;  // 0 until measured
    std::string text_;
    std::vector<std::string> lines_;
};

}  // namespace plotwave::ui
