#include "server/api/ApiTransport.h"

#include <charconv>

#include "platform/core/Log.h"
#include "platform/core/RoutineHost.h"

namespace plotwave::server {

using platform::HttpHeaders;
using platform::Log;

struct ApiTransport::Core {
    std::string packageName;
    std::string apiUrl;
    std::string tokenUrl;
    std::string clientId;
    std::string clientSecret;
    std::string userName;
    std::string password;
    AppType appType{};
    std::optional<OAuthToken> token;
};

namespace {

using Core = ApiTransport::Core;

// The retry state of one SendRequest, shared by all of its attempts (token attempts included).
struct Call {
    std::shared_ptr<Core> core;
    ApiHeaders headers;
    std::vector<std::uint8_t> body;
    ApiTransport::OnResult onResult;
    ApiTransport::OnFailure onFailure;
    int retryCount = 2;
    int wait = 0;
    bool finished = false;

    void Succeed(std::vector<std::uint8_t> answer, HttpHeaders answerHeaders) {
        if (finished) return;
        finished = true;
        auto callback = std::move(onResult);
        onFailure = nullptr;
        if (callback) callback(std::move(answer), std::move(answerHeaders));
    }
    void Fail(RequestStatus status, std::string text, std::optional<HttpHeaders> answerHeaders) {
        if (finished) return;
        finished = true;
        auto callback = std::move(onFailure);
        onResult = nullptr;
        if (callback) callback(status, std::move(text), std::move(answerHeaders));
    }
};

void Attempt(std::shared_ptr<Call> call);

platform::Routine WaitThenAttempt(std::shared_ptr<Call> call, int seconds) {
    co_await platform::WaitSeconds{static_cast<double>(seconds)};
    Attempt(std::move(call));
}

void WaitAndRetry(std::shared_ptr<Call> call) {
    call->wait += 1;
    if (!WebRequestSender::Current()) {
        Attempt(std::move(call));
        return;
    }
    int seconds = call->wait;
    platform::RoutineHost::Run(WaitThenAttempt(std::move(call), seconds));
}

// Takes one retry: waits and tries again while retries are left, else reports the failure.
void RetryOrFail(const std::shared_ptr<Call>& call, RequestStatus status, std::string text) {
    int before = call->retryCount--;
    if (before < 1) {
        call->Fail(status, std::move(text), std::nullopt);
    } else {
        WaitAndRetry(call);
    }
}

std::string FormBody(const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        if (!text.empty()) text += '&';
        text += platform::FormEscape(name);
        text += '=';
        text += platform::FormEscape(value);
    }
    return text;
}

void RequestOauth(const std::shared_ptr<Core>& core, std::function<void()> onFinished) {
    if (core->token) {
        onFinished();
        return;
    }
    WebRequestSender& sender = WebRequestSender::EnsureCreated();
    std::string appType = std::to_string(AppTypeValue(core->appType));
    std::string form = FormBody({
        {"grant_type", "password"},
        {"client_id", core->clientId},
        {"client_secret", core->clientSecret},
        {"username", core->userName},
        {"password", core->password},
        {"package_name", core->packageName},
        {"app_type_id", appType},
        {"scope", "*"},
    });
    ApiHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    auto finished = std::make_shared<std::function<void()>>(std::move(onFinished));
    sender.Request(
        core->tokenUrl, std::vector<std::uint8_t>(form.begin(), form.end()), headers,
        [core, finished](std::vector<std::uint8_t> body, HttpHeaders) {
            OAuthAnswer answer =
                ReadOAuthAnswer(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (answer.token) {
                core->token = std::move(answer.token);
            } else if (answer.serverError) {
                Log::Error("Oauth error: " + *answer.serverError);
                core->token.reset();
            } else {
                Log::Error("Oauth: " + answer.readError);
                core->token.reset();
            }
            (*finished)();
        },
        [core, finished](std::string error) {
            core->token.reset();
            Log::Warning("Oauth: token request failed: " + error);
            (*finished)();
        },
        kMaxOAuthAnswerBytes);  // read no further than a token answer can be long
}

void CheckStatus(const std::shared_ptr<Call>& call, std::vector<std::uint8_t> body, HttpHeaders headers) {
    const std::string* header = platform::FindHeader(headers, "X-Status");
    if (!header || header->empty()) {
        call->Succeed(std::move(body), std::move(headers));
        return;
    }
    auto value = ParseStatusHeader(*header);
    auto status = value ? ToRequestStatus(*value) : std::nullopt;
    if (!status) {
        std::string text = "Incorrect X_RESPONSE_STATUS: " + *header;
        call->Fail(RequestStatus::InvalidResponse, std::move(text), std::move(headers));
        return;
    }
    if (*status == RequestStatus::Ok) {
        call->Succeed(std::move(body), std::move(headers));
        return;
    }
    if (*status == RequestStatus::Unauthorized) call->core->token.reset();
    call->Fail(*status, "X_RESPONSE_STATUS: " + std::string(RequestStatusName(*status)), std::move(headers));
}

void Attempt(std::shared_ptr<Call> call) {
    if (call->finished) return;
    const std::shared_ptr<Core>& core = call->core;
    if (!core->token) {
        RequestOauth(core, [call] {
            if (call->core->token) {
                Attempt(call);  // a token that arrives uses up no retry
            } else {
                RetryOrFail(call, RequestStatus::Unauthorized, "Oauth failed");
            }
        });
        return;
    }
    call->headers["Authorization"] = "Bearer " + core->token->access_token;
    WebRequestSender::EnsureCreated().Request(
        core->apiUrl, call->body, call->headers,
        [call](std::vector<std::uint8_t> body, HttpHeaders headers) { CheckStatus(call, std::move(body), std::move(headers)); },
        [call](std::string error) { RetryOrFail(call, RequestStatus::NetworkError, std::move(error)); });
}

}  // namespace

std::optional<std::int64_t> ParseStatusHeader(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ApiTransport::ApiTransport(std::string packageName, std::string apiUrl, std::string tokenUrl, std::string clientId,
                           std::string clientSecret, std::string userName, std::string password, AppType appType)
    : core_(std::make_shared<Core>()) {
    core_->packageName = std::move(packageName);
    core_->apiUrl = std::move(apiUrl);
    core_->tokenUrl = std::move(tokenUrl);
    core_->clientId = std::move(clientId);
    core_->clientSecret = std::move(clientSecret);
    core_->userName = std::move(userName);
    core_->password = std::move(password);
    core_->appType = appType;
}

ApiTransport::~ApiTransport() = default;

void ApiTransport::SendRequest(std::optional<ApiHeaders> headers, std::vector<std::uint8_t> body, OnResult onResult,
                               OnFailure onFailure) {
    auto call = std::make_shared<Call>();
    call->core = core_;
    call->headers = headers ? std::move(*headers) : ApiHeaders{};
    call->headers["Content-Type"] = "application/x-msgpack";
    call->headers["Accept"] = "application/json";
    call->body = std::move(body);
    call->onResult = std::move(onResult);
    call->onFailure = std::move(onFailure);
    Attempt(std::move(call));
}

bool ApiTransport::HasToken() const { return core_->token.has_value(); }

}  // namespace plotwave::server
