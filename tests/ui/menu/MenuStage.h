#pragma once
// A screen for the menu tests: the real hub layout built with the bundled dialog layer, a clock that reads `now`,
// a memory clipboard, a URL opener that records what it launched and the screen codes written to the crash
// metadata.

#include <string>
#include <vector>

#include "platform/services/CrashReporter.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/UiStage.h"
#include "ui/menu/MenuClock.h"
#include "ui/menu/MenuLayout.h"
#include "ui/menu/MenuUI.h"

namespace plotwave::ui::testing {

struct MenuStage : UiStage {
    int64_t now = 1'700'000'000;
    MenuClock::Scoped clock{std::make_shared<MenuClock>([this] { return now; })};
    platform::ui::Clipboard::Scoped clipboard{std::make_shared<platform::ui::MemoryClipboard>()};
    std::vector<std::string> opened;  // the addresses handed to the browser
    platform::ui::UrlOpener::Scoped opener{std::make_shared<platform::ui::UrlOpener>(
        std::vector<std::string>{"fb", "twitter"}, [this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        })};
    std::vector<std::string> screens;  // values of the crash metadata "ui", in order
    MenuUI* hub = nullptr;
    platform::ui::UiTestDriver ui;

    MenuStage() {
        platform::CrashReporter::Process().SetObserver([this](std::string_view key, std::string_view value) {
            if (key == "ui") screens.emplace_back(value);
        });
        app::LocalizedText::SetI18N({{"BUTTON_OK", "OK"},
                                     {"BUTTON_CANCEL", "Cancel"},
                                     {"TXT_CONFIRM_EXIT", "Leave the app?"},
                                     {"SHOP_TITLE", "Shop"},
                                     {"SHOP_RUBY_AMOUNT", "{0} rubies"},
                                     {"SHOP_TICKET_AMOUNT", "{0} tickets"},
                                     {"SHOP_HOT_RUBY_AMOUNT", "Hot: {0} rubies"},
                                     {"SHOP_HOT_TICKET_AMOUNT", "Hot: {0} tickets"},
                                     {"BUTTON_EARN_POINTS", "Earn more points"},
                                     {"BUTTON_RESTART_GAME", "Restart"},
                                     {"SETTING_VOLUME", "Volume"}});
        hub = BuildMenuHub(LayoutFolder());
        ui.Frame();
    }
    ~MenuStage() override { platform::CrashReporter::Process().SetObserver(nullptr); }

    bool Tap(std::string_view path) {
        const bool hit = ui.Click(path);
        EXPECT_TRUE(hit) << ui.LastError();
        return hit;
    }
};

}  // namespace plotwave::ui::testing
