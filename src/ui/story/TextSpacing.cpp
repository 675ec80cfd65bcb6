#include "ui/story/TextSpacing.h"

namespace plotwave::ui {

std::string TextSpacing::ReplaceSpacesWithNoBreak(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        if (c == ' ') out += "\xC2\xA0";
        else out += c;
    }
    return out;
}

}  // namespace plotwave::ui
