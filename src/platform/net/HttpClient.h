#pragma once
// HTTP exchanges for the main thread: a request record, an answer record, and the client interface that the frame
// loop polls once per frame. The libcurl client (CurlHttpClient) and the scripted fake (FakeHttpClient) share it.
//
// Contract of every client:
//   - Send never blocks and never runs the callback inside the call; the callback runs from Poll, exactly once.
//   - An answer outside 200..299, a refused request, a transport error, a time-out, a stalled transfer and an
//     over-long answer (body or headers) are all failures: `error` holds a short text ("HTTP 404", "timed out",
//     "stalled", "answer too large", ...).
//   - Destroying a client completes every pending request with the error "cancelled"; such callbacks must not use
//     the client any more.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plotwave::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

// Case-insensitive (ASCII) comparison of header names.
bool HeaderNameEquals(std::string_view a, std::string_view b);

// The first header named `name` (case-insensitive), or nullptr.
const std::string* FindHeader(const HttpHeaders& headers, std::string_view name);

// A header name is a non-empty HTTP token; a value holds no CR, LF or NUL. Anything else could split the request.
bool IsValidHeaderName(std::string_view name);
bool IsValidHeaderValue(std::string_view value);

// application/x-www-form-urlencoded text of one value: unreserved characters kept, space as "+", the rest %XX.
std::string FormEscape(std::string_view text);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::vector<std::uint8_t> body;  // POST only: sent as it stands

    std::chrono::milliseconds connectTimeout{10000};
    // The whole exchange, connect and followed redirects included, counted from its first request; 0: no limit.
    std::chrono::milliseconds timeout{60000};
    // Fewer than `lowSpeedBytesPerSecond` on average over `lowSpeedTime` ends the exchange as "stalled";
    // 0 bytes: no such rule. A slow download that keeps moving is not cut off.
    std::size_t lowSpeedBytesPerSecond = 0;
    std::chrono::seconds lowSpeedTime{0};
    std::size_t maxAnswerBytes = 256u << 20;  // a longer body fails with "answer too large"
    // A body growing beyond `memoryBodyBytes` waits in an owner-only temporary file in `spillFolder` while it
    // arrives, and is read back just before its callback runs, so transfers in flight hold little memory.
    // Empty folder: kept in memory.
    std::filesystem::path spillFolder;
    std::size_t memoryBodyBytes = 1u << 20;
    // Redirects are not followed unless this is above 0; a redirect to another scheme, host or port never carries
    // the Authorization, Proxy-Authorization or Cookie headers.
    int maxRedirects = 0;

    static HttpRequest Get(std::string url);
    // A GET for a story resource of any size: no overall time limit but the low-speed rule (below 1 KiB/s for
    // 30 s), and a body above 1 MiB spilled into `spillFolder` while it arrives.
    static HttpRequest Download(std::string url, std::filesystem::path spillFolder);
    static HttpRequest Post(std::string url, std::vector<std::uint8_t> body, std::string contentType);
    // A URL-encoded form post; fields keep their order.
    static HttpRequest Form(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);

    // Sets (replaces, case-insensitively) a header. Returns false, and changes nothing, for an invalid name or value.
    bool SetHeader(std::string_view name, std::string_view value);
};

struct HttpResponse {
    int status = 0;  // 0 when no answer arrived
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
    std::string error;  // empty on success

    bool Ok() const { return error.empty(); }
    const std::string* Header(std::string_view name) const { return FindHeader(headers, name); }
};

// Fills `error` for an answer whose status is not 2xx (when no other error is set).
void MarkHttpStatusFailure(HttpResponse& response);

using HttpCallback = std::function<void(HttpResponse)>;

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Queues the request; `onDone` runs exactly once, from a later Poll.
    virtual void Send(HttpRequest request, HttpCallback onDone) = 0;
    // Advances every transfer without blocking and runs the callbacks of those that ended. Call once per frame.
    virtual void Poll() = 0;
    // Requests sent and not yet completed (queued and running).
    virtual std::size_t Pending() const = 0;
};

}  // namespace plotwave::platform
