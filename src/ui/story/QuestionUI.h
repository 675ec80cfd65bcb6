#pragma once
// The choice list: one button per option of a choice point, added in order under a layout container and removed
// together once one is taken. A priced option (price 1 or more) is built from the premium template and shows its
// price; the tag "ai" shows the badge. In Japanese mode an option's text loses its markup, is wrapped by the story
// engine's rules at `_jpCharsPerLine` characters and keeps its remaining spaces from breaking.
//
// A click runs the option's action, which normally clears the list: the buttons are destroyed at the end of the
// frame, so the click that runs it finishes on a live button, and further clicks on them are ignored.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Tree.h"
#include "ui/story/QuestionChoiceUI.h"

namespace plotwave::ui {

class QuestionUI : public platform::Component {
public:
    platform::Ref<platform::ui::RectTransform> _content;  // parent of the buttons
    std::optional<platform::ui::LayoutTemplate> _choicePrefab;
    std::optional<platform::ui::LayoutTemplate> _premiumChoicePrefab;
    int _jpCharsPerLine = 18;
    bool japaneseMode = false;

    // Adds a button: the free template when price < 1, else the premium one; its price text is the price in
    // decimal ("0" for a free option), its badge shows for the tag "ai".
    void AddChoice(const std::string& text, int price, const std::string& tag, std::function<void()> onClick);
    // Every button switched off and destroyed, the list emptied and hidden. Harmless when repeated.
    void Clear();
    void SetVisible(bool visible) { Owner().SetActive(visible); }
    bool IsVisible() const { return Owner().ActiveSelf(); }
    // Runs a button's action: below 0 a uniformly random one (drawn from `random`), past the end the last one;
    // nothing without buttons.
    void SelectChoice(int index, platform::Random& random = platform::Random::Shared());

    // The buttons in the order they were added (those not yet destroyed).
    std::vector<QuestionChoiceUI*> Choices() const;

private:
    std::vector<platform::Ref<QuestionChoiceUI>> choices_;
};

}  // namespace plotwave::ui
