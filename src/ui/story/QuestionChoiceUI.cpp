/*
 * Turns a built choice button into a component whose click runs a stored action. Attach finds the
 * text, price and badge objects and adds the click listener. The action can be set after Attach,
 * because OnClick reads it at the moment of the click.
 */
#include "ui/story/QuestionChoiceUI.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {

using platform::SceneObject;

QuestionChoiceUI* QuestionChoiceUI::Attach(SceneObject& root) {
    auto* choice = root.AddComponent<QuestionChoiceUI>();
    // The second argument is there only so that T can be deduced; its null value is not used. A
    // missing object or component gives null.
    const auto find = [&root]<class T>(const char* name, T*) -> T* {
        SceneObject* object = root.Find(name);
        return object ? object->GetComponent<T>() : nullptr;
    };
    choice->_choiceText = find("ChoiceText", static_cast<platform::ui::Text*>(nullptr));
    choice->_priceText = find("PriceText", static_cast<platform::ui::Text*>(nullptr));
    choice->_aiLabel = find("AiLabel", static_cast<platform::ui::Image*>(nullptr));
    if (auto* button = root.GetComponent<platform::ui::Button>()) {
        // Holds a Ref instead of the raw pointer, so a click after the component is gone does
        // nothing.
        button->onClick.AddListener([self = platform::Ref<QuestionChoiceUI>(choice)] {
            if (QuestionChoiceUI* live = self.Get()) live->OnClick();
        });
    }
    return choice;
}

void QuestionChoiceUI::SetText(const std::string& text) {
    if (platform::ui::Text* shown = _choiceText.Get()) shown->SetText(text);
    Owner().SetActive(true);
}

void QuestionChoiceUI::SetPrice(const std::string& price) {
    if (platform::ui::Text* shown = _priceText.Get()) shown->SetText(price);
}

void QuestionChoiceUI::SetAiBadge(bool shown) {
    if (platform::ui::Image* badge = _aiLabel.Get()) badge->Owner().SetActive(shown);
}

void QuestionChoiceUI::OnClick() {
    if (!onClick_) return;
    // The action usually clears the list, which destroys this button at the end of the frame: run a copy.
    const std::function<void()> onClick = onClick_;
    onClick();
}

}  // namespace plotwave::ui
