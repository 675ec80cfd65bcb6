#pragma once
// What every screen of the UI tests starts from: a world with an event system on a 720 x 1280 screen, monospace
// text metrics, a fresh text table and loading state, a log capture, and the bundled layouts' folder; a screen is
// driven through the real raycaster with UiTestDriver.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "ui/dialogs/LoadingUI.h"

namespace plotwave::ui::testing {

inline std::filesystem::path LayoutFolder() { return std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui"; }

struct UiStage : ::testing::Test {
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    std::shared_ptr<const platform::TextMetrics> previousMetrics =
        platform::ui::Text::SetMetrics(std::make_shared<platform::MonospaceMetrics>());
    app::LocalizedText::Scoped texts;
    LoadingUI::Scoped loading;
    platform::LogCapture log;

    UiStage() {
        platform::Input::Current().SetScreenSize(720, 1280);
        platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
    }
    ~UiStage() override { platform::ui::Text::SetMetrics(previousMetrics); }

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
};

}  // namespace plotwave::ui::testing
