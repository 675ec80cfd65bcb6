#pragma once
// The OAuth token of the game server and the reader of the token endpoint's JSON answer.
// Only `access_token` is used; the other members are kept as received.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plotwave::server {

struct OAuthToken {
    std::int32_t is_init = 0;
    std::optional<std::string> token_type;
    std::int32_t expires_in = 0;
    std::string access_token;
    std::optional<std::string> refresh_token;
};

// What the token endpoint answered: a token, the server's "error" value, or why the answer could not be read.
// Exactly one of the three is set.
struct OAuthAnswer {
    std::optional<OAuthToken> token;
    std::optional<std::string> serverError;  // the text of the answer's "error" value
    std::string readError;                   // never quotes the answer: it may hold a token
};

// Longest token answer read; anything longer is unreadable.
inline constexpr std::size_t kMaxOAuthAnswerBytes = 64 * 1024;

// Reads a token answer: a UTF-8 JSON object. "error" present → serverError. Otherwise "expires_in" (required) and
// "is_init" (0 when absent) are integers given as numbers or decimal text, "token_type" is kept when it is text, and
// "access_token" must be non-empty text: a token without one could only send "Bearer " and fail every call.
OAuthAnswer ReadOAuthAnswer(std::string_view body);

}  // namespace plotwave::server
