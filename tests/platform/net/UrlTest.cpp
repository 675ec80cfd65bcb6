#include <gtest/gtest.h>

#include "platform/net/FakeHttpClient.h"
#include "platform/net/Url.h"

using namespace plotwave::platform;

TEST(UrlTest, ParsesAbsoluteAddressesOnly) {
    auto url = ParseAbsoluteUrl("HTTPS://Cdn.Example.com/a/./b/../c?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "cdn.example.com");
    EXPECT_EQ(url->port, 443);
    EXPECT_EQ(url->path, "/a/c");
    for (const char* text : {"", "pics/a.png", "/abs/path", "http://", "http://a b/"})
        EXPECT_FALSE(ParseAbsoluteUrl(text)) << text;
}

TEST(UrlTest, UnderBaseComparesParsedOriginAndWholePathSegments) {
    auto base = *ParseAbsoluteUrl("https://cdn.host/res");
    struct Case {
        const char* url;
        bool under;
    } cases[] = {
        {"https://cdn.host/res/a.png", true},
        {"https://cdn.host/res", true},
        {"https://CDN.HOST:443/res/x", true},
        {"https://cdn.host/resources/a.png", false},
        {"https://cdn.host.evil/res/a.png", false},
        {"https://cdn.host@evil.example/res/a.png", false},
        {"http://cdn.host/res/a.png", false},
        {"https://cdn.host:8443/res/a.png", false},
        {"https://cdn.host/res/../secret", false},
    };
    for (const auto& c : cases) {
        auto url = ParseAbsoluteUrl(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(IsUnderBase(*url, base), c.under) << c.url;
    }
}

TEST(FakeHttpClientTest, AnswersByRouteHeldOrRefusedAndNeverInsideSend) {
    FakeHttpClient client;
    client.RouteBody("http://x/a", "A", 2);
    HttpResponse missing;
    missing.status = 404;
    client.Route("http://x/404", missing);
    std::vector<std::string> log;
    auto record = [&](std::string tag) {
        return [&log, tag](HttpResponse r) { log.push_back(tag + ":" + (r.Ok() ? std::string(r.body.begin(), r.body.end()) : r.error)); };
    };
    client.Send(HttpRequest::Get("http://x/a"), record("a"));
    client.Send(HttpRequest::Get("http://x/404"), record("404"));
    client.Send(HttpRequest::Get("http://x/held"), record("held"));
    EXPECT_TRUE(log.empty());
    client.Poll();
    EXPECT_EQ(log, (std::vector<std::string>{"404:HTTP 404"}));
    client.Poll();
    EXPECT_EQ(log.back(), "a:A");
    EXPECT_EQ(client.Held(), 1u);
    HttpResponse ok;
    ok.status = 200;
    EXPECT_TRUE(client.Answer("http://x/held", ok));
    client.Poll();
    EXPECT_EQ(log.back(), "held:");
    EXPECT_EQ(client.Pending(), 0u);
    EXPECT_EQ(client.RequestCount("http://x/a"), 1u);
}
