/*
 * Builds the buttons of a choice point, keeps references to them in the order added, and removes
 * them together. AddChoice needs a template and a container and otherwise adds nothing. Choices
 * leaves out destroyed buttons, and SelectChoice picks from that result, so its index counts live
 * buttons.
 */
#include "ui/story/QuestionUI.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "story/RichText.h"
#include "story/TextLayout.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {

void QuestionUI::AddChoice(const std::string& text, int price, const std::string& tag, std::function<void()> onClick) {
    std::string shown = text;
    // Markup goes first so that tags do not count towards the line length; the spaces are replaced
    // last, once the wrapping has placed its line breaks.
    if (japaneseMode && _jpCharsPerLine > 0) {
        shown = TextSpacing::ReplaceSpacesWithNoBreak(
            story::TextLayout::WrapLines(story::RichText(text).GetPlainText(), _jpCharsPerLine));
    }
    const std::optional<platform::ui::LayoutTemplate>& prefab = price < 1 ? _choicePrefab : _premiumChoicePrefab;
    platform::ui::RectTransform* content = _content.Get();
    if (!prefab || !content) {
        platform::Log::Warning("Story UI: the choice list has no button template or container");
        return;
    }
    const platform::ui::LayoutLoadResult made = prefab->Instantiate(&content->Owner());
    if (!made.root) return;  // the loader logged why
    QuestionChoiceUI* choice = QuestionChoiceUI::Attach(*made.root);
    choice->SetText(shown);
    choice->SetClickAction(std::move(onClick));
    choice->SetAiBadge(tag == "ai");
    choices_.emplace_back(choice);
    choice->SetPrice(std::to_string(price));
}

void QuestionUI::Clear() {
    for (const platform::Ref<QuestionChoiceUI>& choice : choices_) {
        if (QuestionChoiceUI* live = choice.Get()) {
            // Switched off at once, since destruction waits for the end of the frame and the old
            // buttons would stay on screen until then.
            live->Owner().SetActive(false);
            live->Owner().Destroy();
        }
    }
    choices_.clear();
    SetVisible(false);
}

std::vector<QuestionChoiceUI*> QuestionUI::Choices() const {
    std::vector<QuestionChoiceUI*> live;
    for (const platform::Ref<QuestionChoiceUI>& choice : choices_)
        if (QuestionChoiceUI* c = choice.Get()) live.push_back(c);
    return live;
}

void QuestionUI::SelectChoice(int index, platform::Random& random) {
    const std::vector<QuestionChoiceUI*> live = Choices();
    if (live.empty()) return;
    const int count = static_cast<int>(live.size());
    if (index < 0) index = random.Range(0, count);
    // With 3 buttons, index 7 becomes 2.
    if (index >= count) index = count - 1;
    live[static_cast<size_t>(index)]->OnClick();
}

}  // namespace plotwave::ui
