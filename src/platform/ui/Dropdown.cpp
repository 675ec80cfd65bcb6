/*
 * Keeps the chosen index within the options and turns clicks into opening and closing the item
 * list. Show builds the items through the two factories and wires each button back to Hide and
 * SetValue; both setters meet in Set, which clamps, stores, refreshes the caption and only then
 * notifies. Whether the dropdown is open is read from list_ alone.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace plotwave::platform::ui {

void Dropdown::Set(int value, bool notify) {
    const int last = static_cast<int>(options.size()) - 1;
    // With no options last is -1, so the upper bound is raised to 0 to keep std::clamp's range
    // valid, and the value becomes 0.
    value = std::clamp(value, 0, std::max(0, last));
    const bool changed = value != value_;
    value_ = value;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get())
        caption->SetText(value_ >= 0 && static_cast<size_t>(value_) < options.size() ? options[static_cast<size_t>(value_)] : "");
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::Show() {
    if (IsExpanded() || !makeItem) return;
    SceneObject* list = makeList ? makeList(*this) : nullptr;
    if (!list) return;
    list_ = list;
    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject* item = makeItem(*list, static_cast<int>(i), options[i]);
        if (!item) continue;
        Button* button = item->GetComponent<Button>();
        if (!button) button = item->AddComponent<Button>();
        button->onClick.AddListener([self = Ref<Dropdown>(this), index = static_cast<int>(i)] {
            if (Dropdown* dropdown = self.Get()) {
                // Closing first means the onValueChanged listeners already see a closed dropdown.
                dropdown->Hide();
                dropdown->SetValue(index);
            }
        });
    }
}

void Dropdown::Hide() {
    if (SceneObject* list = list_.Get()) list->Destroy();
    // Cleared at once because the destruction waits for the end of the frame, while IsExpanded
    // must turn false now.
    list_ = nullptr;
}

}  // namespace plotwave::platform::ui
