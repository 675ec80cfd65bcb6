#pragma once
// The chapter-end dialog of the story UI: replay this chapter (free, or for tickets), continue with the next
// chapter, go to the drama list. Its buttons run their actions and leave the dialog open: it goes only with the
// stack's CloseAll, and a cancel (the back key) leaves it in place.
//
//   SetRestartCost(c)   the free replay button shows for c < 1, the ticket one for c > 0; the cost text is c
//   SetNextCost(c)      the next chapter's cost text is c
//   SetVisible(v)       stores v, switches the widget, and shows the drama-list button only with its action
// When the widget starts it applies its stored flag and binds the message and the four button labels (each
// button's child "Text"; their scene texts are keys). Both replay buttons run the restart action.

#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "ui/dialogs/IModalRequest.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

class ModalChapterEnd : public ModalWidget {
public:
    using Action = std::function<void()>;

    TextRef _message;
    platform::Ref<platform::ui::Button> _restartFree;
    platform::Ref<platform::ui::Button> _restartTicket;
    platform::Ref<platform::ui::Button> _continue;
    platform::Ref<platform::ui::Button> _dramaList;
    TextRef _restartCost;
    TextRef _nextCost;

    void SetRestartCost(int cost);
    void SetNextCost(int cost);
    // Null actions are allowed: their buttons do nothing (and a null drama-list action hides its button).
    void SetActions(Action restart, Action next, Action dramaList);
    void SetVisible(bool visible) override;

    void OnRestart();
    void OnContinue();
    void OnDramaList();

protected:
    void BindTexts() override;

private:
    Action restart_;
    Action continue_;
    Action dramaList_;
};

// One showing of the chapter-end dialog; it cannot be cancelled.
class ChapterEndModalRequest : public IModalRequest {
public:
    ChapterEndModalRequest(platform::Ref<ModalChapterEnd> widget, int restartCost, int nextCost,
                           ModalChapterEnd::Action restart, ModalChapterEnd::Action next,
                           ModalChapterEnd::Action dramaList);
    void Show() override;
    void Hide() override;
    void Cancel() override {}

private:
    platform::Ref<ModalChapterEnd> widget_;
    int restartCost_;
    int nextCost_;
    ModalChapterEnd::Action restart_, next_, dramaList_;
};

// Shared by the chapter-end and game-end widgets:
// binds the label of a button: the text object of its child named "Text";
void BindButtonLabel(const platform::Ref<platform::ui::Button>& button);
// shows or hides a button's object, when there is one;
void ShowButton(const platform::Ref<platform::ui::Button>& button, bool shown);
// runs a copy of a handler's action, when there is one (the action may replace the widget's actions).
inline void RunAction(const std::function<void()>& action) {
    if (auto copy = action) copy();
}

}  // namespace plotwave::ui
