/*
 * Turns the story's dialog calls into modal requests and pushes them onto the stack kept by
 * ModalUI. Questions with two outcomes have both actions folded into one bool callback and go
 * through PushWithResult, while the chapter-end and game-end dialogs are pushed plainly with their
 * separate actions. ShowMessage only rewrites its text and leaves the dialog to the base class.
 */
#include "ui/story/GameModalUI.h"

#include <memory>

#include "platform/core/Log.h"
#include "story/RichText.h"
#include "story/TextLayout.h"
#include "ui/dialogs/ModalRequests.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {
namespace {

// One of two actions by the answer; the wrapper around it runs once, so at most one of them does.
std::function<void(bool)> EitherOf(GameModalUI::Action yes, GameModalUI::Action no) {
    return [yes = std::move(yes), no = std::move(no)](bool answer) {
        // An empty action is skipped, so a caller may leave out either answer.
        if (const auto& chosen = answer ? yes : no) chosen();
    };
}

}  // namespace

std::string GameModalUI::MessageText(const std::string& text) const {
    // A width of 0 or less turns wrapping off. Text returned here keeps its markup.
    if (_jpCharsPerLine <= 0 || !story::TextLayout::IsCjkText(text)) return text;
    const std::string plain = story::RichText(text).GetPlainText();
    // Spaces are replaced after wrapping, so WrapLines still meets ordinary spaces.
    return TextSpacing::ReplaceSpacesWithNoBreak(story::TextLayout::WrapLines(plain, _jpCharsPerLine));
}

void GameModalUI::ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK) {
    ModalUI::ShowMessage(std::move(caption), MessageText(text), std::move(onOK));
}

void GameModalUI::ShowYesNoModal(std::optional<std::string> caption, std::string text, Action onYes, Action onNo) {
    if (!_confirm) {
        platform::Log::Error("Story UI: the dialog layer has no confirm widget");
        return;
    }
    // The builder borrows the parameters by reference and moves them out, so it must run during
    // this call and no more than once.
    PushWithResult(EitherOf(std::move(onYes), std::move(onNo)), [&](std::function<void(bool)> wrapper) {
        return std::make_shared<ConfirmModalRequest>(_confirm, std::move(caption), std::move(text), std::move(wrapper));
    });
}

void GameModalUI::ShowBannerModal(Picture picture, Action onOK, Action onCancel) {
    // A missing widget also ends as a cancel, run before this call returns. Only that case is
    // logged, as a null picture is an accepted input.
    if (!picture || !_banner) {
        if (picture) platform::Log::Error("Story UI: the dialog layer has no banner widget");
        if (onCancel) onCancel();
        return;
    }
    PushWithResult(EitherOf(std::move(onOK), std::move(onCancel)), [&](std::function<void(bool)> wrapper) {
        return std::make_shared<AdModalRequest>(_banner, std::move(picture), std::move(wrapper));
    });
}

void GameModalUI::ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList) {
    if (!_chapterEnd) {
        platform::Log::Error("Story UI: the dialog layer has no chapter-end widget");
        return;
    }
    Push(std::make_shared<ChapterEndModalRequest>(_chapterEnd, restartCost, nextCost, std::move(restart),
                                                  std::move(next), std::move(dramaList)));
}

void GameModalUI::ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason, Action dramaList) {
    if (!_gameEnd) {
        platform::Log::Error("Story UI: the dialog layer has no game-end widget");
        return;
    }
    Push(std::make_shared<GameEndModalRequest>(_gameEnd, std::move(restartChapter), std::move(restartEpisode),
                                               std::move(selectSeason), std::move(dramaList)));
}

}  // namespace plotwave::ui
