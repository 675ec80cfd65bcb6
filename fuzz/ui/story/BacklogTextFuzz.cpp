// The backlog's transcript text from any bytes (the first byte picks the characters per line): stripping tags and
// splitting lines never crash, and keep their invariants.
//   - stripping never grows the text, and a text without "<" comes back unchanged;
//   - every display line is a non-empty piece of at most N code points, taken from the text left to right;
//   - no character but white space is ever lost: the lines' other characters, in order, are the text's.

#include "platform/text/Utf8.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/DynamicVScrollText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using plotwave::ui::BacklogUI;
using plotwave::ui::DynamicVScrollText;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::u32string WithoutWhiteSpace(std::string_view text) {
    std::u32string kept;
    for (const char32_t c : plotwave::platform::DecodeUtf8(text))
        if (!DynamicVScrollText::IsWhiteSpace(c)) kept.push_back(c);
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int n = data[0] % 64;  // 0 reads as 1
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string stripped = BacklogUI::StripTags(text);
    Check(stripped.size() <= text.size());
    if (text.find('<') == std::string::npos) Check(stripped == text);

    // Valid text only from here: the splitter cuts at code points, so it is judged on what it was given whole.
    const std::string valid = plotwave::platform::SanitizeUtf8(text);
    std::vector<std::string> lines;
    DynamicVScrollText::SplitLines(valid, n, lines);
    size_t from = 0;
    std::u32string kept;
    for (const std::string& line : lines) {
        Check(!line.empty());
        Check(plotwave::platform::DecodeUtf8(line).size() <= static_cast<size_t>(n < 1 ? 1 : n));
        const size_t at = valid.find(line, from);
        Check(at != std::string::npos);
        from = at + line.size();
        kept += WithoutWhiteSpace(line);
    }
    Check(kept == WithoutWhiteSpace(valid));
    return 0;
}
