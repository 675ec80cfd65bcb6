#pragma once
// The story UI's dialog stack: the story's pop-up messages and yes/no questions, picture banners, and the two
// dialogs that close a chapter (chapter end, game end). Only the topmost dialog shows (ModalUI.h).
//
//   ShowMessage      a message; a text that counts as CJK text (looked at itself, whatever the UI's Japanese mode)
//                    loses its markup, is wrapped by the story engine's rules at `_jpCharsPerLine` characters and
//                    keeps its spaces from breaking. The back key runs the OK action.
//   ShowYesNoModal   the confirm widget; yes for true, no for false, at most one of them, once. Back: no.
//   ShowBannerModal  no picture: the cancel action at once, no dialog. Else the banner widget; OK for true, cancel
//                    for false, at most one of them, once. Back: cancel. The picture stays its owner's.
//   ShowChapterEnd, ShowGameEnd   pushed until CloseAll; their buttons run the actions directly, back does
//                    nothing.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "ui/dialogs/ModalUI.h"
#include "ui/dialogs/ModalWidgets.h"
#include "ui/story/ModalChapterEnd.h"
#include "ui/story/ModalGameEnd.h"

namespace plotwave::ui {

class GameModalUI : public ModalUI {
public:
    using Action = std::function<void()>;

    platform::Ref<ModalConfirm> _confirm;
    platform::Ref<ModalChapterEnd> _chapterEnd;
    platform::Ref<ModalGameEnd> _gameEnd;
    platform::Ref<ModalAd> _banner;
    int _jpCharsPerLine = 16;

    void ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK) override;
    void ShowYesNoModal(std::optional<std::string> caption, std::string text, Action onYes, Action onNo);
    void ShowBannerModal(Picture picture, Action onOK, Action onCancel);
    void ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList);
    void ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason, Action dramaList);

    // The message text as ShowMessage shows it.
    std::string MessageText(const std::string& text) const;
};

}  // namespace plotwave::ui
