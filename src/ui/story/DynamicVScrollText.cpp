#include "ui/story/DynamicVScrollText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace plotwave::ui {

using platform::SceneObject;
using platform::ui::RectOf;
using platform::ui::Text;

// --- DynamicScrollTextItem ------------------------------------------------------------------------------------

void DynamicScrollTextItem::UpdateItem(size_t index, const DynamicVScrollText& list) {
    Text* shown = text.Get();
    if (!shown || index >= list.Lines().size()) return;
    const std::string& line = list.Lines()[index];
    if (shown->GetText() != line) shown->SetText(line);
}

// --- Splitting ------------------------------------------------------------------------------------------------

bool DynamicVScrollText::IsWhiteSpace(char32_t c) {
    if (c == U' ' || (c >= U'\t' && c <= U'\r')) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// White space among the ASCII characters: tab, line feed, vertical tab, form feed, carriage return, space.
constexpr bool IsAsciiSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// Whether bytes [from, to) are all ASCII (then bytes and code points count alike).
bool IsAscii(std::string_view text, size_t from, size_t to) {
    size_t i = from;
    for (; i + 8 <= to; i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < to; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// One code point at byte `at` (at < text.size()), ASCII without the decoder.
inline char32_t At(std::string_view text, size_t at, size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        length = 1;
        return byte;
    }
    const platform::Utf8Step step = platform::DecodeUtf8At(text, at);
    length = step.length;
    return step.codePoint;
}

}  // namespace

void DynamicVScrollText::SplitLines(std::string_view text, int charsPerLine, std::vector<std::string>& lines) {
    const int n = std::max(1, charsPerLine);
    const size_t end = text.size();
    size_t count = 0;  // lines written; the strings beyond are kept for their storage until the end
    const auto emit = [&](size_t from, size_t to) {
        if (count < lines.size()) lines[count].assign(text.substr(from, to - from));
        else lines.emplace_back(text.substr(from, to - from));
        ++count;
    };
    size_t length = 0;
    size_t p = 0;
    while (p < end) {
        // The white space before the line; c ends up as the character at s.
        size_t s = p;
        char32_t c = 0;
        while (s < end && IsWhiteSpace(c = At(text, s, length))) s += length;
        if (s == end) {
            // Only white space is left: as the pattern gives back its leading white space, the last character
            // that is no line feed becomes one line of its own.
            size_t last = end, lastLength = 0;
            for (size_t i = p; i < end; i += length)
                if (At(text, i, length) != U'\n') last = i, lastLength = length;
            if (last != end) emit(last, last + lastLength);
            break;
        }
        // The longest piece of at most n characters (no line feed) that ends before white space or at the end.
        // text[s] is no white space, so a line feed is only met right after such an end.
        size_t best = end + 1;
        size_t e = s;
        const size_t limit = std::min(end, s + static_cast<size_t>(n));
        if (IsAscii(text, s, limit)) {
            // The common case, by bytes: the ends lie in (s, stop], stop being the first line feed or the n-th
            // character's end; the last one that is the text's end or white space is taken.
            const void* feed = std::memchr(text.data() + s, '\n', limit - s);
            const size_t stop = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : limit;
            e = stop;
            if (stop == end || IsWhiteSpace(At(text, stop, length))) {
                best = stop;
            } else {
                for (size_t i = stop - 1; i > s; --i)
                    if (IsAsciiSpace(static_cast<unsigned char>(text[i]))) {
                        best = i;
                        break;
                    }
            }
        } else {
            for (int taken = 0; taken < n && c != U'\n'; ++taken) {
                e += length;
                if (e == end) {
                    best = e;
                    break;
                }
                c = At(text, e, length);
                if (IsWhiteSpace(c)) best = e;
            }
        }
        if (best > end) best = e;  // a run longer than n without white space: its first n characters
        emit(s, best);
        p = best;
    }
    lines.resize(count);
}

// --- DynamicVScrollText ---------------------------------------------------------------------------------------

void DynamicVScrollText::SetItemTemplate(platform::ui::LayoutTemplate itemTemplate) {
    template_ = std::move(itemTemplate);
    // One copy, measured and dropped: the item height and the font of the template's text.
    if (const platform::ui::LayoutLoadResult probe = template_->Instantiate(nullptr); probe.root) {
        itemHeight = RectOf(*probe.root).GetRect().height;
        if (const Text* text = probe.root->GetComponentInChildren<Text>(true)) {
            templateFontSize_ = text->fontSize;
            templateFontStyle_ = text->fontStyle;
        }
        probe.root->Destroy();
    }
    makeItem = [this](SceneObject& content) -> SceneObject* {
        const platform::ui::LayoutLoadResult made = template_->Instantiate(&content);
        if (!made.root) return nullptr;
        auto* item = made.root->AddComponent<DynamicScrollTextItem>();
        item->text = made.root->GetComponentInChildren<Text>(true);
        return made.root;
    };
    bind = [this](SceneObject& item, size_t index) {
        if (auto* shown = item.GetComponent<DynamicScrollTextItem>()) shown->UpdateItem(index, *this);
    };
}

int DynamicVScrollText::CharsPerLine() {
    if (letterWidth_ < 1) {
        const float advance = Text::GlyphAdvance(U'T', templateFontSize_, templateFontStyle_);
        letterWidth_ = std::isfinite(advance) ? std::max(1, static_cast<int>(std::lround(advance))) : 1;
    }
    const float width = RectOf(Owner()).GetRect().width;
    const int units = std::isfinite(width) && width > 0 ? static_cast<int>(width / 1.5f) : 0;
    return std::max(1, units / letterWidth_);
}

void DynamicVScrollText::Load(std::string text) {
    text_ = std::move(text);
    SplitLines(text_, CharsPerLine(), lines_);
    SetCount(lines_.size());
}

}  // namespace plotwave::ui
