#pragma once
// A screen for the dialog tests: a canvas "Menu" with the bundled dialog layer.

#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/UiStage.h"

namespace plotwave::ui::testing {

struct DialogStage : UiStage {
    platform::SceneObject* canvas = nullptr;

    // The canvas "Menu" with the dialog layer "Menu/Dialogs" built under it.
    platform::SceneObject& MenuLayer() {
        canvas = platform::World::Current().CreateObject("Menu");
        canvas->AddComponent<platform::ui::Canvas>();
        canvas->AddComponent<platform::ui::GraphicRaycaster>();
        const platform::ui::LayoutLoadResult built = platform::ui::LoadLayoutFile(LayoutFolder() / "Dialogs.json", canvas);
        EXPECT_TRUE(built.root) << built.error;
        return *built.root;
    }
};

}  // namespace plotwave::ui::testing
