#pragma once
// A text: rich-text runs laid out in lines inside the rectangle, measured by the current text metrics.
//
// Rich text (when richText holds): <b>…</b>, <i>…</i>, <size=N>…</size>, <color=#RRGGBB>, <color=#RRGGBBAA> or a
// colour name (black, white, red, green, blue, yellow, grey) …</color>. A tag counts only when it is closed in
// order; an unbalanced or unknown tag shows as text. A colour that does not parse keeps the current colour.
// A run with alpha 0 still takes its room (revealing a line by alpha keeps the layout).
// Line breaks: "\n"; with wrapping, at a space or between two wide (CJK) characters; a no-break space (U+00A0)
// never breaks. Best fit picks the largest whole size in [minSize, maxSize] whose lines fit the rectangle.
// Metrics: the process-wide TextMetrics (FreeType by default; tests install the monospace one).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextMetrics.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Graphic.h"

namespace plotwave::platform::ui {

struct TextRun {
    std::u32string text;
    float size = 0;
    FontStyle style = FontStyle::Normal;
    Color color;
};

// Splits a rich text into runs at the given base size, style and colour.
std::vector<TextRun> ParseRichText(std::string_view utf8, float size, FontStyle style, Color color);
// The same into `runs`, whose entries (and their strings' storage) are reused: returns the number of runs; the
// entries after them are kept with empty texts.
size_t ParseRichText(std::string_view utf8, float size, FontStyle style, Color color, std::vector<TextRun>& runs);
// "#RRGGBB", "#RRGGBBAA" or a name; false (and `out` unchanged) when it does not parse.
bool ParseColor(std::string_view text, Color& out);

class Text : public Graphic, public ILayoutElement {
public:
    enum class Overflow : uint8_t { Wrap, Overflow };

    const std::string& GetText() const { return text_; }
    void SetText(std::string_view text);
    float fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    Overflow horizontalOverflow = Overflow::Wrap;
    float lineSpacing = 1;
    bool resizeTextForBestFit = false;
    float resizeTextMinSize = 10;
    float resizeTextMaxSize = 40;
    // A localisation key the layout gave (the app's text service fills the text from it).
    std::string localizationKey;

    // The size used when drawing (best fit applied).
    float EffectiveSize() const;
    // Lines at a size within a width (infinite: no wrapping), each as its width; returns the count.
    // `widest`, when given, receives the widest line's width.
    size_t LineWidths(float size, float width, std::vector<float>* widths = nullptr, float* widest = nullptr) const;
    float PreferredWidth() const;
    float PreferredHeight() const;
    float PreferredSize(Axis axis) const override;
    void PopulateMesh(DrawList& list) const override;
    bool IsRaycastLocationValid(Vector2) const override { return true; }

    // One character's advance at a size and style through the current metrics.
    static float GlyphAdvance(char32_t codepoint, float size, FontStyle style = FontStyle::Normal);
    static const TextMetrics& Metrics();
    // Installs metrics (null: back to FreeType); returns the previous ones.
    static std::shared_ptr<const TextMetrics> SetMetrics(std::shared_ptr<const TextMetrics> metrics);

private:
    // The runs at a size with each character's advance, kept until the text or a setting they depend on changes.
    struct Shaped {
        std::vector<TextRun> runs;  // may end in spare runs with empty texts (their storage kept)
        std::vector<float> advances;  // one per character of the runs, in order
    };
    const Shaped& Shape(float size) const;
    // Where the lines break at a width: the index (into the shaped characters) each line after the first
    // starts at, and each line's width; returns the count.
    size_t BreakLines(const Shaped& shaped, float width, std::vector<size_t>* starts, std::vector<float>* widths,
                      float* widest) const;
    void PopulateGlyphs(DrawList& list, const Shaped& shaped, const FontLibrary& fonts, float size) const;
    std::string text_;
    uint64_t revision_ = 1;
    mutable Shaped shaped_;
    mutable uint64_t shapedRevision_ = 0;
    mutable float shapedSize_ = 0;
    mutable FontStyle shapedStyle_ = FontStyle::Normal;
    mutable bool shapedRich_ = false;
    mutable Color shapedColor_;
    mutable const TextMetrics* shapedMetrics_ = nullptr;
    mutable std::vector<size_t> lineStarts_;  // reused by every rebuild
};

}  // namespace plotwave::platform::ui
