// The libcurl client against a loopback server on a port chosen at run time.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/net/CurlHttpClient.h"

using namespace plotwave::platform;
using namespace std::chrono_literals;

namespace {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }
    void Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost, so wait for it.
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    void Stop() {
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server_.server;
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Custom-Thing", "yes");
            res.set_content("hello there", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/octet-stream");
        });
        s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("name") + "|" + req.get_param_value("note"), "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !release_; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "application/octet-stream");
        });
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 5000) {
                    sink.done();
                    return true;
                }
                std::string chunk(500, 'y');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        s.Get("/to-hello", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server_.Url("/hello"));
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/to-other", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(other_.Url("/whoami"));
        });
        s.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("auth=" + req.get_header_value("Authorization") + " other=" + req.get_header_value("X-Other"),
                            "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            int now = ++concurrent_;
            int seen = maxConcurrent_.load();
            while (now > seen && !maxConcurrent_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(40ms);
            --concurrent_;
            res.set_content("ok", "text/plain");
        });
        other_.server.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("auth=" + req.get_header_value("Authorization") + " cookie=" +
                                req.get_header_value("Cookie") + " other=" + req.get_header_value("X-Other"),
                            "text/plain");
        });
        server_.Start();
        other_.Start();
    }

    void TearDown() override {
        release_ = true;
        server_.Stop();
        other_.Stop();
    }

    // Sends one request and polls until its answer arrives (or 5 s pass).
    HttpResponse Exchange(CurlHttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> answer;
        int calls = 0;
        client.Send(std::move(request), [&](HttpResponse r) {
            ++calls;
            answer = std::move(r);
        });
        EXPECT_FALSE(answer.has_value()) << "the callback ran inside Send";
        auto until = std::chrono::steady_clock::now() + 5s;
        while (!answer && std::chrono::steady_clock::now() < until) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        // Further polls never call back again.
        for (int i = 0; i < 3; ++i) client.Poll();
        EXPECT_EQ(calls, 1);
        return answer.value_or(HttpResponse{0, {}, {}, "no answer within 5 s"});
    }

    HttpRequest Quick(HttpRequest request) {
        request.connectTimeout = 1000ms;
        request.timeout = 2000ms;
        return request;
    }

    LoopbackServer server_;
    LoopbackServer other_;
    std::atomic<bool> release_{false};
    std::atomic<int> concurrent_{0};
    std::atomic<int> maxConcurrent_{0};
};

TEST_F(HttpClientTest, GetDeliversStatusBodyAndHeadersLookedUpInAnyCase) {
    CurlHttpClient client;
    HttpResponse r = Exchange(client, Quick(HttpRequest::Get(server_.Url("/hello"))));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Text(r.body), "hello there");
    ASSERT_NE(r.Header("x-custom-thing"), nullptr);
    EXPECT_EQ(*r.Header("X-CUSTOM-THING"), "yes");
    EXPECT_EQ(r.Header("X-Absent"), nullptr);
}

TEST_F(HttpClientTest, PostSendsRawBodyAndRequestHeaders) {
    CurlHttpClient client;
    std::vector<std::uint8_t> body = {0x00, 0x93, 0x01, 0xff, 'z'};
    HttpRequest request = Quick(HttpRequest::Post(server_.Url("/echo"), body, "application/x-msgpack"));
    ASSERT_TRUE(request.SetHeader("X-Token", "abc"));
    HttpResponse r = Exchange(client, request);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(*r.Header("x-seen-token"), "abc");
    EXPECT_EQ(*r.Header("x-seen-type"), "application/x-msgpack");
}

TEST_F(HttpClientTest, FormPostEscapesFields) {
    CurlHttpClient client;
    HttpResponse r = Exchange(
        client, Quick(HttpRequest::Form(server_.Url("/form"), {{"name", "a b&c=d"}, {"note", "日本+%"}})));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Text(r.body), "a b&c=d|日本+%");
}

TEST_F(HttpClientTest, FailuresEndInOneCallbackWithAShortText) {
    struct Case {
        const char* name;
        HttpRequest request;
        std::string error;
        int status;
    };
    HttpRequest stalled = Quick(HttpRequest::Get(server_.Url("/stall")));
    stalled.timeout = 200ms;
    HttpRequest big = Quick(HttpRequest::Get(server_.Url("/big")));
    big.maxAnswerBytes = 1000;
    HttpRequest bigChunked = Quick(HttpRequest::Get(server_.Url("/big-chunked")));
    bigChunked.maxAnswerBytes = 1000;
    HttpRequest injected = Quick(HttpRequest::Get(server_.Url("/hello")));
    injected.headers.emplace_back("X-Evil", "a\r\nHost: elsewhere");

    std::string refusedUrl;
    {
        LoopbackServer closed;
        closed.Start();
        refusedUrl = closed.Url("/hello");
    }

    std::vector<Case> cases = {
        {"not found", Quick(HttpRequest::Get(server_.Url("/missing"))), "HTTP 404", 404},
        {"stalled answer", stalled, "timed out", 0},
        {"oversized answer", big, "answer too large", 200},
        {"oversized chunked answer", bigChunked, "answer too large", 200},
        {"redirect not followed by default", Quick(HttpRequest::Get(server_.Url("/to-hello"))), "HTTP 302", 302},
        {"refused connection", Quick(HttpRequest::Get(refusedUrl)), "could not connect", 0},
        {"unsupported scheme", Quick(HttpRequest::Get("file:///etc/passwd")), "invalid address", 0},
        {"header injection", injected, "invalid header", 0},
    };
    CurlHttpClient client;
    for (auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        HttpResponse r = Exchange(client, c.request);
        EXPECT_EQ(r.error, c.error) << c.name;
        if (c.status != 0) {
            EXPECT_EQ(r.status, c.status) << c.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << c.name;
    }
}

TEST_F(HttpClientTest, SameOriginRedirectIsFollowedWhenAllowed) {
    CurlHttpClient client;
    HttpRequest request = Quick(HttpRequest::Get(server_.Url("/to-hello")));
    request.maxRedirects = 2;
    HttpResponse r = Exchange(client, request);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Text(r.body), "hello there");

    HttpRequest loop = Quick(HttpRequest::Get(server_.Url("/loop")));
    loop.maxRedirects = 3;
    HttpResponse looped = Exchange(client, loop);
    EXPECT_EQ(looped.error, "HTTP 302");
}

TEST_F(HttpClientTest, RedirectToAnotherOriginDropsCredentials) {
    CurlHttpClient client;
    HttpRequest request = Quick(HttpRequest::Get(server_.Url("/to-other")));
    request.maxRedirects = 1;
    request.SetHeader("Authorization", "Bearer secret");
    request.SetHeader("Cookie", "session=1");
    request.SetHeader("X-Other", "kept");
    HttpResponse r = Exchange(client, request);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(Text(r.body), "auth= cookie= other=kept");
}

TEST_F(HttpClientTest, RunsAtMostTheFixedNumberOfTransfersAtOnce) {
    CurlHttpClient client(2);
    int completed = 0;
    for (int i = 0; i < 5; ++i)
        client.Send(Quick(HttpRequest::Get(server_.Url("/slow"))), [&](HttpResponse r) {
            EXPECT_TRUE(r.Ok()) << r.error;
            ++completed;
        });
    EXPECT_EQ(client.Running(), 2u);
    EXPECT_EQ(client.Pending(), 5u);
    auto until = std::chrono::steady_clock::now() + 5s;
    while (completed < 5 && std::chrono::steady_clock::now() < until) {
        client.Poll();
        EXPECT_LE(client.Running(), 2u);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(completed, 5);
    EXPECT_LE(maxConcurrent_.load(), 2);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsPendingRequestsOnce) {
    int calls = 0;
    std::string error;
    {
        CurlHttpClient client(1);
        client.Send(Quick(HttpRequest::Get(server_.Url("/stall"))), [&](HttpResponse r) {
            ++calls;
            error = r.error;
        });
        client.Send(Quick(HttpRequest::Get(server_.Url("/hello"))), [&](HttpResponse) { ++calls; });
        client.Poll();
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(error, "cancelled");
}

TEST(HttpRequestTest, SetHeaderRefusesValuesThatCouldSplitTheRequest) {
    HttpRequest request;
    EXPECT_TRUE(request.SetHeader("Accept", "a"));
    EXPECT_TRUE(request.SetHeader("accept", "b"));  // replaces, whatever the case
    ASSERT_EQ(request.headers.size(), 1u);
    EXPECT_EQ(request.headers[0].second, "b");
    EXPECT_FALSE(request.SetHeader("X-A", "line\r\nX-B: 1"));
    EXPECT_FALSE(request.SetHeader("Bad Name", "v"));
    EXPECT_FALSE(request.SetHeader("", "v"));
    EXPECT_EQ(request.headers.size(), 1u);
}

}  // namespace
