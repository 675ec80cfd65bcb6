/*
 * Turns a string into styled runs, measures and wraps them, and fills a draw list with one quad
 * per visible character. Shape decodes the text into runs and one advance per code point, and
 * caches both; BreakLines walks them in the same order to find the lines. Preferred sizes, the
 * best-fit search and drawing all go through these two, so measuring and drawing agree on the
 * breaks. Code that walks the runs must step its advance index for each character, newlines
 * included.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/GlyphAtlas.h"
#include "platform/ui/Canvas.h"

namespace plotwave::platform::ui {
namespace {

// One slot shared by all texts; it stays empty until Metrics() first needs it or SetMetrics fills
// it.
std::shared_ptr<const TextMetrics>& CurrentMetrics() {
    static std::shared_ptr<const TextMetrics> metrics;
    return metrics;
}

}  // namespace

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TagKind : uint8_t { Bold, Italic, Size, Color };

// A piece of the source: text, or a tag. Views into the text being parsed.
struct Token {
    bool tag = false;
    bool closing = false;
    TagKind kind = TagKind::Bold;
    std::string_view value;
    std::string_view literal;  // the source text (shown when the tag does not count)
    // Set on both tags of a matched pair; a tag without it is shown as its source text.
    bool honoured = false;
};

// A tag at `i` ("<b>", "</size>", "<color=#fff>"), or false.
bool ReadTag(std::string_view s, size_t i, Token& out) {
    Token token;
    const size_t end = s.find('>', i);
    if (end == std::string_view::npos) return false;
    std::string_view body = s.substr(i + 1, end - i - 1);
    token.tag = true;
    token.closing = !body.empty() && body[0] == '/';
    if (token.closing) body.remove_prefix(1);
    const size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    if (name == "b") token.kind = TagKind::Bold;
    else if (name == "i") token.kind = TagKind::Italic;
    else if (name == "size") token.kind = TagKind::Size;
    else if (name == "color") token.kind = TagKind::Color;
    else return false;
    const bool valued = token.kind == TagKind::Size || token.kind == TagKind::Color;
    // A closing tag must have no value, size and color must have one when they open, and b and i
    // must not: "</b=1>", "<size>" and "<b=2>" all stay text.
    if (token.closing ? eq != std::string_view::npos : valued != (eq != std::string_view::npos)) return false;
    if (eq != std::string_view::npos) token.value = body.substr(eq + 1);
    token.literal = s.substr(i, end - i + 1);
    out = token;
    return true;
}

// A size value as strtof reads it, from a view (NUL-terminated on the stack; longer values do not parse).
bool ReadSize(std::string_view value, float& out) {
    char buffer[64];
    if (value.size() >= sizeof buffer) return false;
    value.copy(buffer, value.size());
    buffer[value.size()] = 0;
    char* end = nullptr;
    const float parsed = std::strtof(buffer, &end);
    // The whole value must be a number, so "12px" fails. An empty value parses as 0 and fails the
    // test for > 0, which also rejects NaN. `out` keeps its old value on failure.
    if (!end || *end != 0 || !(parsed > 0) || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

// Neither flag set returns the style as given; append folds the base style into the flags, so <b>
// inside an italic text gives BoldItalic.
FontStyle With(FontStyle style, bool bold, bool italic) {
    if (bold && italic) return FontStyle::BoldItalic;
    if (bold) return FontStyle::Bold;
    if (italic) return FontStyle::Italic;
    return style;
}

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

bool ParseColor(std::string_view text, Color& out) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {{"black", {0, 0, 0, 1}},     {"white", {1, 1, 1, 1}}, {"red", {1, 0, 0, 1}},
                                       {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},  {"yellow", {1, 0.92f, 0.016f, 1}},
                                       {"grey", {0.5f, 0.5f, 0.5f, 1}}};
    for (const Named& n : kNames)
        if (text == n.name) return out = n.color, true;
    // Only "#rrggbb" and "#rrggbbaa" pass, so both digits of each pair exist in the loop below.
    // "#fff" is refused.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters fill three channels and leave alpha at 1; nine fill all four. "#ff800080"
    // gives 1, 0.502, 0, 0.502.
    for (size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        const int hi = Hex(text[1 + k * 2]), lo = Hex(text[2 + k * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Works in three passes: split into tokens, pair the tags, then write the runs. The return value
// is the number of runs in use; `runs` may be longer, with the rest left empty, so callers must
// use the count or tolerate empty runs.
size_t ParseRichText(std::string_view utf8, float size, FontStyle style, Color color, std::vector<TextRun>& runs) {
    // Scratch kept between calls: a text parsed again (a line being typed) allocates nothing once these, and the
    // runs' own strings, have grown to its size.
    struct State {
        float size;
        int bold, italic;
        Color color;
    };
    thread_local std::vector<Token> tokens;
    thread_local std::vector<size_t> open;
    thread_local std::vector<State> stack;
    // The tokens left from the last call hold views into that call's text, so they must go before
    // anything reads them.
    tokens.clear();
    open.clear();
    stack.clear();
    for (size_t i = 0; i < utf8.size();) {
        Token token;
        if (utf8[i] == '<' && ReadTag(utf8, i, token)) {
            i += token.literal.size();
            tokens.push_back(token);
            continue;
        }
        // The search starts one past `i`, so a '<' that is not a tag is taken as text and the loop
        // still moves on.
        const size_t next = utf8.find('<', i + 1);
        const size_t end = next == std::string_view::npos ? utf8.size() : next;
        token.literal = utf8.substr(i, end - i);
        tokens.push_back(token);
        i = end;
    }
    // Pairs: a closing tag counts when it closes the innermost open tag of its kind.
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (!tokens[t].tag) continue;
        if (!tokens[t].closing) {
            open.push_back(t);
        } else if (!open.empty() && tokens[open.back()].kind == tokens[t].kind) {
            tokens[open.back()].honoured = tokens[t].honoured = true;
            open.pop_back();
        }
    }
    size_t count = 0;  // runs written; the entries beyond keep their storage for the next parse
    stack.push_back({size, 0, 0, color});
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        const State& s = stack.back();
        const FontStyle runStyle = With(style, s.bold > 0 || style == FontStyle::Bold || style == FontStyle::BoldItalic,
                                        s.italic > 0 || style == FontStyle::Italic || style == FontStyle::BoldItalic);
        TextRun* run = count > 0 ? &runs[count - 1] : nullptr;
        // Text that looks like the previous run is joined to it, so an unmatched tag or an empty
        // pair does not split a run.
        if (!run || run->size != s.size || run->style != runStyle || run->color != s.color) {
            if (count == runs.size()) runs.emplace_back();
            run = &runs[count++];
            run->text.clear();
            run->size = s.size;
            run->style = runStyle;
            run->color = s.color;
        }
        // NextCodePoint moves `i` past the bytes it has read.
        for (size_t i = 0; i < text.size();) run->text.push_back(NextCodePoint(text, i));
    };
    for (const Token& token : tokens) {
        if (!token.tag || !token.honoured) {
            append(token.literal);
            continue;
        }
        if (token.closing) {
            // Honoured tags nest properly, so each pop undoes the push of its own opening tag; the
            // base state at the bottom stays.
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        // Starts from a copy of the enclosing state. If a size or colour does not parse, the copy
        // keeps the outer value: "<size=abc>x</size>" shows "x" at the surrounding size, without
        // the tags.
        State next = stack.back();
        switch (token.kind) {
        case TagKind::Bold: ++next.bold; break;
        case TagKind::Italic: ++next.italic; break;
        case TagKind::Size: ReadSize(token.value, next.size); break;
        case TagKind::Color: ParseColor(token.value, next.color); break;
        }
        stack.push_back(next);
    }
    // Cleared instead of erased, which keeps their storage while loops over all runs find nothing
    // in them.
    for (size_t i = count; i < runs.size(); ++i) runs[i].text.clear();
    return count;
}

std::vector<TextRun> ParseRichText(std::string_view utf8, float size, FontStyle style, Color color) {
    std::vector<TextRun> runs;
    // The parse finishes before resize is called, which then cuts the vector to the runs in use.
    runs.resize(ParseRichText(utf8, size, style, color, runs));
    return runs;
}

// --- Text -----------------------------------------------------------------------------------------------------

const TextMetrics& Text::Metrics() {
    if (!CurrentMetrics()) CurrentMetrics() = std::make_shared<FontMetrics>();
    return *CurrentMetrics();
}

// Returns the previous metrics so that a caller can put them back. Passing null makes the next
// Metrics() call create FontMetrics again.
std::shared_ptr<const TextMetrics> Text::SetMetrics(std::shared_ptr<const TextMetrics> metrics) {
    std::shared_ptr<const TextMetrics> previous = std::move(CurrentMetrics());
    CurrentMetrics() = std::move(metrics);
    return previous;
}

float Text::GlyphAdvance(char32_t codepoint, float size, FontStyle style) {
    return Metrics().Advance(codepoint, size, style);
}

void Text::SetText(std::string_view text) {
    // The same text keeps the revision, and with it the cached shape.
    if (text == text_) return;
    text_.assign(text);  // keeps the storage: a line typed frame by frame allocates nothing
    ++revision_;
    SetVerticesDirty();
}

// Returns the one cached result, rebuilt when an input differs from the last call. The reference
// therefore shows other contents after a call with another size: settle the size first, then shape
// and use it.
const Text::Shaped& Text::Shape(float size) const {
    const TextMetrics& metrics = Metrics();
    if (shapedRevision_ == revision_ && shapedSize_ == size && shapedStyle_ == fontStyle && shapedRich_ == richText &&
        shapedColor_ == GetColor() && shapedMetrics_ == &metrics)
        return shaped_;
    if (richText) {
        ParseRichText(text_, size, fontStyle, GetColor(), shaped_.runs);
    } else {
        if (shaped_.runs.empty()) shaped_.runs.emplace_back();
        // An earlier rich parse may have left several runs; all but the first must read as empty
        // here.
        for (TextRun& spare : shaped_.runs) spare.text.clear();
        TextRun& run = shaped_.runs.front();
        run.text.clear();
        for (size_t i = 0; i < text_.size();) run.text.push_back(NextCodePoint(text_, i));
        run.size = size, run.style = fontStyle, run.color = GetColor();
    }
    shaped_.advances.clear();
    for (const TextRun& run : shaped_.runs)
        for (char32_t c : run.text) shaped_.advances.push_back(c == U'\n' ? 0.0f : metrics.Advance(c, run.size, run.style));
    shapedRevision_ = revision_;
    shapedSize_ = size;
    shapedStyle_ = fontStyle;
    shapedRich_ = richText;
    shapedColor_ = GetColor();
    shapedMetrics_ = &metrics;
    return shaped_;
}

size_t Text::LineWidths(float size, float width, std::vector<float>* widths, float* widest) const {
    return BreakLines(Shape(size), width, nullptr, widths, widest);
}

// Greedy wrapping that returns the line count. `starts` receives the index of the first character
// of each line but the first; it and `widths` are appended to, so callers clear them. Empty text
// counts as one line, and a trailing newline adds an empty one.
size_t Text::BreakLines(const Shaped& shaped, float width, std::vector<size_t>* starts, std::vector<float>* widths,
                        float* widest) const {
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    size_t k = 0;  // index into the advances
    size_t lines = 1;
    float line = 0;            // width of the current line
    float sinceBreak = 0;      // width after the last break opportunity
    size_t breakAt = kNone;    // the character after the last break opportunity on this line
    char32_t previous = 0;
    if (widest) *widest = 0;
    auto finish = [&](float lineWidth) {
        if (widths) widths->push_back(lineWidth);
        if (widest) *widest = std::max(*widest, lineWidth);
    };
    auto startLine = [&](size_t at) {
        ++lines;
        if (starts) starts->push_back(at);
    };
    for (const TextRun& run : shaped.runs) {
        for (char32_t c : run.text) {
            const size_t index = k;
            const float advance = shaped.advances[k++];
            if (c == U'\n') {
                finish(line);
                startLine(index + 1);
                line = sinceBreak = 0;
                breakAt = kNone;
                previous = 0;
                continue;
            }
            // A line may break after a space or tab, and between two wide characters. A wide
            // character next to a narrow one gives no opportunity.
            const bool breakBefore = IsBreakSpace(previous) ||
                                     (MonospaceMetrics::IsWide(c) && MonospaceMetrics::IsWide(previous));
            if (breakBefore) {
                breakAt = index;
                sinceBreak = 0;
            }
            // Spaces may hang over the edge instead of wrapping, and their width still counts.
            // `line > 0` keeps a first character that is too wide on its line, instead of leaving
            // an empty line above it. The small tolerance absorbs rounding in the summed advances.
            if (line + advance > width + 1e-3f && line > 0 && !IsBreakSpace(c)) {
                // Wrap at the last opportunity (or here, when the word alone is too long): what follows the
                // opportunity moves down with this character.
                if (breakAt != kNone) {
                    // For "ab cdef" with advances of 10 and width 50, 'e' would reach 60. The
                    // break lies at index 3, so the first line ends with 50 - 20 = 30, space
                    // included, and "cd" opens the next at 20.
                    finish(line - sinceBreak);
                    startLine(breakAt);
                    line = sinceBreak;
                } else {
                    finish(line);
                    startLine(index);
                    line = 0;
                }
                // The part moved down holds no further opportunity, so all of it counts as
                // unbroken.
                sinceBreak = line;
                breakAt = kNone;
            }
            line += advance;
            sinceBreak += advance;
            previous = c;
        }
    }
    finish(line);
    return lines;
}

// Finds the largest whole size that fits by halving the range, which relies on larger text never
// fitting better. From 10 to 40 with 20 as the answer it tries 25, 17, 21, 19, 20. If nothing
// fits, the smallest size is used. Each try reshapes the text at that size.
float Text::EffectiveSize() const {
    if (!resizeTextForBestFit) return fontSize;
    const platform::Rect r = Rect().GetRect();
    const float width = horizontalOverflow == Overflow::Wrap ? r.width : std::numeric_limits<float>::infinity();
    int lo = static_cast<int>(std::ceil(std::max(1.0f, resizeTextMinSize)));
    int hi = static_cast<int>(std::floor(std::max(resizeTextMinSize, resizeTextMaxSize)));
    int best = lo;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const auto size = static_cast<float>(mid);
        float widest = 0;
        const size_t lines = LineWidths(size, width, nullptr, &widest);
        const float height = static_cast<float>(lines) * Metrics().LineHeight(size, fontStyle) * lineSpacing;
        // Width is checked even when wrapping, since hanging spaces or one wide character can
        // exceed the box.
        const bool fits = height <= r.height + 1e-3f && widest <= r.width + 1e-3f;
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return static_cast<float>(best);
}

float Text::PreferredWidth() const {
    float widest = 0;
    // With unlimited width only newlines break, so this is the longest line as written. It
    // measures at fontSize, not at the best-fit size.
    LineWidths(fontSize, std::numeric_limits<float>::infinity(), nullptr, &widest);
    return widest;
}

float Text::PreferredHeight() const {
    const float width = horizontalOverflow == Overflow::Wrap ? Rect().GetRect().width : std::numeric_limits<float>::infinity();
    // A rectangle without width would put nearly each character on its own line and report a huge
    // height, so it is measured unwrapped instead.
    const size_t lines = LineWidths(fontSize, width > 0 ? width : std::numeric_limits<float>::infinity());
    return static_cast<float>(lines) * Metrics().LineHeight(fontSize, fontStyle) * lineSpacing;
}

float Text::PreferredSize(Axis axis) const { return axis == Axis::Horizontal ? PreferredWidth() : PreferredHeight(); }

void Text::PopulateMesh(DrawList& list) const {
    // Must come before Shape: the best-fit search shapes at several sizes and leaves the last one
    // tried in the cache, not always the best.
    const float size = EffectiveSize();
    const Shaped& shaped = Shape(size);
    if (const FontLibrary* fonts = Metrics().Library(); fonts && !fonts->Empty()) {
        PopulateGlyphs(list, shaped, *fonts, size);
        return;
    }
    // Metrics without fonts (the monospace ones of tests): one block per visible character, as wide as its
    // advance and as tall as its size, from the top of its line.
    const platform::Rect box = Rect().WorldRect();
    const Vector2 scale = Rect().WorldScale();
    const float width = horizontalOverflow == Overflow::Wrap ? Rect().GetRect().width : std::numeric_limits<float>::infinity();
    const float lineHeight = Metrics().LineHeight(size, fontStyle) * lineSpacing;
    lineStarts_.clear();
    BreakLines(shaped, width, &lineStarts_, nullptr, nullptr);
    float x = 0, y = 0;
    size_t k = 0, nextLine = 0;
    for (const TextRun& run : shaped.runs) {
        for (char32_t c : run.text) {
            const size_t index = k;
            const float advance = shaped.advances[k++];
            if (nextLine < lineStarts_.size() && lineStarts_[nextLine] == index) ++nextLine, x = 0, y += lineHeight;
            if (c == U'\n') continue;
            // A no-break space is invisible too, but unlike a space it offers no line break.
            if (!IsBreakSpace(c) && c != U'\u00A0')
                list.AddQuad({box.x + x * scale.x, box.y + box.height - (y + lineHeight) * scale.y, advance * scale.x,
                              run.size * scale.y},
                             {0, 0, 1, 1}, run.color);
            x += advance;
        }
    }
}

void Text::PopulateGlyphs(DrawList& list, const Shaped& shaped, const FontLibrary& fonts, float size) const {
    // Glyphs from the atlas of each run's size in screen pixels, placed on the pen positions the layout measured
    // (so what is drawn breaks and fits exactly as what was measured).
    const platform::Rect box = Rect().WorldRect();
    const Vector2 scale = Rect().WorldScale();
    const float width = horizontalOverflow == Overflow::Wrap ? Rect().GetRect().width : std::numeric_limits<float>::infinity();
    const float lineHeight = Metrics().LineHeight(size, fontStyle) * lineSpacing;
    const FontFace* primary = fonts.Primary(fontStyle);
    // Every line takes its baseline from the base style and size, so runs of other sizes share it.
    const float ascender = primary ? primary->Metrics(size).ascender : size;
    // A world-space canvas's scale is in world units: its camera turns them into screen pixels.
    float pixelsPerUnit = 1;
    // Walks outwards through nested canvases; each step overwrites the value, so the outermost
    // canvas decides.
    for (const Canvas* canvas = Rect().GetCanvas(); canvas;) {
        pixelsPerUnit = canvas->PixelsPerWorldUnit();
        const SceneObject* above = canvas->Owner().Parent();
        canvas = above ? above->GetComponentInParent<Canvas>() : nullptr;
    }
    auto pixelSizeOf = [&](const TextRun& run) {
        // Size 20 at scale 1.5 uses the 30 pixel atlas. Above 256 the glyphs come from the 256
        // atlas and the quads are enlarged by fx and fy.
        return std::clamp(static_cast<int>(std::lround(run.size * std::abs(scale.y) * pixelsPerUnit)), 1, 256);
    };
    // Place every glyph first: an atlas that grows repacks, so UVs are taken only once all are in.
    for (const TextRun& run : shaped.runs) {
        if (run.text.empty()) continue;  // a spare run kept for its storage
        GlyphAtlas& atlas = GlyphAtlas::For(pixelSizeOf(run));
        // Must pick the same characters, faces and pixel sizes as the drawing loop, or that loop
        // would add glyphs and could repack after UVs were taken.
        for (char32_t c : run.text)
            if (c != U'\n' && !IsBreakSpace(c)) atlas.Glyph(*fonts.FaceFor(c, run.style), c);
    }
    lineStarts_.clear();
    BreakLines(shaped, width, &lineStarts_, nullptr, nullptr);
    float x = 0, y = 0;
    size_t k = 0, nextLine = 0;
    for (const TextRun& run : shaped.runs) {
        if (run.text.empty()) continue;
        const int pixelSize = pixelSizeOf(run);
        GlyphAtlas& atlas = GlyphAtlas::For(pixelSize);
        list.UseTexture(atlas.Texture());
        // One side length divides both x and y below, so the atlas texture has to be square.
        const float side = static_cast<float>(atlas.Texture()->Width());
        // Converts atlas pixels to screen units, making up for the rounded pixel size: size 20 at
        // scale 1.5 gives 30 / 30 = 1.
        const float fx = run.size * scale.x / static_cast<float>(pixelSize);
        const float fy = run.size * scale.y / static_cast<float>(pixelSize);
        for (char32_t c : run.text) {
            const size_t index = k;
            const float advance = shaped.advances[k++];
            // `y` counts down from the top of the box in canvas units; it is subtracted from the
            // top edge below because screen y points up.
            if (nextLine < lineStarts_.size() && lineStarts_[nextLine] == index) ++nextLine, x = 0, y += lineHeight;
            if (c == U'\n') continue;
            if (!IsBreakSpace(c)) {
                const AtlasGlyph* g = atlas.Glyph(*fonts.FaceFor(c, run.style), c);
                // A glyph that is missing or has no pixels draws nothing, but the pen still moves
                // by its advance.
                if (g && g->pixels.width > 0 && g->pixels.height > 0) {
                    // With the box at y 100, 50 high, ascender 16 and scale 1, the first baseline
                    // is 134. A glyph whose top is 12 then reaches 146, and if it is 14 pixels
                    // high with fy 1 its quad starts at 132.
                    const float baseline = box.y + box.height - (y + ascender) * scale.y;
                    const float top = baseline + static_cast<float>(g->top) * fy;
                    list.AddQuad({box.x + x * scale.x + static_cast<float>(g->left) * fx, top - g->pixels.height * fy,
                                  g->pixels.width * fx, g->pixels.height * fy},
                                 {g->pixels.x / side, g->pixels.y / side, g->pixels.width / side, g->pixels.height / side},
                                 run.color);
                }
            }
            x += advance;
        }
    }
}

}  // namespace plotwave::platform::ui
