// The libcurl client against a loopback server on a port chosen at run time.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "support/TempDir.h"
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
        // Three redirects, each answered after 500 ms, then the answer.
        s.Get(R"(/hop/(\d))", [this](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            std::this_thread::sleep_for(500ms);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                res.set_redirect(server_.Url("/hop/" + std::to_string(left - 1)));
            }
        });
        s.Get("/long-header", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Long", std::string(200000, 'a'));
            res.set_content("ok", "text/plain");
        });
        s.Get("/many-headers", [](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 400; ++i) res.set_header("X-Header-" + std::to_string(i), std::string(1000, 'b'));
            res.set_content("ok", "text/plain");
        });
        // 100 bytes, then nothing for 3 s.
        s.Get("/stuck", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write(std::string(100, 's').data(), 100);
                    return true;
                }
                for (int i = 0; i < 300 && !release_; ++i) std::this_thread::sleep_for(10ms);
                sink.done();
                return true;
            });
        });
        // 300 bytes every 100 ms for 2 s: slow, but moving.
        s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 6000) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(100ms);
                sink.write(std::string(300, 't').data(), 300);
                return true;
            });
        });
        // 200 KiB, then the rest once the test lets it go on.
        s.Get("/large", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= kLarge) {
                    sink.done();
                    return true;
                }
                if (offset >= 200 * 1024)
                    for (int i = 0; i < 300 && !releaseLarge_; ++i) std::this_thread::sleep_for(10ms);
                std::string chunk(64 * 1024, static_cast<char>('a' + (offset / (64 * 1024)) % 26));
                sink.write(chunk.data(), chunk.size());
                return true;
            });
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
        releaseLarge_ = true;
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
    static constexpr size_t kLarge = 3 * 1024 * 1024;
    std::atomic<bool> release_{false};
    std::atomic<bool> releaseLarge_{false};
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
        {"one answer header beyond the limit", Quick(HttpRequest::Get(server_.Url("/long-header"))),
         "answer too large", 0},
        {"answer headers beyond the limit together", Quick(HttpRequest::Get(server_.Url("/many-headers"))),
         "answer too large", 0},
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

// The time limit covers the whole exchange: three redirects of 500 ms each do not fit in 1.2 s.
TEST_F(HttpClientTest, TimeLimitCountsFromTheFirstRequestOfARedirectChain) {
    CurlHttpClient client;
    HttpRequest chain = Quick(HttpRequest::Get(server_.Url("/hop/3")));
    chain.timeout = 1200ms;
    chain.maxRedirects = 3;
    auto started = std::chrono::steady_clock::now();
    HttpResponse r = Exchange(client, chain);
    EXPECT_EQ(r.error, "timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1700ms);

    chain.timeout = 4000ms;
    HttpResponse arrived = Exchange(client, chain);
    ASSERT_TRUE(arrived.Ok()) << arrived.error;
    EXPECT_EQ(Text(arrived.body), "arrived");
}

// A download ends when it stops moving, not when a total time runs out.
TEST_F(HttpClientTest, LowSpeedRuleEndsAStalledDownloadButNotASlowOne) {
    CurlHttpClient client;
    HttpRequest stuck = Quick(HttpRequest::Get(server_.Url("/stuck")));
    stuck.timeout = 0ms;
    stuck.lowSpeedBytesPerSecond = 500;
    stuck.lowSpeedTime = 1s;
    EXPECT_EQ(Exchange(client, stuck).error, "stalled");

    HttpRequest trickle = Quick(HttpRequest::Get(server_.Url("/trickle")));
    trickle.timeout = 0ms;  // 2 s in all, beyond the 2 s that Quick would allow
    trickle.lowSpeedBytesPerSecond = 500;
    trickle.lowSpeedTime = 1s;
    HttpResponse r = Exchange(client, trickle);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body.size(), 6000u);
}

// A large body waits in a temporary file while it arrives and is read back for the callback; the file goes.
TEST_F(HttpClientTest, LargeBodyWaitsInATemporaryFileWhileItArrives) {
    plotwave::testing::TempDir spill;
    CurlHttpClient client;
    HttpRequest request = HttpRequest::Download(server_.Url("/large"), spill.Path() / "downloads");
    request.memoryBodyBytes = 64 * 1024;
    std::optional<HttpResponse> answer;
    client.Send(request, [&](HttpResponse r) { answer = std::move(r); });
    auto spilled = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(spill.Path() / "downloads", ec))
            if (entry.file_size() >= 128 * 1024) return true;
        return false;
    };
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!spilled() && std::chrono::steady_clock::now() < until) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(spilled()) << "the body so far is on disk while the transfer waits";
    releaseLarge_ = true;
    until = std::chrono::steady_clock::now() + 5s;
    while (!answer && std::chrono::steady_clock::now() < until) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(answer && answer->Ok()) << (answer ? answer->error : "no answer");
    ASSERT_EQ(answer->body.size(), kLarge);
    EXPECT_EQ(answer->body.front(), 'a');
    EXPECT_EQ(answer->body.back(), static_cast<std::uint8_t>('a' + (kLarge / (64 * 1024) - 1) % 26));
    EXPECT_TRUE(std::filesystem::is_empty(spill.Path() / "downloads"));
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
