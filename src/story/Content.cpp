/*
 * Turns story commands into timeline events that show lines, choices and dialogs, and turns the
 * player's answers back into engine jumps. Apply only schedules: the handlers it attaches run
 * later, when the engine plays past them, and write the shown line, the pending tap target and the
 * dialog count that Advance and UpdateModule read. Answers come back through guarded actions,
 * which end in Choose or CloseDialog and from there in Engine::Jump. Restore raises the
 * generation, which makes all earlier actions dead, and resets what the handlers wrote. The view
 * and the callbacks are shared by all instances and may be null, so they are checked at each use.
 */
#include "story/Content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/Utf8.h"
#include "resources/TextureLoader.h"
#include "story/Engine.h"

namespace plotwave::story {

namespace ui = commands::ui;

namespace {

// Length in 16-bit units, as the reading delay counts it (markup tags included).
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    // NextCodePoint moves i past the bytes it read, so the loop needs no step of its own. A
    // character outside the Basic Multilingual Plane adds 2 units, any other adds 1.
    for (size_t i = 0; i < text.size();) units += static_cast<size_t>(platform::Utf16Units(platform::NextCodePoint(text, i)));
    return units;
}

// The evaluated affection as an int; 0 unless the whole value (spaces around it aside) is an integer in range.
int ParseAffection(std::string_view value) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
    int parsed = 0;
    // from_chars stops at the first character it can't use, so the end check is what rejects
    // trailing text: " 42 " gives 42 after trimming, while "12.5" stops at the dot and gives 0. A
    // leading minus is accepted, a leading plus is not.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    return error == std::errc{} && end == value.data() + value.size() && !value.empty() ? parsed : 0;
}

// Lets an unset text be read as an empty one. The empty string is static because a reference is
// returned, which must stay valid after the call.
const std::string& Or(const storage::Text& text) {
    static const std::string empty;
    return text ? *text : empty;
}

// Adds the no-op event of a continuation label right after a stop point: at the command's time, or at the start of
// the new section when the section before ended later (a label before a section's start would be dropped).
std::string AddContinuationLabel(Timeline& timeline, float time) {
    std::string label = Command::NewId();
    const int32_t sectionStart = timeline.SectionStart(timeline.SectionCount() - 1);
    // Compared in milliseconds, as section starts are. The section start turned into float seconds
    // and back can land just below itself, so the loop raises the time by the smallest float step
    // until it no longer does.
    if (!(SecondsToMs(time) >= sectionStart)) {
        time = MsToSeconds(sectionStart);
        while (SecondsToMs(time) < sectionStart) time = std::nextafter(time, std::numeric_limits<float>::infinity());
    }
    timeline.AddEvent(label, time, [](float) {});
    return label;
}

}  // namespace

// What an action handed to the view or the app needs to know whether it may still run.
struct ActionGuard {
    platform::Ref<Content> module;
    uint64_t generation = 0;
    // Guard puts a fresh flag here when it is given none, so Live can read it without a null
    // check.
    std::shared_ptr<bool> spent;  // shared by the actions of which only one may run
};

// --- Process-wide view and callbacks ---------------------------------------------------------------------------

void Content::SetView(std::shared_ptr<IStoryUI> next) {
    view_ = std::move(next);
    // The local copy keeps the view alive through both calls even if one of them leads to view_
    // being replaced. The same pattern is used throughout.
    if (const auto view = view_) {
        view->SetTextBoxVisible(false);
        view->SetReadyIconVisible(false);
    }
}

void Content::SetCallbacks(std::shared_ptr<IStoryAppCallbacks> callbacks) { callbacks_ = std::move(callbacks); }

void Content::SetObjectVariableHook(ObjectVariableSetter setter) { objectVariableSetter_ = std::move(setter); }

// --- Player operations -----------------------------------------------------------------------------------------

void Content::SetAutoMode(bool on) {
    if (autoMode_ == on) return;
    autoMode_ = on;
    if (const auto view = view_) view->SetAuto(on);
}

void Content::SetAutoMode(bool on, bool tapStopsAuto, bool autoStaysOffAfterInput) {
    SetAutoMode(on);
    tapStopsAuto_ = tapStopsAuto;
    autoStaysOffAfterInput_ = autoStaysOffAfterInput;
}

void Content::SetPaused(bool paused) {
    Engine::Instance().SetPaused(paused);
    // paused_ is stored after the callback, so Paused() still gives the old value while OnPause
    // runs.
    if (const auto callbacks = callbacks_) callbacks->OnPause(paused);
    paused_ = paused;
}

void Content::Pause() {
    if (Engine::Instance().IsPlaying()) SetPaused(true);
}

bool Content::Advance() {
    Engine& engine = Engine::Instance();
    // The order of these checks decides what a tap means: a busy engine ignores it, a paused one
    // is only resumed, and open choices or counted dialogs hold the story until they are answered.
    if (engine.IsBusy()) return false;
    if (paused_) {
        SetPaused(false);
        return false;
    }
    if (!engine.IsPlaying() || choicesShown_ || openDialogs_ >= 1) return false;
    // The typing check comes after the skip, so one tap can both run the section to its stop and
    // complete the line. Only when neither had anything to do does the tap move on to the pending
    // target.
    const bool skipped = engine.SkipToStop();
    if (const auto view = view_; view && !view->IsTypingDone()) {
        view->SkipTyping();
        return true;
    }
    if (skipped) return true;
    if (!pendingNextId_) return false;
    // Copied out because the pending target is cleared before the jump. Cleared afterwards, it
    // could wipe a target that was set while the jump ran.
    const std::string next = *pendingNextId_;
    if (const auto callbacks = callbacks_) callbacks->OnInput(next);
    pendingNextId_.reset();
    engine.Jump(next, true);
    return true;
}

void Content::SuspendAuto() {
    // Returning early leaves resumeAuto_ as it was. With two choices in a row, the first turns
    // auto mode off and notes whether to resume; the second finds it already off and must not
    // overwrite that note.
    if (!autoMode_) return;
    SetAutoMode(false);
    resumeAuto_ = !autoStaysOffAfterInput_;
}

void Content::ResumeAuto() {
    // While choices are shown the note is kept, so a later call can still resume auto mode.
    if (!resumeAuto_ || choicesShown_) return;
    resumeAuto_ = false;
    // The setting is checked again because it may have changed since SuspendAuto ran.
    if (!autoStaysOffAfterInput_) SetAutoMode(true);
}

bool Content::Choose(const std::string& commandId, const storage::Text& nextId, const std::string& purchaseId) {
    Engine& engine = Engine::Instance();
    if (!engine.IsPlaying() || engine.IsBusy() || !nextId || nextId->empty()) return false;
    // The app is asked before anything changes, so a refused pick leaves the choices usable.
    if (const auto callbacks = callbacks_; callbacks && !callbacks->OnChoice(commandId, *nextId, purchaseId))
        return false;
    // Playing is checked a second time because the callback may have stopped the engine. The
    // target is then kept for UpdateModule, which jumps once the engine plays again.
    if (engine.IsPlaying()) {
        engine.Jump(*nextId, true);
    } else {
        deferredJumpId_ = nextId;
    }
    return true;
}

// --- IEngineModule ---------------------------------------------------------------------------------------------

void Content::Preload(const CommandList& commands, resources::IResourceRequests& requests) {
    // Requests each banner image under the same string Apply later uses to fetch it, with an unset
    // image as the empty string. The two must stay in step.
    for (const auto& command : commands)
        if (const auto* banner = dynamic_cast<const ui::Banner*>(command.get()))
            requests.Add<resources::TextureLoader>({Or(banner->image)});
    // The set holds bare addresses of commands it doesn't own, and a command of a later state
    // could get the same address. Left in place, such an entry would make a new chat count as
    // answered.
    answeredChats_.clear();
}

bool Content::Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
                    resources::IResourceSource& resources) {
    // This is decided when the command is applied. The view may still be removed before the event
    // runs, which is why the handlers check it again.
    if (!view_) return false;
    const platform::Ref<Content> self(this);
    // Runs `handler` on this module from an event at the command's start, while the module lives.
    auto schedule = [&](auto typed, auto handler) {
        // The event holds the command by shared pointer, so the command outlives the list it came
        // from for as long as the event exists.
        timeline.AddEvent(typed->id, typed->startTime, [self, typed, handler](float) {
            if (Content* module = self.Get()) handler(*module, typed);
        });
    };

    if (auto text = std::dynamic_pointer_cast<ui::Text>(command)) {
        schedule(text, [](Content& m, const std::shared_ptr<ui::Text>& line) {
            m.ShowLine(line);
        });
        return true;
    }
    if (auto hide = std::dynamic_pointer_cast<ui::HideText>(command)) {
        // Only the flag changes here; UpdateModule sees the difference and hides the box on the
        // view. From then on variable changes no longer touch the line either.
        schedule(hide, [](Content& m, const auto&) { m.textShown_ = false; });
        return true;
    }
    if (auto wait = std::dynamic_pointer_cast<ui::WaitInput>(command)) {
        schedule(wait, [](Content& m, const std::shared_ptr<ui::WaitInput>& w) { m.pendingNextId_ = w->nextID; });
        timeline.AddStop();
        return true;
    }
    if (auto choice = std::dynamic_pointer_cast<ui::Choice>(command)) {
        schedule(choice, [](Content& m, const std::shared_ptr<ui::Choice>& c) { m.ShowChoice(c); });
        return true;
    }
    if (auto popup = std::dynamic_pointer_cast<ui::Popup>(command)) {
        // The event has to be added before the stop and the label after it, so the handler
        // captures a shared string that is filled in last. It is read only when the event runs, by
        // which time it holds the id.
        auto label = std::make_shared<std::string>();
        schedule(popup, [label](Content& m, const std::shared_ptr<ui::Popup>& p) { m.OpenPopup(*p, *label); });
        timeline.AddStop();
        *label = AddContinuationLabel(timeline, popup->startTime);
        return true;
    }
    if (auto banner = std::dynamic_pointer_cast<ui::Banner>(command)) {
        // Fetched now, while the resources are at hand, and kept by the event. A null picture is
        // handled in OpenBanner.
        auto picture = resources.Get<resources::TextureRef>(Or(banner->image), {});
        auto label = std::make_shared<std::string>();
        schedule(banner, [label, picture](Content& m, const std::shared_ptr<ui::Banner>& b) {
            m.OpenBanner(b, picture, *label);
        });
        timeline.AddStop();
        *label = AddContinuationLabel(timeline, banner->startTime);
        return true;
    }
    if (auto chat = std::dynamic_pointer_cast<ui::AIChat>(command)) {  // AIYesNoChat too
        auto label = std::make_shared<std::string>();
        schedule(chat, [label](Content& m, const std::shared_ptr<ui::AIChat>& c) { m.OpenChat(c, *label); });
        timeline.AddStop();
        *label = AddContinuationLabel(timeline, chat->startTime);
        return true;
    }
    if (auto question = std::dynamic_pointer_cast<ui::PopupYesNo>(command)) {
        // No continuation label is needed, since each answer brings its own target.
        schedule(question, [](Content& m, const std::shared_ptr<ui::PopupYesNo>& q) { m.OpenYesNo(q); });
        timeline.AddStop();
        return true;
    }
    if (std::dynamic_pointer_cast<ui::ChapterEnd>(command) || std::dynamic_pointer_cast<ui::JumpToChapter>(command) ||
        std::dynamic_pointer_cast<ui::EpisodeEnd>(command)) {
        // Scheduled under the base type, so one handler serves all three commands and EndOfChapter
        // finds out which one it got.
        schedule(command, [](Content& m, const std::shared_ptr<Command>& c) { m.EndOfChapter(*c); });
        timeline.AddStop();
        return true;
    }
    return false;
}

void Content::Restore(Timeline&, const CommandList&, resources::IResourceSource&) {
    // Raised first, so that actions the view might run while its choices and modals are being
    // closed below already find themselves outdated.
    ++generation_;
    paused_ = false;
    // textBoxShown_ is left alone on purpose of the comparison in UpdateModule: if the box is
    // still up, the next update sees the difference and hides it.
    textShown_ = false;
    pendingNextId_.reset();
    shownSpeaker_.reset();
    shownText_.reset();
    currentText_.reset();
    const auto view = view_;
    if (!view) return;
    if (choicesShown_) {
        view->ClearChoices();
        choicesShown_ = false;
    }
    if (openDialogs_ > 0) {
        openDialogs_ = 0;
        view->CloseAllModals();
    }
    deferredJumpId_.reset();
}

void Content::UpdateModule(Timeline& timeline, float) {
    Engine& engine = Engine::Instance();
    const auto view = view_;
    // Pausing hides the box without clearing textShown_, so the same line comes back on resume.
    // The view is told only when the result changes.
    const bool visible = textShown_ && !paused_;
    if (visible != textBoxShown_) {
        textBoxShown_ = visible;
        if (view) view->SetTextBoxVisible(visible);
    }
    if (deferredJumpId_ && engine.IsPlaying()) {
        const std::string target = *deferredJumpId_;
        // Cleared before the jump so that it is taken once. The update ends after it, because the
        // rest would judge the timeline position from before the jump.
        deferredJumpId_.reset();
        engine.Jump(target, true);
        return;
    }
    // The end of the timeline counts as reached within 0.01, and a line still being typed holds it
    // back. Without a view there is no typing to wait for.
    const bool atStop = timeline.GetRemaining() < 0.01f && (!view || view->IsTypingDone());
    if (view && atStop != readyIconShown_) {
        view->SetReadyIconVisible(atStop);
        readyIconShown_ = atStop;
    }
    if (autoMode_ && !engine.IsPaused()) {
        // The delay starts when the line is shown, so typing time counts towards it. Once used up
        // it stays at or below zero until the next line, and Advance is tried on each update at
        // the stop.
        if (autoDelayLeft_ > 0) autoDelayLeft_ -= engine.RealFrameTime();
        if (autoDelayLeft_ <= 0 && atStop) Advance();
    }
    if (paused_ && platform::Input::Current().KeyDown(platform::Key::Escape)) SetPaused(false);
}

// --- Side interfaces -------------------------------------------------------------------------------------------

bool Content::BlocksInput() { return choicesShown_ || openDialogs_ > 0 || deferredJumpId_.has_value(); }

bool Content::OnInput(int, int, int, int) {
    // With tapStopsAuto_ off, a tap during auto mode is an ordinary Advance and auto mode goes on.
    if (autoMode_ && tapStopsAuto_) {
        SetAutoMode(false);
        return true;
    }
    return Advance();
}

void Content::ApplySettings(const storage::PlaybackSettings& settings) {
    if (const auto view = view_) view->SetTextBackgroundAlpha(settings.textBackgroundAlpha);
    // A damaged setting must not make auto mode advance at once.
    const float speed = std::isfinite(settings.autoModeSpeed) ? std::clamp(settings.autoModeSpeed, 0.0f, 1.0f) : 0.5f;
    // A higher speed shortens both delays: 0 gives 3 and 0.05 per unit, 0.5 gives 2 and 0.03 (the
    // initial values of the fields), and 1 gives 1 and 0.01.
    minAutoDelay_ = 3 - 2 * speed;
    autoDelayPerChar_ = 0.05f - 0.04f * speed;
    textAnimation_ = settings.textAnimation;
}

void Content::OnVariablesChanged(const StoryVariables&) {
    if (!currentText_ || !textShown_) return;
    Engine& engine = Engine::Instance();
    std::string speaker = engine.SubstituteVariables(Or(currentText_->speaker));
    std::string text = engine.SubstituteVariables(Or(currentText_->text));
    // Most variables don't occur in the shown line. Without this check any change would set the
    // text again and cut its typing short.
    if (speaker == Or(shownSpeaker_) && text == Or(shownText_)) return;
    shownSpeaker_ = speaker;
    shownText_ = text;
    if (const auto view = view_) {
        view->SetText(speaker, text);
        view->SkipTyping();
    }
}

// Only the settings are copied; auto mode, the shown line and open dialogs start fresh. The
// returned pointer shares ownership with an empty one, so it never deletes the component, and it
// doesn't keep it alive either.
std::shared_ptr<IEngineModule> Content::Create(platform::Transform* parent) {
    platform::SceneObject* object =
        platform::World::Current().CreateObject(Owner().Name(), parent ? &parent->Owner() : nullptr);
    Content* copy = object->AddComponent<Content>();
    copy->tapStopsAuto_ = tapStopsAuto_;
    copy->autoStaysOffAfterInput_ = autoStaysOffAfterInput_;
    copy->minAutoDelay_ = minAutoDelay_;
    copy->autoDelayPerChar_ = autoDelayPerChar_;
    copy->textAnimation_ = textAnimation_;
    // The object tree owns the copy.
    return std::shared_ptr<IEngineModule>(std::shared_ptr<IEngineModule>{}, copy);
}

int Content::GetDepth() {
    // A dynamic_cast of a null pointer gives null, so a missing view and a view that can't be
    // rendered are handled alike here and in the two methods below.
    auto* renderable = dynamic_cast<IRenderableModule*>(view_.get());
    return renderable ? renderable->GetDepth() : 0;
}

void Content::RenderTo(platform::RenderTexture* target) {
    if (auto* renderable = dynamic_cast<IRenderableModule*>(view_.get())) renderable->RenderTo(target);
}

void Content::SetVisible(bool visible) {
    if (auto* renderable = dynamic_cast<IRenderableModule*>(view_.get())) renderable->SetVisible(visible);
}

// --- Commands --------------------------------------------------------------------------------------------------

ActionGuard Content::Guard(std::shared_ptr<bool> spent) {
    return {platform::Ref<Content>(this), generation_, spent ? std::move(spent) : std::make_shared<bool>(false)};
}

Content* Content::Live(const ActionGuard& guard) {
    Content* module = guard.module.Get();
    // An action made at generation 4 stops working once a Restore has raised the module to 5, even
    // if it never ran. The handle is tested first because the other checks read the module.
    if (!module || module->generation_ != guard.generation || *guard.spent) return nullptr;
    return module;
}

StoryAction Content::Once(Handler handler, std::shared_ptr<bool> shared) {
    return [guard = Guard(std::move(shared)), handler = std::move(handler)] {
        Content* module = Live(guard);
        if (!module) return;
        *guard.spent = true;
        // The flag is already set at this point, so if the handler causes this action, or one
        // sharing its flag, to be called again, that call does nothing.
        handler(*module);
    };
}

void Content::ShowLine(const std::shared_ptr<ui::Text>& line) {
    Engine& engine = Engine::Instance();
    textShown_ = true;
    std::string speaker = engine.SubstituteVariables(Or(line->speaker));
    std::string text = engine.SubstituteVariables(Or(line->text));
    const auto view = view_;
    if (view) view->SetText(speaker, text);
    shownSpeaker_ = speaker;
    shownText_ = text;
    currentText_ = line;
    // Shown here rather than at the next update, so text and box appear together. textBoxShown_ is
    // set to match, or UpdateModule would send the same change again.
    if (view) view->SetTextBoxVisible(true);
    textBoxShown_ = true;
    // The longer of the two delays wins. With 2 as the minimum and 0.03 per unit, 50 units would
    // give 1.5 and so wait 2, while 100 units wait 3. The substituted text is what counts.
    autoDelayLeft_ = std::max(minAutoDelay_, autoDelayPerChar_ * static_cast<float>(Utf16Length(text)));
    if (view && (line->disableTyping || !engine.IsPlaying() || !textAnimation_)) view->SkipTyping();
}

void Content::ShowChoice(const std::shared_ptr<ui::Choice>& choice) {
    Engine& engine = Engine::Instance();
    const auto view = view_;
    if (!view) return;
    // An unset or empty condition shows the choice. Leaving before SuspendAuto means that a choice
    // whose condition fails doesn't interrupt auto mode.
    if (choice->condition && !choice->condition->empty() && !engine.Compare(*choice->condition)) return;
    SuspendAuto();
    // Runs until the pick is taken: a refused pick (the app said no, the engine was not playing) may be retried.
    StoryAction onChoice = [guard = Guard(nullptr), choice] {
        Content* module = Live(guard);
        if (!module) return;
        // A pick may clear the buttons, and with them this action: keep what is read after it on the stack.
        const auto spent = guard.spent;
        const auto picked = choice;
        // The flag is set only for a pick that was taken, unlike in Once, which sets it before its
        // handler runs.
        if (module->Choose(Or(picked->id), picked->nextID, Or(picked->purchaseID))) *spent = true;
        module->ResumeAuto();
    };
    view->AddChoice(engine.SubstituteVariables(Or(choice->text)), Or(choice->purchaseID), Or(choice->label),
                    std::move(onChoice));
    // Stays set until Restore clears it, so taps and auto mode are held even after a pick whose
    // jump is deferred.
    choicesShown_ = true;
}

void Content::OpenPopup(const ui::Popup& popup, const std::string& label) {
    SuspendAuto();
    // Counted before the view is checked, because CloseDialog takes one off again on either path.
    ++openDialogs_;
    const auto view = view_;
    if (!view) {
        CloseDialog(label);
        return;
    }
    view->ShowMessage(Or(popup.title), Or(popup.text), Once([label](Content& m) { m.CloseDialog(label); }));
}

void Content::OpenYesNo(const std::shared_ptr<ui::PopupYesNo>& question) {
    SuspendAuto();
    ++openDialogs_;
    const auto view = view_;
    if (!view) {
        // With nobody to answer, neither target can be chosen, so there is no jump and the story
        // stays at its stop point.
        CloseDialog(std::nullopt);
        return;
    }
    // Both buttons share this flag, so the first answer disables the other.
    auto answered = std::make_shared<bool>(false);
    auto answer = [question](const storage::Text& target) {
        return [question, target](Content& m) {
            if (!target || target->empty())
                platform::Log::Warning("Story: the yes/no question '" + Or(question->id) +
                                       "' has no target for this answer; the story holds");
            m.CloseDialog(target);
        };
    };
    view->ShowYesNo(Or(question->title), Or(question->text), Once(answer(question->nextYesID), answered),
                    Once(answer(question->nextNoID), answered));
}

void Content::OpenBanner(const std::shared_ptr<ui::Banner>& banner, std::shared_ptr<platform::Texture2D> picture,
                         const std::string& label) {
    SuspendAuto();
    ++openDialogs_;
    const auto view = view_;
    if (!view || !picture) {
        CloseDialog(label);  // as if cancelled
        return;
    }
    auto answered = std::make_shared<bool>(false);
    StoryAction onOK = Once(
        [banner, label](Content& m) {
            // The link is opened before the dialog closes. OK and cancel both continue at the same
            // label, so the link is the only difference between them.
            if (banner->url && !banner->url->empty()) platform::UrlOpener::Current().Open(*banner->url);
            m.CloseDialog(label);
        },
        answered);
    StoryAction onCancel = Once([label](Content& m) { m.CloseDialog(label); }, answered);
    view->ShowBanner(std::move(picture), std::move(onOK), std::move(onCancel));
}

void Content::OpenChat(const std::shared_ptr<ui::AIChat>& chat, const std::string& label) {
    Engine& engine = Engine::Instance();
    // A chat runs once per state: when the story reaches it again, it goes straight on to the
    // label. It is recorded on opening, not on being answered.
    if (answeredChats_.count(chat.get())) {
        if (engine.IsPlaying()) engine.Jump(label, true);
        return;
    }
    answeredChats_.insert(chat.get());
    SuspendAuto();
    const int affection = ParseAffection(engine.Eval(Or(chat->affection)));
    const auto callbacks = callbacks_;
    if (!callbacks) {  // nobody runs the chat: go on at once
        CloseDialog(label, false);
        return;
    }
    // This action never marks its flag, so the app may report any number of emotions, until a
    // Restore outdates it.
    IStoryAppCallbacks::EmotionAction onEmotion = [guard = Guard(nullptr), chat](const std::string& emotion) {
        if (!Live(guard)) return;
        if (const auto setter = objectVariableSetter_) setter(Or(chat->objectID), "expression", emotion);
    };
    if (auto question = std::dynamic_pointer_cast<ui::AIYesNoChat>(chat)) {
        IStoryAppCallbacks::ResultAction onResult = [guard = Guard(nullptr), question, label](bool yes) {
            Content* module = Live(guard);
            if (!module) return;
            *guard.spent = true;
            // Stores the answer in the story variable named by response: with "liked", a yes runs
            // "liked=1" and a no runs "liked=0". This comes before CloseDialog, so the commands
            // after the jump can already test it.
            if (question->response && !question->response->empty())
                Engine::Instance().ExecuteOnce(question.get(), *question->response + "=" + (yes ? "1" : "0"));
            module->CloseDialog(label, false);
        };
        callbacks->AIYesNoChat(Or(chat->id), Or(chat->text), Or(chat->profile), affection, Or(chat->name),
                               std::move(onEmotion), std::move(onResult));
        return;
    }
    callbacks->AIChat(Or(chat->id), Or(chat->text), Or(chat->profile), affection, Or(chat->name),
                      std::move(onEmotion), Once([label](Content& m) { m.CloseDialog(label, false); }));
}

void Content::CloseDialog(const storage::Text& target, bool counted) {
    // Chats pass false because OpenChat never raised the count; taking one off would release the
    // input block of another open dialog.
    if (counted) openDialogs_ = std::max(0, openDialogs_ - 1);
    Engine& engine = Engine::Instance();
    // Unlike in Choose, a target is not kept for later when the engine isn't playing.
    if (engine.IsPlaying() && target && !target->empty()) engine.Jump(*target, true);
    ResumeAuto();
}

void Content::EndOfChapter(const Command& command) {
    // Plain SetAutoMode rather than SuspendAuto, so no wish to resume is noted here. It happens
    // even when there is no app callback to tell.
    SetAutoMode(false);
    const auto callbacks = callbacks_;
    if (!callbacks) return;
    if (dynamic_cast<const ui::ChapterEnd*>(&command)) {
        callbacks->OnChapterEnd(Or(command.id));
    } else if (const auto* next = dynamic_cast<const ui::JumpToChapter*>(&command)) {
        callbacks->OnNextChapter(Or(command.id), Or(next->chapterId));
    } else if (dynamic_cast<const ui::EpisodeEnd*>(&command)) {
        callbacks->OnEpisodeEnd(Or(command.id));
    }
}

}  // namespace plotwave::story
