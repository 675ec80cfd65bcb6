/*
 * Keeps the layer's dialogs in a stack whose last element is the one on screen. Pushing and
 * closing both change the stack and then let UpdateVisible bring the widgets in line with it;
 * CloseAll skips that step, which would show each waiting dialog on the way down. Showing, hiding
 * or cancelling a dialog can re-enter these methods, so they hold the entry by shared_ptr across
 * such calls.
 */
#include "ui/dialogs/ModalUI.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "ui/dialogs/ModalRequests.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

std::shared_ptr<ModalEntry> ModalUI::Push(std::shared_ptr<IModalRequest> request) {
    if (!request) return nullptr;
    auto entry = std::make_shared<ModalEntry>(std::move(request));
    PushEntry(entry);
    return entry;
}

void ModalUI::PushEntry(std::shared_ptr<ModalEntry> entry) {
    stack_.push_back(std::move(entry));
    UpdateVisible();
}

void ModalUI::CloseModal(const ModalEntry* entry) {
    auto found = std::find_if(stack_.begin(), stack_.end(),
                              [entry](const std::shared_ptr<ModalEntry>& e) { return e.get() == entry; });
    // An entry that has already left the stack, for example through CloseAll, ends here and the
    // other dialogs keep their state.
    if (found == stack_.end()) return;
    const std::shared_ptr<ModalEntry> closing = *found;  // alive through its own Hide
    closing->SetVisible(false);
    std::erase(stack_, closing);
    UpdateVisible();
}

void ModalUI::UpdateVisible() {
    Owner().SetActive(!stack_.empty());
    if (stack_.empty()) return;
    const std::shared_ptr<ModalEntry> top = stack_.back();
    // With A shown and B just pushed, A is hidden and B shown. Once B closes nothing is visible,
    // so A is shown again. Closing A underneath a visible B returns early.
    auto shown = std::find_if(stack_.begin(), stack_.end(),
                              [](const std::shared_ptr<ModalEntry>& e) { return e->IsVisible(); });
    if (shown != stack_.end() && *shown == top) return;
    if (shown != stack_.end()) {
        const std::shared_ptr<ModalEntry> covered = *shown;
        try {
            covered->SetVisible(false);
        } catch (...) {  // the dialog on top is shown all the same
        }
    }
    top->SetVisible(true);
    RebuildLayout();
}

void ModalUI::RebuildLayout() {
    try {
        platform::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(platform::ui::RectOf(Owner()));
    } catch (...) {
        platform::Log::Exception("Dialogs: rebuilding the dialog layer failed");
    }
}

void ModalUI::CloseAll() {
    if (stack_.empty()) return;
    while (!stack_.empty()) {
        const std::shared_ptr<ModalEntry> entry = stack_.back();
        try {
            entry->SetVisible(false);
        } catch (...) {
            platform::Log::Exception("Dialogs: hiding a dialog failed");
        }
        // Erased by identity, not popped, in case hiding the dialog changed the stack.
        std::erase(stack_, entry);
    }
    Owner().SetActive(false);
    RebuildLayout();
}

bool ModalUI::CancelTopmost() {
    if (stack_.empty()) return false;
    const std::shared_ptr<ModalEntry> top = stack_.back();  // alive while its request answers and closes it
    top->Request().Cancel();
    return stack_.empty() || stack_.back() != top;
}

void ModalUI::ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK) {
    if (!_messagePrefab) {
        platform::Log::Error("Dialogs: this dialog layer has no message widget");
        return;
    }
    // Capturing by reference works because PushWithResult calls this lambda before it returns and
    // does not store it.
    PushWithResult(std::move(onOK), [&](std::function<void()> wrapper) {
        return std::make_shared<MessageModalRequest>(_messagePrefab, std::move(caption), std::move(text),
                                                     std::move(wrapper));
    });
}

}  // namespace plotwave::ui
