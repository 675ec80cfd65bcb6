#pragma once
// The story UI presenter: the story engine's view (IStoryUI, and its render-layer side IRenderableModule) over
// the one GameUIView, reporting to the story HUD through IGameUIListener. It keeps no story state: everything it
// shows comes from the calls it receives. Made once by the story HUD and kept across chapters.
//
// Create takes GameUIView::Instance(), installs the backlog report on it and registers the presenter with the
// story engine (Content::SetView), which at once hides the text box and the ready icon; with no listener yet, no
// report goes out. Visibility reports are skipped while no listener is set; choices then price as 0.
//
// Choices: the price shown on a button is read once, when it is added. A tap prices the choice again: below 1 it
// is taken (the engine's action runs); otherwise the listener buys it. While that purchase runs, taps on the list
// are ignored. After a success the choice is priced once more and taken when it prices 0; when it still has a
// price it is not bought again: the list stays open and the error is logged. A failed purchase leaves the list
// open and a later tap buys again. Clearing the list forgets a purchase still running: its answer then does
// nothing.
//
// Backlog: the button asks the listener for the transcript; a blank one (none, empty or only white space)
// opens nothing and reports "closed".
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "story/IEngineModule.h"
#include "story/IStoryUI.h"
#include "ui/story/GameUIView.h"
#include "ui/story/IGameUIListener.h"

namespace plotwave::ui {

class GameUIPresenter final : public story::IStoryUI,
                              public story::IRenderableModule,
                              public std::enable_shared_from_this<GameUIPresenter> {
public:
    using Action = std::function<void()>;

    // The presenter over GameUIView::Instance() (none: every call does nothing), registered with the engine.
    static std::shared_ptr<GameUIPresenter> Create();

    // Set by the story HUD, which outlives the presenter's use or clears it first; null: no reports.
    IGameUIListener* listener = nullptr;

    // --- IStoryUI ---
    void SetTextBoxVisible(bool visible) override;
    void SetText(const std::string& speaker, const std::string& text) override;
    void SetTextBackgroundAlpha(float alpha) override;
    void SkipTyping() override;
    bool IsTypingDone() override;
    void SetAuto(bool on) override;
    void SetReadyIconVisible(bool visible) override;
    void ClearChoices() override;
    void AddChoice(const std::string& text, const std::string& purchaseId, const std::string& label,
                   story::StoryAction onChoice) override {
        AddQuestion(text, purchaseId, label, std::move(onChoice));
    }
    void CloseAllModals() override;
    void ShowMessage(const std::string& title, const std::string& text, story::StoryAction onOK) override;
    void ShowYesNo(const std::string& title, const std::string& text, story::StoryAction onYes,
                   story::StoryAction onNo) override;
    void ShowBanner(std::shared_ptr<platform::Texture2D> image, story::StoryAction onOK,
                    story::StoryAction onCancel) override;

    // --- IRenderableModule (the story UI's render layer) ---
    int GetDepth() override;
    void RenderTo(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;

    // --- Choices ---
    void AddQuestion(const std::string& text, const std::string& purchaseId, const std::string& tag, Action onChoice);
    // A tap on a choice (see the header comment).
    void ProcessQuestion(const std::string& purchaseId, Action onChoice);
    bool PurchaseRunning() const { return purchasing_; }

    // --- For the story HUD ---
    // A handler puts the text box into input mode; null ends it.
    void SetInputHandler(GameTextUI::InputHandler handler);
    void SetJapaneseMode(bool on);
    bool IsJapaneseMode() const;
    // True when the topmost story dialog went away.
    bool CancelTopmostDialog();
    void HideBacklog();
    void ShowChapterEnd(int restartCost, int nextCost, Action restart, Action next, Action dramaList);
    void ShowGameEnd(Action restartChapter, Action restartEpisode, Action selectSeason, Action dramaList);
    // The backlog button (true) and every close (false); installed on the view.
    void OnBacklogVisible(bool visible);

    // None, empty, or only white space.
    static bool IsBlank(const std::optional<std::string>& text);

    GameUIView* View() const { return view_.Get(); }

private:
    GameUIPresenter() = default;
    void TakeAfterPurchase(const std::string& purchaseId, const Action& onChoice);

    platform::Ref<GameUIView> view_;
    bool purchasing_ = false;
    uint64_t listGeneration_ = 0;  // raised by every clear; purchase answers of an older list do nothing
};

}  // namespace plotwave::ui
