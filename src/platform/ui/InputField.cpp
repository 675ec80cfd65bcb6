/*
 * Holds the text twice, as code points for counting and editing and as UTF-8 for display and
 * events, and rebuilds the second from the first. While focused, Update passes the typed
 * characters to Type and then lets Return call Submit; Type and the setters refresh the graphics
 * through Show.
 */
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace plotwave::platform::ui {

void InputField::SetTextWithoutNotify(std::string text) {
    // Rich-text tags typed by a player stay text: the field reads its text plainly.
    chars_.clear();
    // Text set from code is cut at the limit but does not pass through onValidateInput.
    for (char32_t c : DecodeUtf8(text)) {
        if (characterLimit && chars_.size() >= characterLimit) break;
        chars_.push_back(c);
    }
    text_ = EncodeUtf8(chars_);
    Show();
}

void InputField::SetText(std::string text) {
    const std::string before = text_;
    SetTextWithoutNotify(std::move(text));
    // Compared after the cut: with a limit of 3, setting "abcd" over "abc" notifies nobody.
    if (text_ != before) onValueChanged.Invoke(text_);
}

size_t InputField::Type(std::u32string_view characters) {
    size_t taken = 0;
    for (char32_t c : characters) {
        if (characterLimit && chars_.size() >= characterLimit) break;
        if (c < 0x20 || c == 0x7F) continue;  // control characters never enter the text
        const char32_t accepted = onValidateInput ? onValidateInput(chars_, chars_.size(), c) : c;
        if (accepted == 0) continue;
        chars_.push_back(accepted);
        ++taken;
    }
    if (taken == 0) return 0;
    text_ = EncodeUtf8(chars_);
    Show();
    onValueChanged.Invoke(text_);
    return taken;
}

void InputField::Submit() {
    focused_ = false;
    // A copy, so an onSubmit listener that clears the field still leaves onEndEdit the submitted
    // text.
    const std::string text = text_;
    onSubmit.Invoke(text);
    onEndEdit.Invoke(text);
}

void InputField::Update() {
    if (!focused_ || !IsInteractable()) return;
    const std::u32string_view typed = Input::Current().TextEntered();
    if (!typed.empty()) Type(typed);
    // Focus is tested again because a listener called from Type may have ended it.
    if (focused_ && Input::Current().KeyDown(Key::Return)) Submit();
}

void InputField::Show() {
    if (Text* text = textComponent.Get()) {
        text->richText = false;
        text->SetText(text_);
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

}  // namespace plotwave::platform::ui
