#pragma once
// The one process-wide sender of the game server's HTTP exchanges (token requests included). Each exchange is a
// frame-stepped routine on the routine host: it waits frame by frame while more exchanges than the in-flight limit
// are running, so with the limit 1 two exchanges run at once and a third waits. The in-flight count drops only
// after the exchange's callback has returned, so a request started from inside a callback still counts it.
// Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"

namespace plotwave::server {

// Orders header names case-insensitively, so setting "content-type" replaces "Content-Type".
struct HeaderNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

// Request headers of one exchange, by name.
using ApiHeaders = std::map<std::string, std::string, HeaderNameLess>;

// How the sender talks to the network. The limits end a stalled exchange as a failure instead of holding its slot.
struct WebRequestOptions {
    std::shared_ptr<platform::IHttpClient> client;  // none: a libcurl client, made when the sender is created
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{60000};  // the whole exchange
    std::size_t maxAnswerBytes = 32u << 20;
};

// Sets `name` on `request`. A value that an HTTP client may not send as it stands (CR, LF and other control
// characters, bytes outside printable ASCII) is sent URL-escaped instead, so outside text cannot add headers.
// An invalid name is skipped and logged.
void SetRequestHeader(platform::HttpRequest& request, const std::string& name, std::string_view value);

// Percent-encoding of everything but the unreserved characters A-Z a-z 0-9 "-" "_" "." "~" (space as "%20").
std::string UrlEscape(std::string_view text);

class WebRequestSender {
public:
    using OnLoaded = std::function<void(std::vector<std::uint8_t> body, platform::HttpHeaders headers)>;
    using OnFail = std::function<void(std::string error)>;

    // The process-wide sender, or null before the first token request creates it.
    static WebRequestSender* Current();
    // Creates the process-wide sender (in-flight limit 1) when there is none, with the configured options.
    static WebRequestSender& EnsureCreated();
    // Options for senders created from now on; forgets the current sender (its exchanges still finish). For the
    // app's start (time-outs from the build configuration) and for tests (a scripted client).
    static void Configure(WebRequestOptions options);

    // Posts `body` with `headers` to `url`. Exactly one callback runs, from a later frame: onLoaded for a 2xx
    // answer, onFail with the client's error text otherwise (no connection, time-out, HTTP error status).
    // `maxAnswerBytes` above 0 lowers the configured cap for this exchange: a longer answer stops being read
    // there and fails with "answer too large".
    void Request(std::string url, std::vector<std::uint8_t> body, const ApiHeaders& headers, OnLoaded onLoaded,
                 OnFail onFail, std::size_t maxAnswerBytes = 0);

    int InFlight() const;
    int InFlightLimit() const;

    struct State;
    explicit WebRequestSender(WebRequestOptions options, int inFlightLimit);

private:
    std::shared_ptr<State> state_;
};

}  // namespace plotwave::server
