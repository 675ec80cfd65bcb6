#pragma once
// The requests of the standard dialogs: the content and result action of one showing. Show writes all of it into
// the widget, then makes the widget visible; Hide only hides it; Cancel answers as the user's dismissal would.
// A widget that is gone (destroyed with its scene) makes a request that shows nothing.
//
//   request                         Cancel answers
//   ConfirmModalRequest             false
//   MessageModalRequest             (OK)
//   InputModalRequest               null when closable; nothing otherwise
//   ListModalRequest                null when closable; nothing otherwise
//   NotEnoughCurrencyModalRequest   false
//   PrizeModalRequest               (OK); Hide also drops the widget's hold on the picture
//   ReviewModalRequest              0
//   AdModalRequest                  false; Hide also shows the built-in black picture, dropping the banner's

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/dialogs/IModalRequest.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

// Hides its widget; the common part of every standard request.
template <class Widget>
class WidgetRequest : public IModalRequest {
public:
    explicit WidgetRequest(platform::Ref<Widget> widget) : widget_(widget) {}
    void Hide() override {
        if (Widget* w = widget_.Get()) w->SetVisible(false);
    }

protected:
    platform::Ref<Widget> widget_;
};

class ConfirmModalRequest : public WidgetRequest<ModalConfirm> {
public:
    ConfirmModalRequest(platform::Ref<ModalConfirm> widget, std::optional<std::string> caption, std::string text,
                        std::function<void(bool)> action);
    void Show() override;
    void Cancel() override;

private:
    std::optional<std::string> caption_;
    std::string text_;
    std::function<void(bool)> action_;
};

class MessageModalRequest : public WidgetRequest<ModalMessage> {
public:
    MessageModalRequest(platform::Ref<ModalMessage> widget, std::optional<std::string> caption, std::string text,
                        std::function<void()> action);
    void Show() override;
    void Cancel() override;

private:
    std::optional<std::string> caption_;
    std::string text_;
    std::function<void()> action_;
};

class InputModalRequest : public WidgetRequest<ModalInput> {
public:
    InputModalRequest(platform::Ref<ModalInput> widget, std::string title, std::string initialText, int characterLimit,
                      bool closable, std::function<void(TextAnswer)> action);
    void Show() override;
    void Cancel() override;

private:
    std::string title_, initialText_;
    int characterLimit_;
    bool closable_;
    std::function<void(TextAnswer)> action_;
};

class ListModalRequest : public WidgetRequest<ModalList> {
public:
    ListModalRequest(platform::Ref<ModalList> widget, std::string title, std::vector<std::string> options,
                     bool closable, std::function<void(TextAnswer)> action);
    void Show() override;
    void Cancel() override;

private:
    std::string title_;
    std::vector<std::string> options_;
    bool closable_;
    std::function<void(TextAnswer)> action_;
};

// For the ruby widget and the ticket widget alike.
class NotEnoughCurrencyModalRequest : public WidgetRequest<ModalNotEnoughRuby> {
public:
    NotEnoughCurrencyModalRequest(platform::Ref<ModalNotEnoughRuby> widget, std::string message,
                                  std::function<void(bool)> action);
    void Show() override;
    void Cancel() override;

private:
    std::string message_;
    std::function<void(bool)> action_;
};

class PrizeModalRequest : public WidgetRequest<ModalPrize> {
public:
    PrizeModalRequest(platform::Ref<ModalPrize> widget, std::optional<std::string> caption, std::string text,
                      std::function<void()> action, Picture picture = nullptr);
    void Show() override;
    // Also lets the widget go of the picture: a covered dialog gets it back from its next Show.
    void Hide() override;
    void Cancel() override;

private:
    std::optional<std::string> caption_;
    std::string text_;
    std::function<void()> action_;
    Picture picture_;  // held until the request goes, with its dialog
};

class ReviewModalRequest : public WidgetRequest<ModalReview> {
public:
    ReviewModalRequest(platform::Ref<ModalReview> widget, std::function<void(int)> action);
    void Show() override;
    void Cancel() override;

private:
    std::function<void(int)> action_;
};

class AdModalRequest : public IModalRequest {
public:
    AdModalRequest(platform::Ref<ModalAd> widget, Picture picture, std::function<void(bool)> action);
    void Show() override;
    void Hide() override;
    void Cancel() override;

private:
    platform::Ref<ModalAd> widget_;
    Picture picture_;
    std::function<void(bool)> action_;
};

}  // namespace plotwave::ui
