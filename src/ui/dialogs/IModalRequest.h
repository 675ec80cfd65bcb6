#pragma once
// One showing of one dialog: a request knows its widget (not owned), the content of this showing and its result
// action. The stack (ModalUI) shows and hides it; nothing else calls Show or Hide.

#include <memory>

namespace plotwave::ui {

class IModalRequest {
public:
    virtual ~IModalRequest() = default;
    // Writes all of this request's content and its result action into the widget, then makes it visible: a widget
    // shared by two stacked requests never shows what the other left.
    virtual void Show() = 0;
    // Makes the widget invisible; nothing else changes.
    virtual void Hide() = 0;
    // Answers as the user's dismissal would (the request's cancel value); a request that cannot be dismissed does
    // nothing.
    virtual void Cancel() = 0;
};

// One slot of a stack: the request and whether it is the one shown.
class ModalEntry {
public:
    explicit ModalEntry(std::shared_ptr<IModalRequest> request) : request_(std::move(request)) {}

    bool IsVisible() const { return visible_; }
    // Stores the flag, then shows (true) or hides (false) the request.
    void SetVisible(bool visible) {
        visible_ = visible;
        if (visible) {
            request_->Show();
        } else {
            request_->Hide();
        }
    }
    IModalRequest& Request() const { return *request_; }
    const std::shared_ptr<IModalRequest>& SharedRequest() const { return request_; }

private:
    bool visible_ = false;
    std::shared_ptr<IModalRequest> request_;
};

}  // namespace plotwave::ui
