/*
 * Checks the link opener, the clipboard and the screen orientation without starting a program or
 * needing a display. The opener gets a launcher that records argument vectors, so a test can see
 * both what would have been run and that a refused link runs nothing. The clipboard is tried once
 * with an in-memory replacement and once with the default one, which is compared with SDL's own
 * functions.
 */
#include "platform/ui/Services.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace plotwave::platform::ui {
namespace {

TEST(UrlOpenerTest, OpensOnlyWebLinksAndTheConfiguredAppSchemesByArgumentVector) {
    std::vector<std::vector<std::string>> launched;
    // Stands in for starting a process: it keeps the arguments and reports success.
    UrlOpener opener({"plotwave"}, [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    struct Case {
        const char* url;
        bool opened;
        const char* logged;  // the refusal's text, without the link itself
    };
    // Schemes match in any letter case. A web link also needs "//" after the colon, so
    // "https:evil" is refused, while the app scheme in "PlotWave:open" does without it. A space or
    // a line break refuses an otherwise good link.
    const Case cases[] = {
        {"https://example.com/a?b=c", true, ""},
        {"HTTP://example.com", true, ""},
        {"plotwave://drama/12", true, ""},
        {"PlotWave:open", true, ""},
        {"file:///etc/passwd", false, "UI: refused to open a link of the scheme 'file'"},
        {"javascript:alert(1)", false, "UI: refused to open a link of the scheme 'javascript'"},
        {"https:evil", false, "UI: refused to open a link of the scheme 'https'"},
        {"https://a.com/ --help", false, "UI: refused to open a link of the scheme 'https'"},
        {"https://a.com/\n", false, "UI: refused to open a link of the scheme 'https'"},
        {"--help", false, "UI: refused to open a link without a scheme"},
        {"", false, "UI: refused to open a link without a scheme"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        launched.clear();
        EXPECT_EQ(opener.Open(c.url), c.opened) << c.url;
        if (c.opened) {
            // ASSERT rather than EXPECT, because the next line indexes the first entry.
            ASSERT_EQ(launched.size(), 1u) << c.url;
            EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(launched.empty()) << c.url;
            EXPECT_EQ(log.Count(LogLevel::Warning, c.logged), 1) << c.url;
        }
    }
    // The list of app schemes can change after construction: the same link was accepted above.
    opener.SetAppSchemes({});
    EXPECT_FALSE(opener.Open("plotwave://drama/12"));
}

TEST(ClipboardAndOrientationTest, AMemoryClipboardAndTheWindowsShape) {
    Clipboard::Scoped clipboard(std::make_shared<MemoryClipboard>());
    Clipboard::Current().SetText("copied \u3042");
    EXPECT_EQ(Clipboard::Current().GetText(), "copied \u3042");

    Input::Scoped input{std::make_shared<Input>()};
    Input::Current().SetScreenSize(1280, 720);
    EXPECT_EQ(CurrentOrientation(), ScreenOrientation::Landscape);
    Input::Current().SetScreenSize(720, 1280);
    EXPECT_EQ(CurrentOrientation(), ScreenOrientation::Portrait);
}

TEST(ClipboardAndOrientationTest, TheDefaultClipboardIsSdls) {
    // SDL's dummy video driver keeps clipboard text in the process, so this runs without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video cannot start here: " << SDL_GetError();
    Clipboard::Current().SetText("from the player \u3042");
    char* seen = SDL_GetClipboardText();
    EXPECT_STREQ(seen, "from the player \u3042");
    // SDL allocates the returned text, so the caller must release it with SDL_free.
    SDL_free(seen);
    // Written behind the Clipboard's back, so a copy remembered from the earlier SetText would
    // fail the next check.
    SDL_SetClipboardText("from elsewhere");
    EXPECT_EQ(Clipboard::Current().GetText(), "from elsewhere");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace plotwave::platform::ui
