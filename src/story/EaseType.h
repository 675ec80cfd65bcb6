#pragma once
// The easing curves of interpolations and of the commands' `easing` members. Stored as the integer value
// (0-22); the names are for logs, tools and readers that accept a value's name.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace plotwave::story {

enum class EaseType : int32_t {
    Linear = 0,
    InQuad = 1,
    OutQuad = 2,
    InOutQuad = 3,
    InCubic = 4,
    OutCubic = 5,
    InOutCubic = 6,
    InExpo = 7,
    OutExpo = 8,
    InOutExpo = 9,
    InBack = 10,
    OutBack = 11,
    InOutBack = 12,
    InSine = 13,
    OutSine = 14,
    InOutSine = 15,
    InElastic = 16,
    OutElastic = 17,
    InOutElastic = 18,
    InBounce = 19,
    OutBounce = 20,
    InOutBounce = 21,
    Spring = 22,
};

inline constexpr int kEaseTypeCount = 23;

// Names indexed by value.
inline constexpr std::array<std::string_view, kEaseTypeCount> kEaseTypeNames = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad",  "InCubic",      "OutCubic",
    "InOutCubic", "InExpo",   "OutExpo",    "InOutExpo",  "InBack",       "OutBack",
    "InOutBack", "InSine",    "OutSine",    "InOutSine",  "InElastic",    "OutElastic",
    "InOutElastic", "InBounce", "OutBounce", "InOutBounce", "Spring",
};

// The name of a value, or empty for a value outside 0-22 (stored data may hold any integer).
constexpr std::string_view EaseTypeName(EaseType type) {
    const auto value = static_cast<int32_t>(type);
    return value >= 0 && value < kEaseTypeCount ? kEaseTypeNames[static_cast<size_t>(value)] : std::string_view{};
}

// The value with this exact name, if any.
constexpr std::optional<EaseType> EaseTypeFromName(std::string_view name) {
    for (int32_t value = 0; value < kEaseTypeCount; ++value) {
        if (kEaseTypeNames[static_cast<size_t>(value)] == name) return static_cast<EaseType>(value);
    }
    return std::nullopt;
}

}  // namespace plotwave::story
