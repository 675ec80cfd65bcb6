#pragma once
// The game-end dialog of the story UI, at the end of an episode or of the drama: replay the last chapter, replay
// the episode from its first chapter, choose another season, go to the drama list. As the chapter-end dialog, its
// buttons run their actions and leave it open; only the stack's CloseAll removes it.
//
//   SetSelectSeasonAction(a)   the select-season button shows only with an action
//   SetVisible(v)              stores v, switches the widget, and shows the drama-list button only with its action

#include <functional>

#include "platform/core/Ref.h"
#include "ui/dialogs/IModalRequest.h"
#include "ui/dialogs/ModalWidgets.h"

namespace plotwave::ui {

class ModalGameEnd : public ModalWidget {
public:
    using Action = std::function<void()>;

    TextRef _message;
    platform::Ref<platform::ui::Button> _restartChapter;
    platform::Ref<platform::ui::Button> _restartEpisode;
    platform::Ref<platform::ui::Button> _selectSeason;
    platform::Ref<platform::ui::Button> _dramaList;

    void SetActions(Action restartChapter, Action restartEpisode, Action dramaList);
    void SetSelectSeasonAction(Action selectSeason);
    void SetVisible(bool visible) override;

    void OnRestartChapter();
    void OnRestartEpisode();
    void OnSelectSeason();
    void OnDramaList();

protected:
    void BindTexts() override;

private:
    Action restartChapter_;
    Action restartEpisode_;
    Action dramaList_;
    Action selectSeason_;
};

// One showing of the game-end dialog; it cannot be cancelled.
class GameEndModalRequest : public IModalRequest {
public:
    GameEndModalRequest(platform::Ref<ModalGameEnd> widget, ModalGameEnd::Action restartChapter,
                        ModalGameEnd::Action restartEpisode, ModalGameEnd::Action selectSeason,
                        ModalGameEnd::Action dramaList);
    void Show() override;
    void Hide() override;
    void Cancel() override {}

private:
    platform::Ref<ModalGameEnd> widget_;
    ModalGameEnd::Action restartChapter_, restartEpisode_, selectSeason_, dramaList_;
};

}  // namespace plotwave::ui
