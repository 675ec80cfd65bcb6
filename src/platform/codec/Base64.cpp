#include "platform/codec/Base64.h"

#include <array>

namespace plotwave::platform {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kFileName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

const char* Digits(Base64Alphabet alphabet) {
    return alphabet == Base64Alphabet::FileName ? kFileName : kStandard;
}

// -1 for a character outside the alphabet.
constexpr std::array<std::int8_t, 256> ReverseTable(const char* digits) {
    std::array<std::int8_t, 256> table{};
    for (auto& value : table) value = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kStandardReverse = ReverseTable(kStandard);
constexpr auto kFileNameReverse = ReverseTable(kFileName);

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet) {
    const char* digits = Digits(alphabet);
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text.push_back(digits[(group >> 18) & 63]);
        text.push_back(digits[(group >> 12) & 63]);
        text.push_back(digits[(group >> 6) & 63]);
        text.push_back(digits[group & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text.push_back(digits[(group >> 18) & 63]);
        text.push_back(digits[(group >> 12) & 63]);
        text.push_back(rest == 2 ? digits[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::string Base64Encode(std::string_view text, Base64Alphabet alphabet) {
    return Base64Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                        alphabet);
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text, Base64Alphabet alphabet) {
    if (text.size() % 4 != 0) return std::nullopt;
    const auto& reverse = alphabet == Base64Alphabet::FileName ? kFileNameReverse : kStandardReverse;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t digitsInGroup = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < digitsInGroup) {
                value = reverse[static_cast<unsigned char>(text[i + k])];
                if (value < 0) return std::nullopt;  // also catches a "=" before the end
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (digitsInGroup >= 3) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (digitsInGroup == 4) bytes.push_back(static_cast<std::uint8_t>(group));
        // Bits that the padding says carry nothing must be zero, so every byte string has one encoding.
        if (digitsInGroup == 2 && (group & 0xFFFF) != 0) return std::nullopt;
        if (digitsInGroup == 3 && (group & 0xFF) != 0) return std::nullopt;
    }
    return bytes;
}

}  // namespace plotwave::platform
