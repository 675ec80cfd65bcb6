#pragma once
// Small UTF-8 helpers of the app shell.

#include <cstddef>
#include <string>
#include <string_view>

namespace plotwave::app {

// `bytes` with every malformed or overlong sequence, surrogate and out-of-range code point replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// The first `maxCodePoints` code points of a valid UTF-8 text (the whole text when it is shorter).
std::string_view CutToCodePoints(std::string_view utf8, std::size_t maxCodePoints);

}  // namespace plotwave::app
