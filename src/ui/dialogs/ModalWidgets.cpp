/*
 * Implements the widgets behind the dialogs: setters write one showing's content into the scene
 * components, and the button handlers turn the state of those components into an answer for the
 * stored action. Start, SetVisible and BindTexts form the shared life cycle, which the input,
 * review and banner widgets extend with their own steps. Scene references may be empty, so a part
 * the layer lacks is skipped and the rest of the dialog still works.
 */
#include "ui/dialogs/ModalWidgets.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {
namespace {

// Shows or hides the object of a component, when there is one.
template <class T>
void SetShown(const platform::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) c->Owner().SetActive(shown);
}

}  // namespace

// --- common -----------------------------------------------------------------------------------------------------

void ModalWidget::SetVisible(bool visible) {
    visible_ = visible;
    // The flag is written even when the object needs no switch, because the two can differ:
    // IsVisible reports the flag, not the state of the object.
    if (Owner().ActiveSelf() != visible) Owner().SetActive(visible);
}

void ModalWidget::Start() {
    // A widget left active in the scene but never shown still has visible_ false, so this hides
    // it. One shown before its start stays on.
    SetVisible(visible_);
    BindTexts();
}

void ModalWidget::SetCaptionText(const TextRef& caption, const std::optional<std::string>& text) {
    platform::ui::Text* t = caption.Get();
    if (!t) return;
    // A null caption writes an empty string, so the caption of an earlier showing does not linger
    // in the hidden text.
    t->SetText(text.value_or(std::string()));
    t->Owner().SetActive(text && !text->empty());
}

void ModalWidget::SetMessageText(const TextRef& message, const std::string& text) {
    if (platform::ui::Text* t = message.Get()) t->SetText(text);
}

void ModalWidget::BindText(const TextRef& text) { app::LocalizedText::Bind(text.Get()); }

// --- confirm, message -------------------------------------------------------------------------------------------

void ModalConfirm::OnOK() {
    if (auto action = action_) action(true);
}
void ModalConfirm::OnCancel() {
    if (auto action = action_) action(false);
}
void ModalConfirm::BindTexts() {
    BindText(_confirmText);
    BindText(_cancelText);
}

void ModalMessage::OnOK() {
    if (auto action = action_) action();
}
void ModalMessage::BindTexts() { BindText(_buttonText); }

// --- input ------------------------------------------------------------------------------------------------------

bool ModalInput::Accepts(char32_t c) {
    // The two tests cover letters and decimal digits only: '7' passes, while '½' is a number but
    // not a decimal digit and is refused.
    const auto code = static_cast<UChar32>(c);
    return u_isalpha(code) || u_isdigit(code);
}

void ModalInput::Start() {
    if (platform::ui::InputField* field = _inputField.Get()) {
        // Returning 0 drops the typed character. The validator captures nothing, so it does not
        // depend on the lifetime of this widget.
        field->onValidateInput = [](std::u32string_view, size_t, char32_t c) -> char32_t { return Accepts(c) ? c : 0; };
    }
    ModalWidget::Start();
}

void ModalInput::SetCharacterLimit(int limit) {
    // A limit of -1 becomes 0 here; cast directly to size_t it would turn into a huge number.
    if (platform::ui::InputField* field = _inputField.Get()) field->characterLimit = limit > 0 ? static_cast<size_t>(limit) : 0;
}

void ModalInput::SetText(const std::string& text) {
    if (platform::ui::InputField* field = _inputField.Get()) field->SetText(text);
}

void ModalInput::SetClosable(bool closable) {
    closable_ = closable;
    SetShown(_closeBtn, closable);
    SetShown(_backBtn, closable);
}

void ModalInput::OnOK() {
    platform::ui::InputField* field = _inputField.Get();
    // Without a field the answer is an empty string, not null, because null tells the caller that
    // the dialog was closed.
    if (auto action = action_) action(field ? field->GetText() : std::string());
}

void ModalInput::OnClose() {
    // Hiding the buttons does not stop a direct call to OnClose, so the flag is tested here as
    // well.
    if (!closable_) return;
    if (auto action = action_) action(std::nullopt);
}

void ModalInput::BindTexts() { BindText(_buttonText); }

// --- list -------------------------------------------------------------------------------------------------------

void ModalList::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    if (platform::ui::Dropdown* dropdown = _dropDown.Get()) {
        // The dropdown gets a copy in the same order, so its selected index can be used on
        // options_ in OnOK.
        dropdown->options = options_;
        dropdown->RefreshShownValue();
    }
}

void ModalList::SetClosable(bool closable) {
    closable_ = closable;
    SetShown(_closeBtn, closable);
    SetShown(_backBtn, closable);
}

void ModalList::OnOK() {
    auto action = action_;
    if (!action) return;
    const int index = _dropDown ? _dropDown->Value() : -1;
    // The sign is tested before the cast, so the -1 of a missing dropdown never becomes a large
    // index. With three options, index 2 answers the third string and index 4 answers null.
    if (index >= 0 && static_cast<size_t>(index) < options_.size()) {
        action(options_[static_cast<size_t>(index)]);
    } else {
        action(std::nullopt);
    }
}

void ModalList::OnClose() {
    if (!closable_) return;
    if (auto action = action_) action(std::nullopt);
}

void ModalList::BindTexts() { BindText(_buttonText); }

// --- not enough rubies or tickets -------------------------------------------------------------------------------

void ModalNotEnoughRuby::OnOK() {
    if (auto action = action_) action(true);
}

void ModalNotEnoughRuby::BindTexts() {
    BindText(_buttonText);
    // The message may hold either a text key from the scene or a finished sentence from
    // SetMessage. It is bound only when Has knows it as a key; other text is left as it stands.
    if (_message && app::LocalizedText::Has(_message->GetText())) BindText(_message);
}

// --- prize ------------------------------------------------------------------------------------------------------

void ModalPrize::SetPicture(const Picture& picture) {
    if (platform::ui::RawImage* custom = _customIcon.Get()) {
        // Assigned for a null picture too, so that the picture of an earlier showing is replaced.
        custom->SetTexture(picture);
        custom->Owner().SetActive(picture != nullptr);
    }
    SetShown(_icon, picture == nullptr);
}

void ModalPrize::OnOK() {
    if (auto action = action_) action();
}
void ModalPrize::BindTexts() { BindText(_buttonText); }

// --- review -----------------------------------------------------------------------------------------------------

void ModalReview::Start() {
    // Clears the stars and also attaches their listeners for the first time; without this call a
    // tap on a star would not reach OnStar.
    OnStar(-1);
    ModalWidget::Start();
}

void ModalReview::SetVisible(bool visible) {
    // The stars are cleared on hiding, so an action that closes the dialog must use the number it
    // was given: StarsOn is 0 by then.
    if (!visible) OnStar(-1);
    ModalWidget::SetVisible(visible);
}

// Listeners are removed first and added again last, so each star has exactly one however often
// this runs. The new toggle value is ignored and only the index counts: with four stars lit,
// tapping the second one calls OnStar(1), which leaves the first two on and makes StarsOn 2.
void ModalReview::OnStar(int k) {
    for (const auto& star : _stars) {
        if (star) star->onValueChanged.RemoveAllListeners();
    }
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (platform::ui::Toggle* star = _stars[i].Get()) star->SetIsOnWithoutNotify(static_cast<int>(i) <= k);
    }
    for (size_t i = 0; i < _stars.size(); ++i) {
        platform::ui::Toggle* star = _stars[i].Get();
        if (!star) continue;
        // The listener holds a Ref instead of a plain pointer, so a change that arrives after the
        // widget is gone does nothing.
        star->onValueChanged.AddListener([self = platform::Ref<ModalReview>(this), index = static_cast<int>(i)](bool) {
            if (ModalReview* review = self.Get()) review->OnStar(index);
        });
    }
}

int ModalReview::StarsOn() const {
    return static_cast<int>(std::count_if(_stars.begin(), _stars.end(),
                                          [](const platform::Ref<platform::ui::Toggle>& s) { return s && s->IsOn(); }));
}

void ModalReview::OnOK() {
    if (auto action = action_) action(StarsOn());
}
void ModalReview::OnClose() {
    // Closing gives the same 0 as submitting with no star lit, so the action cannot tell the two
    // apart.
    if (auto action = action_) action(0);
}
void ModalReview::BindTexts() {
    BindText(_caption);
    BindText(_message);
    BindText(_submitText);
    BindText(_cancelText);
}

// --- banner -----------------------------------------------------------------------------------------------------

void ModalAd::SetTexture(const Picture& picture) {
    if (platform::ui::RawImage* image = _image.Get()) image->SetTexture(picture);
    FitImage();
}

void ModalAd::SetVisible(bool visible) {
    ModalWidget::SetVisible(visible);
    // Fitted again on each change of visibility, because the rectangle's width may have changed
    // since the texture was set.
    FitImage();
}

void ModalAd::FitImage() {
    platform::ui::RawImage* image = _image.Get();
    platform::ui::RectTransform* rect = _rect.Get();
    if (!image || !rect || !image->GetTexture()) return;
    const platform::Texture& texture = *image->GetTexture();
    // Keeps the division below from dividing by zero; the image then keeps its present size.
    if (texture.Width() <= 0) return;
    const float width = rect->GetRect().width;
    // A 1200 by 400 texture in a rectangle 600 wide gives 600 * 400 / 1200, a height of 200. The
    // casts keep the ratio in floating point.
    platform::ui::RectOf(image->Owner())
        .SetSizeDelta({width, width * static_cast<float>(texture.Height()) / static_cast<float>(texture.Width())});
}

void ModalAd::OnOK() {
    if (auto action = action_) action(true);
}
void ModalAd::OnClose() {
    if (auto action = action_) action(false);
}

}  // namespace plotwave::ui
