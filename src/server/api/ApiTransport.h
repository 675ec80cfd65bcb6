#pragma once
// The bottom layer of the server API: posts an encoded request body to the API address with the bearer token,
// obtaining the OAuth token first when there is none, retries failed exchanges after 1 s and then 2 s, and reads
// the "X-Status" answer header. Every exchange goes through the process-wide WebRequestSender.
//
// One call makes at most three attempts; token failures and network failures draw on the same count, and a token
// request that succeeds uses none. A status failure is final. "X-Status" 4 drops the token, so the next attempt of
// any call requests a new one. Exactly one of the two callbacks runs, once, on the main thread, in a later frame.
// The token, the client secret, the password and request bodies are never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "server/api/AppType.h"
#include "server/api/OAuthToken.h"
#include "server/api/RequestStatus.h"
#include "server/api/WebRequestSender.h"

namespace plotwave::server {

class ApiTransport {
public:
    using OnResult = std::function<void(std::vector<std::uint8_t> body, platform::HttpHeaders headers)>;
    // `headers` are the answer's headers for a status failure, none for a network or token failure.
    using OnFailure =
        std::function<void(RequestStatus status, std::string text, std::optional<platform::HttpHeaders> headers)>;

    // `userName` and `password` are the device's "uuid" and "guid"; the addresses, client id and secret come from
    // the build configuration.
    ApiTransport(std::string packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
                 std::string clientSecret, std::string userName, std::string password, AppType appType);
    // Calls in progress finish and report as usual.
    ~ApiTransport();
    ApiTransport(const ApiTransport&) = delete;
    ApiTransport& operator=(const ApiTransport&) = delete;

    // Posts `body` (sets "Content-Type" "application/x-msgpack" and "Accept" "application/json" over the given
    // headers) and reports the answer body and headers, or a failure with its status and text.
    void SendRequest(std::optional<ApiHeaders> headers, std::vector<std::uint8_t> body, OnResult onResult,
                     OnFailure onFailure);

    // True while a token is held (none until the first token request succeeds, none again after "X-Status" 4).
    bool HasToken() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

// Reads an "X-Status" value: a plain decimal integer, nothing else (no sign, spaces or fraction).
std::optional<std::int64_t> ParseStatusHeader(std::string_view text);

}  // namespace plotwave::server
