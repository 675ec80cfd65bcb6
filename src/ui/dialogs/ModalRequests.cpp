/*
 * Each request stores one showing's content and copies it into its widget on every Show, so a
 * dialog covered by another can be shown again from the request alone. Button answers reach the
 * action through the widget; Cancel calls the same action directly with the dismissal value. As
 * the widget may be destroyed first, Show and Hide look it up each time and do nothing when it is
 * gone. The prize and ad requests also manage the widget's hold on a picture.
 */
#include "ui/dialogs/ModalRequests.h"

namespace plotwave::ui {
namespace {

// A copy runs: the answer may close the dialog and with it this request.
template <class... A, class... B>
void Answer(const std::function<void(A...)>& action, B&&... result) {
    // An empty action is skipped. The local copy keeps the callable and its captures alive until
    // the call returns, even if the request is destroyed during it.
    if (auto copy = action) copy(std::forward<B>(result)...);
}

}  // namespace

ConfirmModalRequest::ConfirmModalRequest(platform::Ref<ModalConfirm> widget, std::optional<std::string> caption,
                                         std::string text, std::function<void(bool)> action)
    : WidgetRequest(widget), caption_(std::move(caption)), text_(std::move(text)), action_(std::move(action)) {}
void ConfirmModalRequest::Show() {
    ModalConfirm* w = widget_.Get();
    if (!w) return;
    w->SetCaption(caption_);
    w->SetMessage(text_);
    // The action is written on each Show because another request may have put its own into the
    // same widget since the last one.
    w->SetAction(action_);
    w->SetVisible(true);
}
// Cancel does not touch the widget, so the caller still gets its answer when the widget is gone.
void ConfirmModalRequest::Cancel() { Answer(action_, false); }

MessageModalRequest::MessageModalRequest(platform::Ref<ModalMessage> widget, std::optional<std::string> caption,
                                         std::string text, std::function<void()> action)
    : WidgetRequest(widget), caption_(std::move(caption)), text_(std::move(text)), action_(std::move(action)) {}
void MessageModalRequest::Show() {
    ModalMessage* w = widget_.Get();
    if (!w) return;
    w->SetCaption(caption_);
    w->SetMessage(text_);
    w->SetAction(action_);
    w->SetVisible(true);
}
void MessageModalRequest::Cancel() { Answer(action_); }

InputModalRequest::InputModalRequest(platform::Ref<ModalInput> widget, std::string title, std::string initialText,
                                     int characterLimit, bool closable, std::function<void(TextAnswer)> action)
    : WidgetRequest(widget),
      title_(std::move(title)),
      initialText_(std::move(initialText)),
      characterLimit_(characterLimit),
      closable_(closable),
      action_(std::move(action)) {}
void InputModalRequest::Show() {
    ModalInput* w = widget_.Get();
    if (!w) return;
    w->SetMessage(title_);
    // The limit goes in before the text, so the text is not set under a limit left by an earlier
    // showing.
    w->SetCharacterLimit(characterLimit_);
    w->SetText(initialText_);
    w->SetClosable(closable_);
    w->SetAction(action_);
    w->SetVisible(true);
}
void InputModalRequest::Cancel() {
    // Null marks a dismissal and stays distinct from an empty text. When the dialog is not
    // closable the action is not called at all, so the caller goes on waiting for the OK button.
    if (closable_) Answer(action_, std::nullopt);
}

ListModalRequest::ListModalRequest(platform::Ref<ModalList> widget, std::string title, std::vector<std::string> options,
                                   bool closable, std::function<void(TextAnswer)> action)
    : WidgetRequest(widget),
      title_(std::move(title)),
      options_(std::move(options)),
      closable_(closable),
      action_(std::move(action)) {}
void ListModalRequest::Show() {
    ModalList* w = widget_.Get();
    if (!w) return;
    w->SetMessage(title_);
    // The options are handed over again on every Show, as the widget may have held another
    // request's list in between.
    w->SetOptions(options_);
    w->SetClosable(closable_);
    w->SetAction(action_);
    w->SetVisible(true);
}
void ListModalRequest::Cancel() {
    if (closable_) Answer(action_, std::nullopt);
}

NotEnoughCurrencyModalRequest::NotEnoughCurrencyModalRequest(platform::Ref<ModalNotEnoughRuby> widget,
                                                             std::string message, std::function<void(bool)> action)
    : WidgetRequest(widget), message_(std::move(message)), action_(std::move(action)) {}
void NotEnoughCurrencyModalRequest::Show() {
    ModalNotEnoughRuby* w = widget_.Get();
    if (!w) return;
    w->SetMessage(message_);
    w->SetAction(action_);
    w->SetVisible(true);
}
void NotEnoughCurrencyModalRequest::Cancel() { Answer(action_, false); }

PrizeModalRequest::PrizeModalRequest(platform::Ref<ModalPrize> widget, std::optional<std::string> caption,
                                     std::string text, std::function<void()> action, Picture picture)
    : WidgetRequest(widget),
      caption_(std::move(caption)),
      text_(std::move(text)),
      action_(std::move(action)),
      picture_(std::move(picture)) {}
void PrizeModalRequest::Show() {
    ModalPrize* w = widget_.Get();
    if (!w) return;
    w->SetCaption(caption_);
    w->SetMessage(text_);
    w->SetAction(action_);
    w->SetVisible(true);
    // Set even when null, so that a prize without a picture does not keep one from another
    // request.
    w->SetPicture(picture_);
}
void PrizeModalRequest::Hide() {
    ModalPrize* w = widget_.Get();
    if (!w) return;
    w->SetVisible(false);
    // Only the widget's reference is dropped. The request keeps picture_, which the next Show
    // needs, and a request without a picture has nothing to take back.
    if (picture_) w->SetPicture(nullptr);
}
void PrizeModalRequest::Cancel() { Answer(action_); }

ReviewModalRequest::ReviewModalRequest(platform::Ref<ModalReview> widget, std::function<void(int)> action)
    : WidgetRequest(widget), action_(std::move(action)) {}
void ReviewModalRequest::Show() {
    ModalReview* w = widget_.Get();
    if (!w) return;
    w->SetAction(action_);
    w->SetVisible(true);
}
// Zero is the dismissal value, so an action has to treat it as no rating given.
void ReviewModalRequest::Cancel() { Answer(action_, 0); }

AdModalRequest::AdModalRequest(platform::Ref<ModalAd> widget, Picture picture, std::function<void(bool)> action)
    : widget_(widget), picture_(std::move(picture)), action_(std::move(action)) {}
void AdModalRequest::Show() {
    ModalAd* w = widget_.Get();
    if (!w) return;
    // Hide leaves the black picture in the widget, so the banner has to be put back on each Show,
    // before the widget becomes visible.
    w->SetTexture(picture_);
    w->SetAction(action_);
    w->SetVisible(true);
}
void AdModalRequest::Hide() {
    ModalAd* w = widget_.Get();
    if (!w) return;
    // Without this swap the hidden widget would keep referring to the banner, which
    // MenuModalUI::ShowAd unloads after the answer. The request's own reference remains for a
    // later Show.
    w->SetTexture(platform::Texture2D::Black());
    w->SetVisible(false);
}
void AdModalRequest::Cancel() { Answer(action_, false); }

}  // namespace plotwave::ui
