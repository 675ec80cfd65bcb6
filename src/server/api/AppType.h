#pragma once
// The app type the server knows a client by (0 to 3), sent as its decimal number in the token request and the
// "X-appType" header. The API client derives it from its client kind.

#include <cstdint>

namespace plotwave::server {

enum class AppType : std::int32_t {};

constexpr std::int32_t AppTypeValue(AppType type) { return static_cast<std::int32_t>(type); }

}  // namespace plotwave::server
