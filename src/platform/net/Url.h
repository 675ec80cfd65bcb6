#pragma once
// Absolute-address parsing for origin checks (scheme, host and port compared as parsed parts, never as text).

#include <optional>
#include <string>
#include <string_view>

namespace plotwave::platform {

struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // lower case
    int port = 0;        // the scheme's default when the address gives none (0 when unknown)
    std::string path;    // dot segments resolved; "/" at least

    bool SameOrigin(const ParsedUrl& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Parses "scheme://host[:port]/path?query" (any scheme, a host required). Relative or malformed text gives nothing.
std::optional<ParsedUrl> ParseAbsoluteUrl(std::string_view text);

// True when `url` has the origin of `base` and its path lies at or under the base path ("/a" covers "/a" and
// "/a/x", not "/ab").
bool IsUnderBase(const ParsedUrl& url, const ParsedUrl& base);

}  // namespace plotwave::platform
