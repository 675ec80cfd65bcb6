#include "ui/menu/SettingsUI.h"

#include <algorithm>

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Services.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "ui/menu/MainMenuUI.h"

namespace plotwave::ui {

void BindPanelTexts(const TextRef& title, platform::SceneObject* content) {
    app::LocalizedText::Bind(title.Get());
    if (!content) return;
    for (platform::SceneObject* child : content->Children()) {
        if (platform::SceneObject* label = child->FindChild("Label")) app::LocalizedText::Bind(label->GetComponent<platform::ui::Text>());
    }
}

void GameSettingsUI::SetSlider(SliderID id, float value, std::function<void(float)> action) {
    platform::SceneObject* content = _content.Get();
    if (!content) return;
    const std::string name = "Slider" + std::string(kSliderIdNames[static_cast<size_t>(id)]);
    for (platform::SceneObject* child : content->Children()) {
        platform::SceneObject* holder = child->FindChild(name);
        auto* slider = holder ? holder->GetComponent<platform::ui::Slider>() : nullptr;
        if (!slider) continue;
        slider->SetValue(value);  // the listener bound so far hears the new value
        slider->onValueChanged.RemoveAllListeners();
        if (action) slider->onValueChanged.AddListener(action);
    }
}

void GameSettingsUI::SetTextAnimation(bool value, std::function<void(bool)> action) {
    toggleAction_ = nullptr;
    if (platform::ui::Toggle* toggle = _textAnimation.Get()) toggle->SetIsOn(value);
    toggleAction_ = std::move(action);
}

void GameSettingsUI::OnAnimationToggle(bool value) {
    if (!Owner().ActiveInHierarchy() || !toggleAction_) return;
    std::function<void(bool)> action = toggleAction_;
    action(value);
}

void GameSettingsUI::SetVisible(bool visible) { Owner().SetActive(visible); }

void UserSettingsUI::SetButton(SettingsButtonID id, std::function<void()> action) {
    BindNamedButton(_content.Get(), kSettingsButtonNames[static_cast<size_t>(id)], std::move(action));
}

void UserSettingsUI::SetUserId(std::string id) {
    userId_ = std::move(id);
    if (platform::ui::Text* label = _userID.Get()) label->SetText("UserID: " + userId_);
}

void UserSettingsUI::OnProfile() {
    platform::ui::Clipboard::Current().SetText(userId_);
    timer_ = kNoticeSeconds;
    if (platform::SceneObject* popup = _popup.Get()) popup->SetActive(true);
    SetNoticeAlpha(1);
}

void UserSettingsUI::SetVisible(bool visible) { Owner().SetActive(visible); }

void UserSettingsUI::Update() {
    if (timer_ <= 0) return;
    timer_ -= GetWorld().GetTime().DeltaTime();
    if (timer_ <= 0) {
        if (platform::SceneObject* popup = _popup.Get()) popup->SetActive(false);
    }
    SetNoticeAlpha(std::clamp(timer_, 0.0f, 1.0f));
}

void UserSettingsUI::SetNoticeAlpha(float alpha) {
    platform::SceneObject* popup = _popup.Get();
    if (!popup) return;
    auto fade = [alpha](platform::ui::Graphic* graphic) {
        if (!graphic) return;
        platform::Color color = graphic->GetColor();
        color.a = alpha;
        graphic->SetColor(color);
    };
    fade(popup->GetComponent<platform::ui::Image>());
    fade(popup->GetComponentInChildren<platform::ui::Text>(true));
}

void GeneralSettingsUI::SetSlider(SliderID id, float value, std::function<void(float)> action) {
    if (GameSettingsUI* game = _gameSettings.Get()) game->SetSlider(id, value, std::move(action));
}

void GeneralSettingsUI::SetTextAnimation(bool value, std::function<void(bool)> action) {
    if (GameSettingsUI* game = _gameSettings.Get()) game->SetTextAnimation(value, std::move(action));
}

}  // namespace plotwave::ui
