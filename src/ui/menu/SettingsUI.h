#pragma once
// The settings panels of the menu hub. They only show values and report changes; the main menu controller binds
// them to the settings record.
//
// GameSettingsUI: three sliders, each found as "Slider" + its SliderID name directly under a child of `_content`
// (every such slider is bound), and the text-animation toggle. Binding a slider sets its value first and then
// replaces its listeners, so the action bound before hears the new value; binding the toggle reports nothing.
// UserSettingsUI: buttons "Btn" + ButtonID name directly under `_content`, the "UserID: " label (a tap copies the id
// to the clipboard and shows `_popup`, opaque for half a second and fading out over the next second).
// GeneralSettingsUI: a user settings panel with a game settings panel inside.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

enum class SliderID { MainVolume, TextBackgroundAlpha, AutoModeSpeed };
inline constexpr std::array<std::string_view, 3> kSliderIdNames = {"MainVolume", "TextBackgroundAlpha", "AutoModeSpeed"};

enum class SettingsButtonID { ChangeName, Language };
inline constexpr std::array<std::string_view, 2> kSettingsButtonNames = {"ChangeName", "Language"};

// Binds the panel title and the text of every "Label" child of `content`'s children to their keys.
void BindPanelTexts(const TextRef& title, platform::SceneObject* content);

class GameSettingsUI : public platform::Component {
public:
    TextRef _title;
    platform::Ref<platform::SceneObject> _content;
    platform::Ref<platform::ui::Toggle> _textAnimation;

    void SetSlider(SliderID id, float value, std::function<void(float)> action);
    void SetTextAnimation(bool value, std::function<void(bool)> action);
    // The toggle's handler: reports while the panel is active and an action is bound.
    void OnAnimationToggle(bool value);
    void SetVisible(bool visible);
    void BindTexts() { BindPanelTexts(_title, _content.Get()); }

private:
    std::function<void(bool)> toggleAction_;
};

class UserSettingsUI : public platform::Component {
public:
    static constexpr float kNoticeSeconds = 1.5f;
    TextRef _title;
    TextRef _userID;
    platform::Ref<platform::SceneObject> _content;
    platform::Ref<platform::SceneObject> _popup;

    void SetButton(SettingsButtonID id, std::function<void()> action);
    void SetUserId(std::string id);
    void OnProfile();
    void SetVisible(bool visible);
    void BindTexts() { BindPanelTexts(_title, _content.Get()); }
    float NoticeTimer() const { return timer_; }

protected:
    void Update() override;

private:
    void SetNoticeAlpha(float alpha);
    std::string userId_;
    float timer_ = 0;
};

class GeneralSettingsUI : public UserSettingsUI {
public:
    platform::Ref<GameSettingsUI> _gameSettings;

    void SetSlider(SliderID id, float value, std::function<void(float)> action);
    void SetTextAnimation(bool value, std::function<void(bool)> action);
};

}  // namespace plotwave::ui
