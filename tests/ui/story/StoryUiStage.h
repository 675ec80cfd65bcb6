#pragma once
// A 1080 × 1920 screen with an overlay canvas ("UI", with the tap-effect raycaster), an event system, the monospace
// text metrics (half an em per character, a whole em for wide ones) and a fresh text table; the UI test driver steps
// whole frames of 1/30 s.

#include <memory>

#include "app/text/LocalizedText.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/text/TextMetrics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "ui/story/GraphicRaycasterFX.h"

namespace plotwave::ui::test {

struct MetricsScope {
    std::shared_ptr<const platform::TextMetrics> previous;
    explicit MetricsScope(std::shared_ptr<const platform::TextMetrics> metrics)
        : previous(platform::ui::Text::SetMetrics(std::move(metrics))) {}
    ~MetricsScope() { platform::ui::Text::SetMetrics(previous); }
};

struct StoryUiStage {
    platform::ScopedWorld world;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    MetricsScope metrics{std::make_shared<platform::MonospaceMetrics>()};
    app::LocalizedText::Scoped texts;
    platform::SceneObject* canvas = nullptr;
    GraphicRaycasterFX* raycaster = nullptr;
    std::unique_ptr<platform::ui::UiTestDriver> ui;

    StoryUiStage() {
        platform::Input::Current().SetScreenSize(1080, 1920);
        canvas = platform::World::Current().CreateObject("UI");
        canvas->AddComponent<platform::ui::Canvas>();
        raycaster = canvas->AddComponent<GraphicRaycasterFX>();
        raycaster->effectEnabled = false;
        platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
        ui = std::make_unique<platform::ui::UiTestDriver>();
    }
};

}  // namespace plotwave::ui::test
