#pragma once
// The main menu panel: named buttons, each a direct child of `_content` called "Btn" + its ButtonID name
// (BtnRestart, BtnSeasons, ...), each with an optional child "Badge". The controller binds them; a button without an
// action is hidden, a button missing from the layout is logged as a warning and nothing else changes.

#include <array>
#include <functional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace plotwave::ui {

enum class ButtonID { Restart, Seasons, Shop, Profile, Settings, Minigame, MoreStories, Facebook, Twitter, Instagram, VKGroup };
inline constexpr std::array<std::string_view, 11> kButtonIdNames = {
    "Restart", "Seasons", "Shop", "Profile", "Settings", "Minigame", "MoreStories", "Facebook", "Twitter", "Instagram",
    "VKGroup"};
constexpr std::string_view NameOf(ButtonID id) { return kButtonIdNames[static_cast<size_t>(id)]; }

// Shows the direct child "Btn" + `name` of `content` with its click running `action` (its earlier listeners
// removed), hides it without an action; logs "Button Btn<name> not found" when there is none. Null when missing.
platform::SceneObject* BindNamedButton(platform::SceneObject* content, std::string_view name, std::function<void()> action);

class MainMenuUI : public platform::Component {
public:
    platform::Ref<platform::SceneObject> _content;

    void SetButton(ButtonID id, std::function<void()> action, bool badge);
    // Binds the first text of each button to its localisation key when that text holds "_" (done once, when the
    // panel is made; other labels, brand names, stay as they are).
    void BindLabels();
};

}  // namespace plotwave::ui
