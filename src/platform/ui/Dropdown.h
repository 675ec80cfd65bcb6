#pragma once
// A dropdown: a caption showing the chosen option and, while open, a list of the options over everything.
// Clicking the dropdown opens the list (made with `makeList`, one item per option through `makeItem`); clicking an
// option chooses it and closes the list; clicking the dropdown again closes it unchanged. The list is destroyed
// when it closes (at the end of the frame, like every destruction).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<std::string> options;
    Ref<Text> captionText;
    UiEvent<int> onValueChanged;
    // Makes the open list's root (under the dropdown's canvas); null: the dropdown's own object.
    std::function<SceneObject*(Dropdown&)> makeList;
    // Makes the item of one option under the list's root; the dropdown adds a Button to it when it has none.
    std::function<SceneObject*(SceneObject& list, int index, const std::string& option)> makeItem;

    int Value() const { return value_; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    // Shows the chosen option's text on the caption (after changing `options`).
    void RefreshShownValue();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    void Show();
    void Hide();

    void OnPointerClick(const PointerEventData&) override;

protected:
    void Start() override { RefreshShownValue(); }
    void OnDisable() override { Hide(); }

private:
    void Set(int value, bool notify);
    int value_ = 0;
    Ref<SceneObject> list_;
};

}  // namespace plotwave::platform::ui
