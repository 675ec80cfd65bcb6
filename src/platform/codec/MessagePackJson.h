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

// Renders the value that starts at `offset`; nesting beyond `maxDepth` is a fault, like bad bytes.
MessagePackJsonResult MessagePackToJson(std::span<const uint8_t> bytes, size_t offset = 0, size_t maxDepth = 64);

// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace plotwave::platform
