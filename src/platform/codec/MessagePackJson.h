#pragma once
// Renders one MessagePack value as JSON text, for logs, failure reports and tests.
// Strings are escaped (invalid UTF-8 becomes U+FFFD), non-string map keys are rendered and quoted,
// NaN and infinities become null, binaries become arrays of byte values, extensions {"ext":t,"data":[..]}.

#include <cstdint>
#include <span>
#include <string>

namespace plotwave::platform {

struct MessagePackJsonResult {
    bool ok = false;
    std::string json;   // the rendering; empty when !ok
    std::string error;  // the reader's fault when !ok
    size_t readSize = 0;
};

// Renders the value that starts at `offset`. Nesting beyond `maxDepth`, or a rendering longer than
// `maxOutput` bytes (a key that is itself a container is quoted and escaped again at every level, so
// text can grow much faster than the input), is a fault like bad bytes.
inline constexpr size_t DefaultMaxJsonOutput = size_t{16} << 20;
MessagePackJsonResult MessagePackToJson(std::span<const uint8_t> bytes, size_t offset = 0, size_t maxDepth = 64,
                                        size_t maxOutput = DefaultMaxJsonOutput);

// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace plotwave::platform
