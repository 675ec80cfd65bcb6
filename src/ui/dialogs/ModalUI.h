#pragma once
// The dialog stack of one dialog layer. Code that opens a dialog builds one request (IModalRequest) per showing and
// pushes it; only the topmost dialog is shown, the ones below wait hidden and come back, each with its own content,
// once everything above them has closed.
//
// The result wrapper (PushWithResult), used by every show operation that takes a result action:
//   - the wrapper closes the dialog first (the one below shows again), then runs the caller's action once;
//   - the caller's action may open another dialog: it goes on top of what remains;
//   - a second answer (a double tap, a cancel after an answer) does nothing; CloseAll drops the action unrun;
//   - the request and the wrapper's holder stay alive while the wrapper runs, although closing the dialog removes
//     the entry that owns them, and a widget that answers inside its own Show still closes its dialog.
// Invariants: the layer object (this component's own) is active exactly while the stack is non-empty, and at most
// the topmost entry is visible. Main thread only; handlers and result actions run inside the tap or cancel call.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/dialogs/IModalRequest.h"

namespace plotwave::ui {

class ModalMessage;

class ModalUI : public platform::Component {
public:
    // The message widget of this layer, used in place.
    platform::Ref<ModalMessage> _messagePrefab;

    bool IsOpen() const { return !stack_.empty(); }
    size_t Count() const { return stack_.size(); }
    // Removes every dialog from the top down without running any result action.
    void CloseAll();
    // Cancels the topmost request; true when its dialog went away, false when it stayed or nothing was open.
    bool CancelTopmost();
    // The back key's entry point: CancelTopmost with its answer dropped.
    void CloseTopmost() { CancelTopmost(); }
    // A message dialog (null or empty caption: none shown); onOK runs after it closed, at most once.
    virtual void ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK);

protected:
    // Appends an entry for the request and shows it; its Show has run when this returns.
    std::shared_ptr<ModalEntry> Push(std::shared_ptr<IModalRequest> request);
    // Hides and removes the entry when it is on the stack (by identity), then shows the new topmost; else nothing.
    void CloseModal(const ModalEntry* entry);
    void UpdateVisible();

    // Builds a request with `make(wrapper)` around the caller's `action` and pushes it (see the header comment);
    // `after` runs after the caller's action, on the first answer only. Null when `make` made no request.
    template <class... A, class Make>
    std::shared_ptr<ModalEntry> PushWithResult(std::function<void(A...)> action, Make&& make,
                                               std::function<void()> after = {});

private:
    template <class... A>
    struct ResultHolder {
        platform::Ref<ModalUI> ui;
        std::weak_ptr<ModalEntry> entry;  // weak: the entry owns the request, which owns the wrapper and this
        std::function<void(A...)> action;
        std::function<void()> after;
    };
    void PushEntry(std::shared_ptr<ModalEntry> entry);
    void RebuildLayout();

    std::vector<std::shared_ptr<ModalEntry>> stack_;  // bottom first
};

template <class... A, class Make>
std::shared_ptr<ModalEntry> ModalUI::PushWithResult(std::function<void(A...)> action, Make&& make,
                                                    std::function<void()> after) {
    auto holder = std::make_shared<ResultHolder<A...>>();
    holder->ui = this;
    holder->action = std::move(action);
    holder->after = std::move(after);
    std::function<void(A...)> wrapper = [holder](A... result) {
        const std::shared_ptr<ResultHolder<A...>> keep = holder;  // the lambda may go with its entry below
        if (ModalUI* ui = keep->ui.Get()) {
            if (std::shared_ptr<ModalEntry> entry = keep->entry.lock()) ui->CloseModal(entry.get());
        }
        std::function<void(A...)> caller = std::exchange(keep->action, nullptr);
        std::function<void()> then = std::exchange(keep->after, nullptr);
        if (caller) caller(result...);
        if (then) then();
    };
    std::shared_ptr<IModalRequest> request = std::forward<Make>(make)(std::move(wrapper));
    if (!request) return nullptr;
    auto entry = std::make_shared<ModalEntry>(std::move(request));
    holder->entry = entry;  // before the push: an answer inside Show finds its entry
    PushEntry(entry);
    return entry;
}

}  // namespace plotwave::ui
