#include "platform/services/UrlOpener.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace plotwave::platform {
namespace {

TEST(UrlOpenerTest, OnlyWebAddressesWithAHostReachTheBrowser) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.org", true},        {"https://example.org/a?b=c#d", true},
        {"HtTpS://example.org", true},       {"https://", false},
        {"https:///path", false},            {"http:example.org", false},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
        {"plotwave://store", false},         {"", false},
        {"-https://example.org", false},     {"https://example.org/a b", false},
        {"https://example.org/\n--x", false}, {"https://example.org/\x7f", false},
    };
    for (const Case& c : cases) {
        RecordingUrlOpener opener;
        LogCapture log;
        EXPECT_EQ(opener.Open(c.url), c.opened) << c.url;
        EXPECT_EQ(opener.opened.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(log.Count(LogLevel::Warning, "Services: not opening"), c.opened ? 0u : 1u) << c.url;
    }
}

}  // namespace
}  // namespace plotwave::platform
