#pragma once
// One button of the choice list: its text, its price (on the premium template only) and the "ai" badge.
// Built from a template by QuestionUI; Attach binds a built copy (objects "ChoiceText", "PriceText", "AiLabel" and
// the root's button).

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace plotwave::ui {

class QuestionChoiceUI : public platform::Component {
public:
    platform::Ref<platform::ui::Text> _priceText;   // optional: absent on the free template
    platform::Ref<platform::ui::Text> _choiceText;
    platform::Ref<platform::ui::Image> _aiLabel;    // optional

    // Adds the component to a built template and binds its fields and its button.
    static QuestionChoiceUI* Attach(platform::SceneObject& root);

    // Shows the text, and the button.
    void SetText(const std::string& text);
    void SetPrice(const std::string& price);
    void SetAiBadge(bool shown);
    void SetClickAction(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    bool HasClickAction() const { return static_cast<bool>(onClick_); }
    // The button's handler: runs the click action, when there is one.
    void OnClick();

private:
    std::function<void()> onClick_;
};

}  // namespace plotwave::ui
