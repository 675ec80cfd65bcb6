#pragma once
// A screen for the menu tests: the real hub layout built with the bundled dialog layer, monospace text metrics, a
// fresh text table, a clock that reads `now`, a memory clipboard, a URL opener that records what it launched and
// the screen codes written to the crash metadata, driven through the real raycaster with UiTestDriver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/CrashReporter.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Services.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/dialogs/LoadingUI.h"
#include "ui/menu/MenuClock.h"
#include "ui/menu/MenuLayout.h"
#include "ui/menu/MenuUI.h"

namespace plotwave::ui::testing {

inline std::filesystem::path LayoutFolder() { return std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui"; }

struct MenuStage : ::testing::Test {
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    std::shared_ptr<const platform::TextMetrics> previousMetrics =
        platform::ui::Text::SetMetrics(std::make_shared<platform::MonospaceMetrics>());
    app::LocalizedText::Scoped texts;
    LoadingUI::Scoped loading;
    platform::LogCapture log;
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
        platform::Input::Current().SetScreenSize(720, 1280);
        platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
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
    ~MenuStage() override {
        platform::CrashReporter::Process().SetObserver(nullptr);
        platform::ui::Text::SetMetrics(previousMetrics);
    }

    platform::SceneObject* At(std::string_view path) const { return platform::World::Current().FindObject(path); }
    bool Shown(std::string_view path) const {
        platform::SceneObject* object = At(path);
        return object && object->ActiveInHierarchy();
    }
    std::string TextAt(std::string_view path) const {
        platform::SceneObject* object = At(path);
        platform::ui::Text* text = object ? object->GetComponent<platform::ui::Text>() : nullptr;
        return text ? text->GetText() : "(no text at " + std::string(path) + ")";
    }
    bool Tap(std::string_view path) {
        const bool hit = ui.Click(path);
        EXPECT_TRUE(hit) << ui.LastError();
        return hit;
    }
};

}  // namespace plotwave::ui::testing
