/*
 * Hands one showing's actions to the game-end dialog and runs them when its buttons are clicked.
 * The request keeps its own copies, so Show can be called again after Hide. Show installs the
 * actions before it makes the dialog visible, because SetVisible looks at the stored drama-list
 * action to decide whether that button appears.
 */
#include "ui/story/ModalGameEnd.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "ui/story/ModalChapterEnd.h"

namespace plotwave::ui {

void ModalGameEnd::SetActions(Action restartChapter, Action restartEpisode, Action dramaList) {
    restartChapter_ = std::move(restartChapter);
    restartEpisode_ = std::move(restartEpisode);
    dramaList_ = std::move(dramaList);
}

void ModalGameEnd::SetSelectSeasonAction(Action selectSeason) {
    selectSeason_ = std::move(selectSeason);
    // Tests the member, not the parameter, which has been moved from by now and may be left in any
    // valid state.
    ShowButton(_selectSeason, static_cast<bool>(selectSeason_));
}

void ModalGameEnd::SetVisible(bool visible) {
    ModalWidget::SetVisible(visible);
    ShowButton(_dramaList, static_cast<bool>(dramaList_));
}

void ModalGameEnd::OnRestartChapter() { RunAction(restartChapter_); }
void ModalGameEnd::OnRestartEpisode() { RunAction(restartEpisode_); }
void ModalGameEnd::OnSelectSeason() { RunAction(selectSeason_); }
void ModalGameEnd::OnDramaList() { RunAction(dramaList_); }

void ModalGameEnd::BindTexts() {
    BindText(_message);
    for (const auto* button : {&_restartChapter, &_restartEpisode, &_selectSeason, &_dramaList})
        BindButtonLabel(*button);
}

GameEndModalRequest::GameEndModalRequest(platform::Ref<ModalGameEnd> widget, ModalGameEnd::Action restartChapter,
                                         ModalGameEnd::Action restartEpisode, ModalGameEnd::Action selectSeason,
                                         ModalGameEnd::Action dramaList)
    : widget_(widget),
      restartChapter_(std::move(restartChapter)),
      restartEpisode_(std::move(restartEpisode)),
      selectSeason_(std::move(selectSeason)),
      dramaList_(std::move(dramaList)) {}

void GameEndModalRequest::Show() {
    ModalGameEnd* w = widget_.Get();
    if (!w) return;
    // Passed as copies; moving them out of the request would leave a second Show without actions.
    w->SetActions(restartChapter_, restartEpisode_, dramaList_);
    w->SetSelectSeasonAction(selectSeason_);
    w->SetVisible(true);
}

void GameEndModalRequest::Hide() {
    if (ModalGameEnd* w = widget_.Get()) w->SetVisible(false);
}

}  // namespace plotwave::ui
