#pragma once
// Content: the story module of the dialogue and of everything that waits for the player. It never draws: it drives
// the story UI through IStoryUI (one process-wide view) and tells the app through IStoryAppCallbacks (one
// process-wide callback object), both in IStoryUI.h.
//
// Index: process-wide view and callbacks · player operations · IEngineModule · side interfaces · state
//
// Commands (each one Timeline event at its start time under its id; "stop" = a stop point after it;
// "label" = a continuation label, a fresh id with a no-op event opening the next section, which the command's
// answer jumps to):
//   Text                 show the line                     HideText   the line is no longer current
//   WaitInput    stop    the next tap continues at nextID
//   Choice, PremiumChoice      add a button (when its condition holds); picking it runs Choose
//   Popup, Banner        stop, label                       PopupYesNo stop; continues at nextYesID / nextNoID
//   AIChat, AIYesNoChat  stop, label                       ChapterEnd, JumpToChapter, EpisodeEnd  stop; the app
// With no view set nothing is taken, so these commands stay on the timeline as plain jump labels. TextArrow is
// run by no module.
//
// A tap (Advance): the first one on a running section runs it to its stop point, the next completes the typing,
// the one after continues at the WaitInput's nextID (after telling the app). In auto mode a tap only stops auto
// mode; while paused it only resumes. While choices or dialogs are open, or a choice's jump is deferred, taps
// reach no module (BlocksInput).
//
// Actions handed to the view and the app keep a handle to this module and to the state that made them: run after
// the module is gone, after a later Restore, or a second time, they do nothing.
//
// Registered at the front of the module list (order −100) while enabled. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "story/Commands.h"
#include "story/EngineModuleComponent.h"
#include "story/IStoryUI.h"

namespace plotwave::story {

struct ActionGuard;

class Content final : public EngineModuleComponent<Content, -100>,
                      public IInputModule,
                      public ISettingsListener,
                      public IVariablesListener,
                      public IAutoModeModule,
                      public IModuleFactory,
                      public IRenderableModule {
public:
    // Sets a variable of a 2D scene object: (object id, key, value) → false when no such object. The scene module
    // installs it; without it a chat's emotions are dropped.
    using ObjectVariableSetter =
        std::function<bool(const std::string& objectId, const std::string& key, const std::string& value)>;

    // --- Process-wide view and callbacks -------------------------------------------------------------------

    // Stores the view (null: none), then hides its text box and ready indicator.
    static void SetView(std::shared_ptr<IStoryUI> view);
    static const std::shared_ptr<IStoryUI>& View() { return view_; }
    // Stores the app's callback object (null: none).
    static void SetCallbacks(std::shared_ptr<IStoryAppCallbacks> callbacks);
    static const std::shared_ptr<IStoryAppCallbacks>& Callbacks() { return callbacks_; }
    static void SetObjectVariableHook(ObjectVariableSetter setter);

    // --- Player operations ---------------------------------------------------------------------------------

    bool AutoMode() const { return autoMode_; }
    // Nothing when unchanged; else stores it and shows it on the view's auto button.
    void SetAutoMode(bool on);
    bool Paused() const { return paused_; }
    // Pauses or resumes the engine, tells the app, stores it.
    void SetPaused(bool paused);
    // The text box's close button: pauses while the engine plays; the text box stays hidden until a tap or the
    // back key resumes.
    void Pause();
    // A tap (or auto mode); true when it was used.
    bool Advance();
    // Around a prompt: auto mode off, and back on afterwards only when auto mode is not to stay off after input.
    void SuspendAuto();
    void ResumeAuto();
    // A picked choice: tells the app (which may refuse it) and jumps to `nextId`, or once the engine plays again
    // when the app stopped it. Nothing unless the engine plays, is not preparing a state and `nextId` is set.
    // True when the pick was taken (jumped or deferred).
    bool Choose(const std::string& commandId, const storage::Text& nextId, const std::string& purchaseId);

    // --- IEngineModule ---------------------------------------------------------------------------------------

    // A TextureLoader for every Banner's image; forgets the chats answered in the previous state.
    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override;
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
    // A clean text box, no choices, no dialogs, no pending tap target; actions handed out before do nothing.
    void Restore(Timeline& timeline, const CommandList& commands, resources::IResourceSource& resources) override;
    void UpdateModule(Timeline& timeline, float dt) override;

    // --- Side interfaces -------------------------------------------------------------------------------------

    bool BlocksInput() override;
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
    // Text box alpha; reading delays from autoModeSpeed (clamped to 0..1, non-finite as 0.5); typing on or off.
    void ApplySettings(const storage::PlaybackSettings& settings) override;
    // A shown line whose substitution changed is replaced at once, without typing.
    void OnVariablesChanged(const StoryVariables& variables) override;
    void SetAutoMode(bool on, bool tapStopsAuto, bool autoStaysOffAfterInput) override;
    // A copy of this module's object under `parent`; the object tree owns it.
    std::shared_ptr<IEngineModule> Create(platform::Transform* parent) override;
    int GetDepth() override;
    void RenderTo(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;

    // --- State (read by tests and the UI) --------------------------------------------------------------------

    bool TextShown() const { return textShown_; }
    bool ChoicesShown() const { return choicesShown_; }
    int OpenDialogs() const { return openDialogs_; }
    const storage::Text& PendingNextId() const { return pendingNextId_; }
    const storage::Text& DeferredJumpId() const { return deferredJumpId_; }
    float AutoDelayLeft() const { return autoDelayLeft_; }
    float MinAutoDelay() const { return minAutoDelay_; }
    float AutoDelayPerChar() const { return autoDelayPerChar_; }

private:
    using Handler = std::function<void(Content&)>;
    // What an action handed out remembers: this module, the state that made it, and whether it (or the one other
    // action it shares `spent` with) already ran.
    ActionGuard Guard(std::shared_ptr<bool> spent);
    // The module the action may still run on, or null.
    static Content* Live(const ActionGuard& guard);
    // A one-shot action: runs `handler` once while Live. Actions made with the same `shared` flag run one of them.
    StoryAction Once(Handler handler, std::shared_ptr<bool> shared = nullptr);

    void ShowLine(const std::shared_ptr<commands::ui::Text>& line);
    void ShowChoice(const std::shared_ptr<commands::ui::Choice>& choice);
    void OpenPopup(const commands::ui::Popup& popup, const std::string& label);
    void OpenYesNo(const std::shared_ptr<commands::ui::PopupYesNo>& popup);
    void OpenBanner(const std::shared_ptr<commands::ui::Banner>& banner,
                    std::shared_ptr<platform::Texture2D> picture, const std::string& label);
    void OpenChat(const std::shared_ptr<commands::ui::AIChat>& chat, const std::string& label);
    // A dialog closed: one fewer open (never below 0), continue at `target` when set and the engine plays, resume
    // auto mode.
    // `counted` false for chats, which the dialog count leaves out.
    void CloseDialog(const storage::Text& target, bool counted = true);
    void EndOfChapter(const Command& command);

    static inline std::shared_ptr<IStoryUI> view_;
    static inline std::shared_ptr<IStoryAppCallbacks> callbacks_;
    static inline ObjectVariableSetter objectVariableSetter_;

    bool tapStopsAuto_ = true;
    bool autoStaysOffAfterInput_ = true;
    float minAutoDelay_ = 2;
    float autoDelayPerChar_ = 0.03f;
    float autoDelayLeft_ = 0;
    bool textAnimation_ = true;
    bool resumeAuto_ = false;
    bool paused_ = false;
    bool textShown_ = false;
    bool textBoxShown_ = false;
    bool choicesShown_ = false;
    int openDialogs_ = 0;
    storage::Text pendingNextId_;
    storage::Text deferredJumpId_;
    bool readyIconShown_ = false;
    std::shared_ptr<commands::ui::Text> currentText_;
    storage::Text shownSpeaker_;
    storage::Text shownText_;
    bool autoMode_ = false;
    std::set<const Command*> answeredChats_;

    uint64_t generation_ = 0;  // raised by every Restore; actions made before it do nothing
};

}  // namespace plotwave::story
