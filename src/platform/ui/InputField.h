#pragma once
// A one-line text entry: a click focuses it, typed characters (Input::TextEntered) pass the per-character
// validation and the character limit, Submit (or the Return key while focused) ends the edit.
//
//   onValidateInput(text so far, insert position, character) returns the character to insert, or 0 to refuse it
//   onValueChanged(text) after every accepted change; onSubmit(text) and onEndEdit(text) when submitted
// The placeholder graphic shows while the text is empty. The text graphic shows the text.

#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    size_t characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
    std::function<char32_t(std::u32string_view text, size_t position, char32_t c)> onValidateInput;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);          // notifies
    void SetTextWithoutNotify(std::string text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField() { focused_ = IsInteractable(); }
    void DeactivateInputField() { focused_ = false; }
    // Types characters as if entered (validation and limit apply); returns how many were taken.
    size_t Type(std::u32string_view characters);
    // Ends the edit: onSubmit, then onEndEdit.
    void Submit();

    void OnPointerClick(const PointerEventData&) override { ActivateInputField(); }

protected:
    void Update() override;
    void Start() override { Show(); }

private:
    void Show();
    std::u32string chars_;
    std::string text_;
    bool focused_ = false;
};

}  // namespace plotwave::platform::ui
