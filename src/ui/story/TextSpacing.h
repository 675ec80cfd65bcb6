#pragma once
// Keeping short texts (speaker names, wrapped Japanese lines) from breaking at their spaces.

#include <string>
#include <string_view>

namespace plotwave::ui {

struct TextSpacing {
    // Every space (U+0020) becomes a no-break space (U+00A0); nothing else changes.
    static std::string ReplaceSpacesWithNoBreak(std::string_view text);
};

}  // namespace plotwave::ui
