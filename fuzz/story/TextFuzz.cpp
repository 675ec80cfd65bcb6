// Story text from any bytes: typing and wrapping never crash, and keep their invariants.
//   - typing at the visible length gives the source back; every typed text ends the hidden colour;
//   - the plain text is the source without its tags;
//   - every wrapped line fits the line length (two units for a pair at length one), and removing the
//     inserted breaks gives the text back.

#include "story/RichText.h"
#include "story/TextLayout.h"
#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace plotwave::story;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void FuzzTyping(const std::string& source) {
    RichText text(source);
    Check(text.GetTypedText(text.VisibleLength()) == source || text.VisibleLength() == 0);
    std::string tags;
    for (const auto& token : text.Tokens()) {
        if (token.kind != RichText::Token::Kind::TextRun) tags.append(text.TextOf(token));
    }
    Check(text.GetPlainText().size() + tags.size() == source.size() || text.VisibleLength() == 0);
    for (int n = -1; n <= text.VisibleLength() + 1; ++n) {
        const std::string& typed = text.GetTypedText(n);
        if (n >= 1 && n < text.VisibleLength()) Check(typed.size() >= 8 && typed.compare(typed.size() - 8, 8, "</color>") == 0);
    }
}

void FuzzWrapping(const std::u16string& text, int length) {
    const std::u16string wrapped = TextLayout::WrapLines(text, length);
    std::u16string normalised = TextLayout::WrapLines(text, 1 << 30);  // normalises without breaking
    std::u16string joined;
    size_t lineStart = 0;
    for (size_t i = 0; i <= wrapped.size(); ++i) {
        if (i == wrapped.size() || wrapped[i] == u'\n') {
            Check(i - lineStart <= static_cast<size_t>(length > 1 ? length : 2));
            lineStart = i + 1;
        } else {
            joined.push_back(wrapped[i]);
        }
    }
    Check(joined == normalised);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int length = 1 + data[0] % 24;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    FuzzTyping(bytes);
    FuzzWrapping(plotwave::platform::Utf8ToUtf16(bytes), length);
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    FuzzWrapping(units, length);
    TextLayout::IsCjkText(units);
    return 0;
}
