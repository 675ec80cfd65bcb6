// The server-supplied texts the transport reads itself: the token answer and the "X-Status" header.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/api/ApiTransport.h"
#include "server/api/OAuthToken.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto answer = plotwave::server::ReadOAuthAnswer(text);
    int set = (answer.token ? 1 : 0) + (answer.serverError ? 1 : 0) + (answer.readError.empty() ? 0 : 1);
    if (set != 1) __builtin_trap();  // exactly one outcome
    if (answer.token && answer.token->access_token.empty()) __builtin_trap();
    if (auto status = plotwave::server::ParseStatusHeader(text)) {
        if (*status < 0) __builtin_trap();
    }
    return 0;
}
