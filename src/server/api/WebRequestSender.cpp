#include "server/api/WebRequestSender.h"

#include <algorithm>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"
#include "platform/net/CurlHttpClient.h"

namespace plotwave::server {

using platform::HttpRequest;
using platform::HttpResponse;
using platform::Log;

struct WebRequestSender::State {
    WebRequestOptions options;
    int inFlightLimit = 1;
    int inFlight = 0;
    // The client is polled at most once per frame, by whichever waiting exchange resumes first.
    const platform::World* polledWorld = nullptr;
    std::uint64_t polledFrame = 0;

    void PollOncePerFrame() {
        platform::World& world = platform::World::Current();
        std::uint64_t frame = world.GetTime().FrameCount();
        if (polledWorld == &world && polledFrame == frame) return;
        polledWorld = &world;
        polledFrame = frame;
        options.client->Poll();
    }
};

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSendableHeaderValue(std::string_view value) {
    for (char ch : value) {
        auto c = static_cast<unsigned char>(ch);
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

std::unique_ptr<WebRequestSender>& Stored() {
    static std::unique_ptr<WebRequestSender> sender;
    return sender;
}

WebRequestOptions& Configured() {
    static WebRequestOptions options;
    return options;
}

// Lowers the in-flight count when the exchange ends, also when its routine is stopped with the world.
struct InFlightSlot {
    std::shared_ptr<WebRequestSender::State> state;
    ~InFlightSlot() { --state->inFlight; }
};

platform::Routine Exchange(std::shared_ptr<WebRequestSender::State> state, HttpRequest request,
                           WebRequestSender::OnLoaded onLoaded, WebRequestSender::OnFail onFail) {
    while (state->inFlight > state->inFlightLimit) co_await platform::NextFrame{};
    ++state->inFlight;
    InFlightSlot slot{state};

    auto answer = std::make_shared<std::optional<HttpResponse>>();
    state->options.client->Send(std::move(request), [answer](HttpResponse response) { *answer = std::move(response); });
    do {
        co_await platform::NextFrame{};
        state->PollOncePerFrame();
    } while (!answer->has_value());

    HttpResponse response = std::move(**answer);
    if (response.Ok()) {
        onLoaded(std::move(response.body), std::move(response.headers));
    } else {
        onFail(response.error.empty() ? std::string("request failed") : response.error);
    }
}

}  // namespace

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = LowerAscii(a[i]);
        char y = LowerAscii(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string UrlEscape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void SetRequestHeader(HttpRequest& request, const std::string& name, std::string_view value) {
    if (!platform::IsValidHeaderName(name)) {
        Log::Error("Api: header name '" + UrlEscape(name) + "' refused, header not sent");
        return;
    }
    if (IsSendableHeaderValue(value) && request.SetHeader(name, value)) return;
    request.SetHeader(name, UrlEscape(value));  // only unreserved characters and "%": always accepted
}

WebRequestSender::WebRequestSender(WebRequestOptions options, int inFlightLimit)
    : state_(std::make_shared<State>()) {
    if (!options.client) options.client = std::make_shared<platform::CurlHttpClient>();
    state_->options = std::move(options);
    state_->inFlightLimit = inFlightLimit;
}

WebRequestSender* WebRequestSender::Current() { return Stored().get(); }

WebRequestSender& WebRequestSender::EnsureCreated() {
    auto& sender = Stored();
    if (!sender) sender = std::make_unique<WebRequestSender>(Configured(), 1);
    return *sender;
}

void WebRequestSender::Configure(WebRequestOptions options) {
    Configured() = std::move(options);
    Stored().reset();
}

void WebRequestSender::Request(std::string url, std::vector<std::uint8_t> body, const ApiHeaders& headers,
                               OnLoaded onLoaded, OnFail onFail, std::size_t maxAnswerBytes) {
    HttpRequest request;
    request.method = platform::HttpMethod::Post;
    request.url = std::move(url);
    request.body = std::move(body);
    request.connectTimeout = state_->options.connectTimeout;
    request.timeout = state_->options.timeout;
    request.maxAnswerBytes = maxAnswerBytes > 0 ? std::min(maxAnswerBytes, state_->options.maxAnswerBytes)
                                                : state_->options.maxAnswerBytes;
    request.maxRedirects = 0;  // a redirect would carry the bearer token and the body elsewhere
    for (const auto& [name, value] : headers) SetRequestHeader(request, name, value);
    platform::RoutineHost::Run(Exchange(state_, std::move(request), std::move(onLoaded), std::move(onFail)));
}

int WebRequestSender::InFlight() const { return state_->inFlight; }
int WebRequestSender::InFlightLimit() const { return state_->inFlightLimit; }

}  // namespace plotwave::server
