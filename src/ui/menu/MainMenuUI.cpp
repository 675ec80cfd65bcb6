/*
 * Looks buttons up by name under the panel's content on each call, so rebinding needs no cached
 * pointers; label translation is a separate pass over the same children.
 */
#include "ui/menu/MainMenuUI.h"

#include <string>

#include "app/text/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {

platform::SceneObject* BindNamedButton(platform::SceneObject* content, std::string_view name, std::function<void()> action) {
    const std::string objectName = "Btn" + std::string(name);
    // Null content takes the same path as a missing button: a warning and a null result.
    platform::SceneObject* button = content ? content->FindChild(objectName) : nullptr;
    if (!button) {
        platform::Log::Warning("Button " + objectName + " not found");
        return nullptr;
    }
    if (!action) {
        button->SetActive(false);
        return button;
    }
    button->SetActive(true);
    if (auto* clickable = button->GetComponent<platform::ui::Button>()) {
        // Without this, a rebound button would run its earlier actions along with the new one.
        clickable->onClick.RemoveAllListeners();
        clickable->onClick.AddListener(std::move(action));
    }
    return button;
}

void MainMenuUI::SetButton(ButtonID id, std::function<void()> action, bool badge) {
    // Read before the move below, because a moved-from std::function no longer reliably tells
    // whether it held an action.
    const bool shown = static_cast<bool>(action);
    platform::SceneObject* button = BindNamedButton(_content.Get(), NameOf(id), std::move(action));
    // A hidden button's badge stays as it was until a later call brings an action.
    if (!button || !shown) return;
    if (platform::SceneObject* mark = button->FindChild("Badge")) mark->SetActive(badge);
}

void MainMenuUI::BindLabels() {
    platform::SceneObject* content = _content.Get();
    if (!content) return;
    // Takes in children of whatever name, not just those starting with "Btn".
    for (platform::SceneObject* button : content->Children()) {
        auto* label = button->GetComponentInChildren<platform::ui::Text>(true);
        if (label && label->GetText().find('_') != std::string::npos) app::LocalizedText::Bind(label);
    }
}

}  // namespace plotwave::ui
