#pragma once
// Base64 (RFC 4648). The standard alphabet is what HTTP headers carry; the file-name alphabet replaces "+" and "/"
// with "-" and "_" so that an encoded name never reads as a sub-folder.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

enum class Base64Alphabet {
    Standard,  // A-Z a-z 0-9 + /
    FileName,  // A-Z a-z 0-9 - _  (RFC 4648 section 5)
};

// Always padded with "=" to a multiple of four characters.
std::string Base64Encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet = Base64Alphabet::Standard);
std::string Base64Encode(std::string_view text, Base64Alphabet alphabet = Base64Alphabet::Standard);

// Strict: the text must be padded to a multiple of four, use only the alphabet's characters (no white space),
// and carry no stray bits in its last group. Anything else gives none.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text,
                                                      Base64Alphabet alphabet = Base64Alphabet::Standard);

}  // namespace plotwave::platform
