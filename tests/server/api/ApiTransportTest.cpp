// The transport against the scripted fake client and against a loopback server: status routing, retries that share
// one count with token attempts, the in-flight rule, token loss, refused header values and stalled exchanges.

#include "server/api/ApiTransport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "server/api/TransportHarness.h"

namespace plotwave::server {
namespace {

using platform::FindHeader;
using platform::HttpHeaders;
using platform::LogCapture;
using platform::LogLevel;
using namespace testing;

// These four values pass through the transport in the cases below, and the failure table searches
// the log for each of them. They are distinctive strings, so a match in a log line means the value
// itself was written there and not some ordinary word.
constexpr const char* kSecret = "s3cret-client";
constexpr const char* kPassword = "pa55-guid-0123";
constexpr const char* kAccessToken = "tok-access-1";
constexpr const char* kRequestBody = "encoded-request-body";

// The lifetime is a quoted number, so the cases built on this answer also need the transport to
// accept text for expires_in. The refresh token is spelled out again in the log scan of the
// failure table, so the two places must change together.
std::string TokenJson(const std::string& access = kAccessToken) {
    return R"({"access_token":")" + access +
           R"(","token_type":"bearer","expires_in":"3600","refresh_token":"refresh-9","is_init":1})";
}

// What one SendRequest reported.
struct Outcome {
    // Both callbacks add to this one counter, so a value of 1 proves that exactly one of them ran,
    // and ran once.
    int calls = 0;
    bool success = false;
    std::string body;
    // Filled in by the failure callback; after a success it still holds its value-initialised
    // state and says nothing.
    RequestStatus status{};
    std::string text;
    // Empty when the failure callback passed no headers, which is a different result from passing
    // a list that lacks "X-Status".
    std::optional<HttpHeaders> headers;
};

// Joins a transport to one back-end and turns its two callbacks into an Outcome that a test can
// poll. Just the URLs are taken from the back-end here, so its answers may be scripted before or
// after a Client is built.
struct Client {
    // The text "2" becomes client_id in the token form and the cast 2 becomes app_type_id, so the
    // equal digits there come from two separate arguments.
    explicit Client(Backend& server, std::string packageName = "com.example.drama")
        : transport(std::move(packageName), server.Url("/api"), server.Url("/token"), "2", kSecret, "device-uuid",
                    kPassword, static_cast<AppType>(2)) {}

    // The returned Outcome is normally still empty, and callers run frames until its call count
    // rises. Both callbacks share ownership of it, so a late answer writes to live memory even if
    // the caller has let go. onDone runs inside the transport's own callback, which lets a test
    // send again while the first call is still finishing.
    std::shared_ptr<Outcome> Send(std::optional<ApiHeaders> headers = std::nullopt,
                                  std::function<void()> onDone = nullptr) {
        auto outcome = std::make_shared<Outcome>();
        std::string body = kRequestBody;
        transport.SendRequest(
            std::move(headers), std::vector<std::uint8_t>(body.begin(), body.end()),
            [outcome, onDone](std::vector<std::uint8_t> answer, HttpHeaders) {
                ++outcome->calls;
                outcome->success = true;
                outcome->body.assign(answer.begin(), answer.end());
                // Runs last, so onDone sees a completely filled Outcome.
                if (onDone) onDone();
            },
            [outcome, onDone](RequestStatus status, std::string text, std::optional<HttpHeaders> failureHeaders) {
                ++outcome->calls;
                outcome->status = status;
                outcome->text = std::move(text);
                outcome->headers = std::move(failureHeaders);
                if (onDone) onDone();
            });
        return outcome;
    }

    ApiTransport transport;
};

// ---- The failure table, on both back-ends ------------------------------------------------------------------------

struct Row {
    const char* name;
    // Answers are used in order and the last one repeats, which is why a single 503 can serve
    // three posts.
    std::vector<ScriptedAnswer> token;
    std::vector<ScriptedAnswer> api;
    bool success;
    RequestStatus status;
    std::string text;
    std::string statusHeader;  // the "X-Status" the failure's headers carry; empty: the failure has no headers
    // Failed attempts count too, so 3 here with 0 API posts means that no token was ever obtained.
    size_t tokenPosts;
    size_t apiPosts;
    bool tokenKept;
    LogLevel logLevel = LogLevel::Info;
    std::string logLine = {};  // expected once per token post when set
};

// A failed exchange is retried until the call has failed three times, while an answer with an
// "X-Status" ends the call at once, even when the value is not a defined one. In the last row the
// first token post fails (1), the second gives a token but its API post fails (2), and the kept
// token serves another API post that fails (3). That makes two posts to each endpoint.
std::vector<Row> Rows() {
    const auto ok = Body(TokenJson());
    const auto down = HttpFailure(503);
    // Whatever goes wrong with the token ends as Unauthorized with the text "Oauth failed", and
    // the log line tells the causes apart. Of the "X-Status" values listed, 4 alone drops the
    // token. Values that are signed, not numeric or too large keep their raw text in the message.
    // The oversized token answer is one byte longer than kMaxOAuthAnswerBytes, so it tests the
    // limit right at its edge.
    return {
        {"no X-Status is success", {ok}, {Body("plain")}, true, {}, "", "", 1, 1, true},
        {"empty X-Status is success", {ok}, {WithStatusHeader("")}, true, {}, "", "", 1, 1, true},
        {"X-Status 1 is success", {ok}, {WithStatusHeader("1")}, true, {}, "", "", 1, 1, true},
        {"X-Status 2", {ok}, {WithStatusHeader("2")}, false, RequestStatus::ServerError,
         "X_RESPONSE_STATUS: ServerError", "2", 1, 1, true},
        {"X-Status 3", {ok}, {WithStatusHeader("3")}, false, RequestStatus::ForceUpdate,
         "X_RESPONSE_STATUS: ForceUpdate", "3", 1, 1, true},
        {"X-Status 100", {ok}, {WithStatusHeader("100")}, false, RequestStatus::Maintenance,
         "X_RESPONSE_STATUS: Maintenance", "100", 1, 1, true},
        {"X-Status 126", {ok}, {WithStatusHeader("126")}, false, RequestStatus::NetworkError,
         "X_RESPONSE_STATUS: NetworkError", "126", 1, 1, true},
        {"X-Status 4 drops the token", {ok}, {WithStatusHeader("4")}, false, RequestStatus::Unauthorized,
         "X_RESPONSE_STATUS: Unauthorized", "4", 1, 1, false},
        {"undefined X-Status", {ok}, {WithStatusHeader("5")}, false, RequestStatus::InvalidResponse,
         "Incorrect X_RESPONSE_STATUS: 5", "5", 1, 1, true},
        {"non-numeric X-Status", {ok}, {WithStatusHeader("abc")}, false, RequestStatus::InvalidResponse,
         "Incorrect X_RESPONSE_STATUS: abc", "abc", 1, 1, true},
        {"signed X-Status", {ok}, {WithStatusHeader("+1")}, false, RequestStatus::InvalidResponse,
         "Incorrect X_RESPONSE_STATUS: +1", "+1", 1, 1, true},
        {"overflowing X-Status", {ok}, {WithStatusHeader("99999999999999999999")}, false,
         RequestStatus::InvalidResponse, "Incorrect X_RESPONSE_STATUS: 99999999999999999999", "99999999999999999999",
         1, 1, true},
        {"exchange fails on every attempt", {ok}, {down}, false, RequestStatus::NetworkError, "HTTP 503", "", 1, 3,
         true},
        {"exchange fails twice, then succeeds", {ok}, {down, down, Body("third")}, true, {}, "", "", 1, 3, true},
        {"redirect is not followed", {ok}, {ScriptedAnswer{302, {{"Location", "/elsewhere"}}, ""}}, false,
         RequestStatus::NetworkError, "HTTP 302", "", 1, 3, true},
        {"token endpoint answers error", {Body(R"({"error":"invalid_client"})")}, {Body("never")}, false,
         RequestStatus::Unauthorized, "Oauth failed", "", 3, 0, false, LogLevel::Error,
         "Oauth error: invalid_client"},
        {"token answer is not JSON", {Body("{not json")}, {Body("never")}, false, RequestStatus::Unauthorized,
         "Oauth failed", "", 3, 0, false, LogLevel::Error, "Oauth: token answer is not JSON"},
        {"token answer without expires_in", {Body(R"({"access_token":"x"})")}, {Body("never")}, false,
         RequestStatus::Unauthorized, "Oauth failed", "", 3, 0, false, LogLevel::Error,
         "Oauth: token answer has no expires_in"},
        {"token answer without access_token", {Body(R"({"expires_in":"60"})")}, {Body("never")}, false,
         RequestStatus::Unauthorized, "Oauth failed", "", 3, 0, false, LogLevel::Error,
         "Oauth: token answer has no access_token"},
        {"token request exchange fails", {down}, {Body("never")}, false, RequestStatus::Unauthorized, "Oauth failed",
         "", 3, 0, false, LogLevel::Warning, "Oauth: token request failed: HTTP 503"},
        {"token answer beyond its cap stops being read", {Body(std::string(kMaxOAuthAnswerBytes + 1, ' '))},
         {Body("never")}, false, RequestStatus::Unauthorized, "Oauth failed", "", 3, 0, false, LogLevel::Warning,
         "Oauth: token request failed: answer too large"},
        {"token fails once, then works", {Body(R"({"error":"busy"})"), ok}, {Body("fine")}, true, {}, "", "", 2, 1,
         true},
        {"token failure and network failures share one count", {down, ok}, {down}, false,
         RequestStatus::NetworkError, "HTTP 503", "", 2, 2, true},
    };
}

// Has no members, because each row of the table builds its own world.
class TransportTable : public ::testing::TestWithParam<BackendKind> {};

TEST_P(TransportTable, EveryOutcomeOfTheFailureTable) {
    // A fresh log, world and client per row keep scripts, post counts and tokens from carrying
    // over. A failing ASSERT leaves the whole test, so the rows after it do not run.
    for (const Row& row : Rows()) {
        SCOPED_TRACE(std::string(BackendName(GetParam())) + ": " + row.name);
        // Created before the world and the client, so the scan for secrets also covers lines
        // logged while those are set up.
        LogCapture log;
        TransportWorld world(GetParam());
        world.Server().Script("/token", row.token);
        world.Server().Script("/api", row.api);
        Client client(world.Server());
        auto outcome = client.Send();
        // Waiting stops at the first callback of either kind, so a wrong outcome shows up in the
        // checks below and not as a wait that never ends.
        ASSERT_TRUE(world.RunUntil([&] { return outcome->calls > 0; }));
        // The longest wait between attempts is two seconds, so a stray retry would fall within
        // these frames.
        world.Frames(40);  // 4 s: no late second callback, no late retry

        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->success, row.success);
        if (row.success) {
            // The last scripted answer is the one that ended the call: for two 503 answers
            // followed by "third", the body must be "third".
            EXPECT_EQ(outcome->body, row.api.back().body);
        } else {
            EXPECT_EQ(outcome->status, row.status);
            EXPECT_EQ(outcome->text, row.text);
            // An "X-Status" failure hands over the headers of the answer, even for an undefined
            // value such as 5. Failed exchanges and failed tokens hand over none.
            if (row.statusHeader.empty()) {
                EXPECT_FALSE(outcome->headers.has_value());
            } else {
                ASSERT_TRUE(outcome->headers.has_value());
                const std::string* header = FindHeader(*outcome->headers, "X-Status");
                ASSERT_NE(header, nullptr);
                EXPECT_EQ(*header, row.statusHeader);
            }
        }
        EXPECT_EQ(world.Server().Count("/token"), row.tokenPosts);
        EXPECT_EQ(world.Server().Count("/api"), row.apiPosts);
        // Matters for the redirect row: a 302 counts as a failed exchange, so it is retried at the
        // same URL and its Location gets no request.
        EXPECT_EQ(world.Server().Count("/elsewhere"), 0u);
        EXPECT_EQ(client.transport.HasToken(), row.tokenKept);
        if (!row.logLine.empty()) {
            // A failed token attempt logs one line, so three posts give three lines. A row whose
            // later token attempt works leaves logLine empty, as the two counts would then differ.
            EXPECT_EQ(log.Count(row.logLevel, row.logLine), row.tokenPosts);
        }
        // Runs for successful rows as well, since the secrets pass through the transport on that
        // path too.
        for (const auto& entry : log.Entries()) {
            for (const char* secret : {kSecret, kPassword, kAccessToken, kRequestBody, "refresh-9"}) {
                EXPECT_EQ(entry.text.find(secret), std::string::npos) << "logged: " << entry.text;
            }
        }
    }
}

// The generator puts the back-end's name into the test name, so one back-end can be picked with a
// filter. GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, TransportTable, ::testing::Values(BackendKind::Fake, BackendKind::Loopback),
                         [](const auto& instance) { return std::string(BackendName(instance.param)); });

// ---- What goes over the wire ----------------------------------------------------------------------------------------

TEST(ApiTransport, TokenFormThenBearerPostWithTheFixedHeaders) {
    for (BackendKind kind : {BackendKind::Fake, BackendKind::Loopback}) {
        SCOPED_TRACE(BackendName(kind));
        TransportWorld world(kind);
        world.Server().Script("/token", {Body(TokenJson())});
        world.Server().Script("/api", {Body("answer")});
        Client client(world.Server(), "com.example.drama");
        // HTTP header names ignore case, so this lower-case entry collides with the fixed
        // Content-Type that is checked below.
        auto outcome = client.Send(ApiHeaders{{"content-type", "text/plain"}, {"X-appVersion", "1.2.3"}});
        ASSERT_TRUE(world.RunUntil([&] { return outcome->calls > 0; }));
        ASSERT_TRUE(outcome->success);

        auto token = world.Server().ReceivedAt("/token");
        ASSERT_EQ(token.size(), 1u);
        // Comparing the whole string pins the order of the fields as well as their values. %2A is
        // the percent-encoded asterisk of the scope, while the hyphens in the other values stay as
        // they are.
        EXPECT_EQ(token[0].body,
                  "grant_type=password&client_id=2&client_secret=s3cret-client&username=device-uuid"
                  "&password=pa55-guid-0123&package_name=com.example.drama&app_type_id=2&scope=%2A");
        ASSERT_NE(FindHeader(token[0].headers, "Content-Type"), nullptr);
        EXPECT_EQ(*FindHeader(token[0].headers, "Content-Type"), "application/x-www-form-urlencoded");
        // The credentials travel in the form, and at this point there is no token to put into a
        // bearer header.
        EXPECT_EQ(FindHeader(token[0].headers, "Authorization"), nullptr);

        auto api = world.Server().ReceivedAt("/api");
        ASSERT_EQ(api.size(), 1u);
        EXPECT_EQ(api[0].body, kRequestBody);
        EXPECT_EQ(*FindHeader(api[0].headers, "Authorization"), std::string("Bearer ") + kAccessToken);
        EXPECT_EQ(*FindHeader(api[0].headers, "Content-Type"), "application/x-msgpack");  // replaces the caller's
        EXPECT_EQ(*FindHeader(api[0].headers, "Accept"), "application/json");
        EXPECT_EQ(*FindHeader(api[0].headers, "X-appVersion"), "1.2.3");
    }
}

TEST(ApiTransport, RefusedHeaderValuesAreSentUrlEscaped) {
    for (BackendKind kind : {BackendKind::Fake, BackendKind::Loopback}) {
        SCOPED_TRACE(BackendName(kind));
        TransportWorld world(kind);
        world.Server().Script("/token", {Body(TokenJson())});
        world.Server().Script("/api", {Body("answer")});
        Client client(world.Server());
        // The line break in the first value would end its header line and begin another header,
        // and the second value holds bytes outside ASCII; these two must be escaped. The tab with
        // spaces and the empty value are sent unchanged.
        auto outcome = client.Send(ApiHeaders{{"X-referrer", "utm=a\r\nX-Injected: 1"},
                                              {"X-deviceName", "Pixel 7 \xC3\xB1"},
                                              {"X-countryCode", "tab\tand spaces"},
                                              {"X-report", ""}});
        ASSERT_TRUE(world.RunUntil([&] { return outcome->calls > 0; }));
        EXPECT_TRUE(outcome->success) << outcome->text;

        auto api = world.Server().ReceivedAt("/api");
        ASSERT_EQ(api.size(), 1u);
        const HttpHeaders& headers = api[0].headers;
        EXPECT_EQ(FindHeader(headers, "X-Injected"), nullptr);  // no header was smuggled in
        ASSERT_NE(FindHeader(headers, "X-referrer"), nullptr);
        if (kind == BackendKind::Fake) {
            // One refused byte causes the whole value to be escaped: besides CR and LF, the equals
            // sign, colon and space turn into %3D, %3A and %20. Spaces in a value without refused
            // bytes stay as they are, as "X-countryCode" shows.
            EXPECT_EQ(*FindHeader(headers, "X-referrer"), "utm%3Da%0D%0AX-Injected%3A%201");
            EXPECT_EQ(*FindHeader(headers, "X-deviceName"), "Pixel%207%20%C3%B1");
            ASSERT_NE(FindHeader(headers, "X-report"), nullptr);  // an empty value is still sent
            EXPECT_EQ(*FindHeader(headers, "X-report"), "");
        } else {
            // The loopback server decodes %XX in header values: what arrived is the escaped text.
            EXPECT_EQ(*FindHeader(headers, "X-referrer"), "utm=a\r\nX-Injected: 1");
            EXPECT_EQ(*FindHeader(headers, "X-deviceName"), "Pixel 7 \xC3\xB1");
        }
        EXPECT_EQ(*FindHeader(headers, "X-countryCode"), "tab\tand spaces");  // sendable as it stands
    }
}

TEST(ApiTransport, StalledServerEndsInNetworkError) {
    TransportWorld world(BackendKind::Loopback, std::chrono::milliseconds(400));
    world.Server().Script("/token", {Body(TokenJson())});
    // This endpoint accepts the post but gives no answer, so each attempt can end only by timing
    // out.
    world.Loopback().Stall("/api");
    Client client(world.Server());
    auto started = std::chrono::steady_clock::now();
    auto outcome = client.Send();
    ASSERT_TRUE(world.RunUntil([&] { return outcome->calls > 0; }));
    EXPECT_EQ(outcome->status, RequestStatus::NetworkError);
    EXPECT_EQ(outcome->text, "timed out");
    EXPECT_FALSE(outcome->headers.has_value());
    EXPECT_EQ(world.Server().Count("/api"), 3u);
    // Three attempts of 400 ms come to 1.2 s, which leaves most of the ten seconds for waits
    // between attempts and for a slow machine. The steady clock keeps the measurement free of
    // changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// ---- Retries and their waits ------------------------------------------------------------------------------------

TEST(ApiTransport, TokenAttemptsWaitOneThenTwoSeconds) {
    TransportWorld world(BackendKind::Fake);
    // The one scripted error answers all three attempts, so the gaps between the recorded posts
    // are the transport's own waits.
    world.Server().Script("/token", {Body(R"({"error":"invalid_grant"})")});
    Client client(world.Server());
    auto outcome = client.Send();
    ASSERT_TRUE(world.RunUntil([&] { return outcome->calls > 0; }));
    EXPECT_EQ(outcome->text, "Oauth failed");
    auto posts = world.Server().ReceivedAt("/token");
    ASSERT_EQ(posts.size(), 3u);
    // A frame lasts 0.1 s, so the tolerance allows a post to be off by about two frames.
    EXPECT_NEAR(posts[1].at - posts[0].at, 1.0, 0.21);
    EXPECT_NEAR(posts[2].at - posts[1].at, 2.0, 0.21);
}

TEST(ApiTransport, NetworkFailureThenTokenFailuresShareOneCount) {
    // Call A's post fails; meanwhile call B's answer "X-Status" 4 drops the token, so A's later attempts must
    // request tokens, which fail: the third failure of A ends it.
    TransportWorld world(BackendKind::Fake);
    auto& fake = world.Fake().Client();
    Client client(world.Server());
    // "/api" has no script here, so posts to it stay open until Answer is called, which lets the
    // test fix the order of events. The second token answer repeats for all later token requests.
    world.Server().Script("/token", {Body(TokenJson()), Body(R"({"error":"locked"})")});
    auto warmUp = client.Send();  // holds the first token
    auto apiUrl = world.Server().Url("/api");
    ASSERT_TRUE(world.RunUntil([&] { return fake.RequestCount(apiUrl) == 1; }));
    ASSERT_TRUE(fake.Answer(apiUrl, ToResponse(Body("ok"))));
    ASSERT_TRUE(world.RunUntil([&] { return warmUp->calls == 1; }));

    // With a token already held, both calls post inside Send, so two exchanges are open before
    // another frame has run.
    auto a = client.Send();
    auto b = client.Send();
    ASSERT_EQ(fake.Held(), 2u);
    // Answer completes the oldest open post for the URL, so the order of the two Send calls
    // decides which of them gets which answer.
    ASSERT_TRUE(fake.Answer(apiUrl, ToResponse(HttpFailure(500))));          // A: network failure
    ASSERT_TRUE(fake.Answer(apiUrl, ToResponse(WithStatusHeader("4"))));     // B: token dropped
    ASSERT_TRUE(world.RunUntil([&] { return a->calls > 0; }));
    EXPECT_EQ(b->status, RequestStatus::Unauthorized);
    // A call reports the kind of its last failure: one network failure and two failed token
    // attempts make three, and the earlier 500 does not show in the result.
    EXPECT_EQ(a->status, RequestStatus::Unauthorized);
    EXPECT_EQ(a->text, "Oauth failed");
    EXPECT_EQ(world.Server().Count("/token"), 3u);  // the first token, then A's two failed token attempts
    EXPECT_EQ(world.Server().Count("/api"), 3u);    // warm-up, A once, B once
}

TEST(ApiTransport, StatusFourMakesTheNextCallRequestANewToken) {
    TransportWorld world(BackendKind::Fake);
    world.Server().Script("/token", {Body(TokenJson("first")), Body(TokenJson("second"))});
    world.Server().Script("/api", {WithStatusHeader("4"), Body("fine")});
    Client client(world.Server());
    auto first = client.Send();
    ASSERT_TRUE(world.RunUntil([&] { return first->calls > 0; }));
    EXPECT_EQ(first->text, "X_RESPONSE_STATUS: Unauthorized");
    EXPECT_FALSE(client.transport.HasToken());

    auto second = client.Send();
    ASSERT_TRUE(world.RunUntil([&] { return second->calls > 0; }));
    EXPECT_TRUE(second->success);
    // Entries 0 and 1 are the token and API posts of the first call, so 2 and 3 belong to the
    // second.
    auto& requests = world.Fake().Client().Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].url, world.Server().Url("/token"));  // the token comes before the API post
    EXPECT_EQ(requests[3].url, world.Server().Url("/api"));
    EXPECT_EQ(*FindHeader(requests[3].headers, "Authorization"), "Bearer second");
}

// ---- The in-flight rule -------------------------------------------------------------------------------------------

struct HeldApi {
    // Completes one call so that a token is held and later calls post straight away, without a
    // token request in between. "/api" is left unscripted, so those posts stay open until a test
    // answers them. EXPECT is used because a constructor cannot contain the return that a failing
    // ASSERT makes.
    HeldApi() : world(BackendKind::Fake), client(world.Server()) {
        world.Server().Script("/token", {Body(TokenJson())});
        auto warmUp = client.Send();
        EXPECT_TRUE(world.RunUntil([&] { return ApiPosts() == 1; }));
        Fake().Answer(ApiUrl(), ToResponse(Body("warm")));
        EXPECT_TRUE(world.RunUntil([&] { return warmUp->calls == 1; }));
    }
    platform::FakeHttpClient& Fake() { return world.Fake().Client(); }
    std::string ApiUrl() { return world.Server().Url("/api"); }
    // Counts posts ever started, including answered ones, so tests compare it with a count taken
    // beforehand.
    size_t ApiPosts() { return Fake().RequestCount(ApiUrl()); }

    // Must be declared before client, which takes its URLs from the world and is destroyed ahead
    // of it.
    TransportWorld world;
    Client client;
};

TEST(ApiTransport, ThreeCallsInOneFrameStartTwo) {
    HeldApi held;
    size_t before = held.ApiPosts();
    auto a = held.client.Send();
    auto b = held.client.Send();
    auto c = held.client.Send();
    EXPECT_EQ(held.ApiPosts(), before + 2);  // two start at once
    held.world.Frames(5);
    EXPECT_EQ(held.ApiPosts(), before + 2);  // the third waits while both run
    EXPECT_EQ(WebRequestSender::Current()->InFlight(), 2);

    // The oldest open post belongs to a, so this answer frees the place that c is waiting for.
    ASSERT_TRUE(held.Fake().Answer(held.ApiUrl(), ToResponse(Body("a"))));
    ASSERT_TRUE(held.world.RunUntil([&] { return a->calls == 1; }));
    EXPECT_EQ(held.ApiPosts(), before + 3);  // started in the frame that ended the first
    // By now c has been posted but not answered and b is still open, so neither may have reported.
    EXPECT_EQ(b->calls + c->calls, 0);
}

TEST(ApiTransport, ACallStartedInsideACallbackStillCountsTheFinishingOne) {
    HeldApi held;
    size_t before = held.ApiPosts();
    // The callback of a writes here through a reference, so this must outlive the frames run
    // below.
    std::shared_ptr<Outcome> c;
    auto a = held.client.Send(std::nullopt, [&] { c = held.client.Send(); });
    auto b = held.client.Send();
    ASSERT_TRUE(held.Fake().Answer(held.ApiUrl(), ToResponse(Body("a"))));
    ASSERT_TRUE(held.world.RunUntil([&] { return a->calls == 1; }));
    ASSERT_TRUE(c);
    EXPECT_EQ(held.ApiPosts(), before + 2);  // a and b still counted while a's callback ran
    // The place of a is released once its callback has returned, and the next frame gives it to c.
    // The two calls then in flight are b and c.
    held.world.Frame();
    EXPECT_EQ(held.ApiPosts(), before + 3);
    EXPECT_EQ(WebRequestSender::Current()->InFlight(), 2);
}

TEST(ApiTransport, EveryCallReportsOnceWhateverTheOrderOfAnswers) {
    // Many calls over a mix of answers, answered in a shuffled order.
    HeldApi held;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 12; ++i) outcomes.push_back(held.client.Send());
    const std::vector<ScriptedAnswer> mix = {Body("ok"), HttpFailure(500), WithStatusHeader("2"),
                                             WithStatusHeader("x"), HttpFailure(404)};
    size_t next = 0;
    ASSERT_TRUE(held.world.RunUntil([&] {
        while (held.Fake().Answer(held.ApiUrl(), ToResponse(mix[next % mix.size()]))) next += 3;
        for (auto& o : outcomes)
            if (o->calls == 0) return false;
        return true;
    }));
    held.world.Frames(40);
    for (auto& o : outcomes) EXPECT_EQ(o->calls, 1);
    // A call that ended without giving back its place would leave this count above zero.
    EXPECT_EQ(WebRequestSender::Current()->InFlight(), 0);
}

}  // namespace
}  // namespace plotwave::server
