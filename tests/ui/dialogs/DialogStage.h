#pragma once
// A screen for the dialog tests: a canvas "Menu" with the bundled dialog layer, monospace text metrics, a fresh
// text table and loading state, driven through the real raycaster with UiTestDriver.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/dialogs/LoadingUI.h"

namespace plotwave::ui::testing {

inline std::filesystem::path LayoutFolder() { return std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets/ui"; }

struct DialogStage : ::testing::Test {
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    std::shared_ptr<const platform::TextMetrics> previousMetrics =
        platform::ui::Text::SetMetrics(std::make_shared<platform::MonospaceMetrics>());
    app::LocalizedText::Scoped texts;
    LoadingUI::Scoped loading;
    platform::LogCapture log;
    platform::SceneObject* canvas = nullptr;

    DialogStage() {
        platform::Input::Current().SetScreenSize(720, 1280);
        platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
    }
    ~DialogStage() override { platform::ui::Text::SetMetrics(previousMetrics); }

    // The canvas "Menu" with the dialog layer "Menu/Dialogs" built under it.
    platform::SceneObject& MenuLayer() {
        canvas = platform::World::Current().CreateObject("Menu");
        canvas->AddComponent<platform::ui::Canvas>();
        canvas->AddComponent<platform::ui::GraphicRaycaster>();
        const platform::ui::LayoutLoadResult built = platform::ui::LoadLayoutFile(LayoutFolder() / "Dialogs.json", canvas);
        EXPECT_TRUE(built.root) << built.error;
        return *built.root;
    }

    std::string TextAt(std::string_view path) {
        platform::SceneObject* object = platform::World::Current().FindObject(path);
        platform::ui::Text* text = object ? object->GetComponent<platform::ui::Text>() : nullptr;
        return text ? text->GetText() : "(no text at " + std::string(path) + ")";
    }
    bool Shown(std::string_view path) {
        platform::SceneObject* object = platform::World::Current().FindObject(path);
        return object && object->ActiveInHierarchy();
    }
};

}  // namespace plotwave::ui::testing
