/*
 * Fills and shows the chapter-end dialog from a request that keeps the costs and actions until its
 * turn comes. Show hands them to the widget and only then makes it visible, because SetVisible
 * reads the stored drama list action to decide whether that button appears. The button handlers
 * run whatever actions were stored last.
 */
#include "ui/story/ModalChapterEnd.h"

#include <string>

#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {

void ShowButton(const platform::Ref<platform::ui::Button>& button, bool shown) {
    if (platform::ui::Button* b = button.Get()) b->Owner().SetActive(shown);
}

void BindButtonLabel(const platform::Ref<platform::ui::Button>& button) {
    platform::ui::Button* b = button.Get();
    platform::SceneObject* label = b ? b->Owner().FindChild("Text") : nullptr;
    if (label) app::LocalizedText::Bind(label->GetComponent<platform::ui::Text>());
}

void ModalChapterEnd::SetRestartCost(int cost) {
    // The two conditions exclude each other, so one restart button is on at a time: cost 0 shows
    // the free one, cost 3 the ticket one.
    ShowButton(_restartFree, cost < 1);
    ShowButton(_restartTicket, cost > 0);
    SetMessageText(_restartCost, std::to_string(cost));
}

void ModalChapterEnd::SetNextCost(int cost) { SetMessageText(_nextCost, std::to_string(cost)); }

// Replaces all three, so an empty action also removes the one left by an earlier request.
void ModalChapterEnd::SetActions(Action restart, Action next, Action dramaList) {
    restart_ = std::move(restart);
    continue_ = std::move(next);
    dramaList_ = std::move(dramaList);
}

void ModalChapterEnd::SetVisible(bool visible) {
    ModalWidget::SetVisible(visible);
    // An empty action hides the button, so the player is not offered one that does nothing.
    ShowButton(_dramaList, static_cast<bool>(dramaList_));
}

void ModalChapterEnd::OnRestart() { RunAction(restart_); }
void ModalChapterEnd::OnContinue() { RunAction(continue_); }
void ModalChapterEnd::OnDramaList() { RunAction(dramaList_); }

void ModalChapterEnd::BindTexts() {
    BindText(_message);
    for (const auto* button : {&_restartFree, &_restartTicket, &_continue, &_dramaList}) BindButtonLabel(*button);
}

ChapterEndModalRequest::ChapterEndModalRequest(platform::Ref<ModalChapterEnd> widget, int restartCost, int nextCost,
                                               ModalChapterEnd::Action restart, ModalChapterEnd::Action next,
                                               ModalChapterEnd::Action dramaList)
    : widget_(widget),
      restartCost_(restartCost),
      nextCost_(nextCost),
      restart_(std::move(restart)),
      next_(std::move(next)),
      dramaList_(std::move(dramaList)) {}

void ChapterEndModalRequest::Show() {
    ModalChapterEnd* w = widget_.Get();
    if (!w) return;
    w->SetRestartCost(restartCost_);
    w->SetNextCost(nextCost_);
    // Passes copies, so the request keeps its actions and can be shown again after Hide.
    w->SetActions(restart_, next_, dramaList_);
    w->SetVisible(true);
}

void ChapterEndModalRequest::Hide() {
    if (ModalChapterEnd* w = widget_.Get()) w->SetVisible(false);
}

}  // namespace plotwave::ui
