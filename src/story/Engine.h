#pragma once
// Engine: the story player's core. It owns the ordered list of story modules, turns the states of a chapter into
// playing timelines and moves between states and labels, and steps everything once per frame.
//
// Index: instance · modules · frame step · chapter, states and jumps · variables · inspection
//
// A state is prepared in this order: its commands are expanded (CommandExpander); every module requests what they
// need into a new ResourceCache; the new cache takes over what the previous state's cache still holds (when the
// resource provider is the same) and loads; then every module schedules the commands on a new Timeline, whose
// time-0 event restores the modules. A command no module takes but that has an id stays on the timeline as a jump
// label. Preparation may finish inside the call or frames later; meanwhile the engine is busy and drops jumps.
//
// Replays: positioning a state at a command (resuming a save, a jump to a label) replays what lies before it so the
// modules can rebuild what is on screen. While an entry is replayed IsPlaying() is false, and jumps and once-only
// assignments requested by it do nothing: a sought-over jump does not jump, and `count++` does not run again.
// Resuming at a command of the section a state starts in plays the state from its beginning, and what lies before
// the command is replayed as it plays.
//
// Jumps requested from inside a timeline event the engine is firing wait until that firing has returned, and then
// run; the engine is not playing meanwhile, and further jumps requested before it runs are dropped.
//
// Calls to the modules: every operation reaches the modules through one walk, `CallModules<I>(what, op)` (or
// `CallEach` over a list a preparation keeps): in list order, over a snapshot that survives registrations,
// removals and resets meanwhile (a module removed during the walk is skipped, one added waits for the next walk),
// only modules that implement I, and a throw is logged as "Story: a module failed <what>: ..." before the walk goes
// on; an `op` that returns true ends the walk (a tap taken). Side interfaces are looked up once, when a module
// registers (register it fully constructed). A new operation is one line in Engine.cpp:
//
//   void Engine::SetVolume(float volume) {
//       CallModules<IAudioModule>("to set the volume", [&](IAudioModule& m) { m.SetVolume(volume); });
//   }
//
// and a new side interface (declared in IEngineModule.h) is one more entry in `SideInterfaces` below.
//
// Main thread only. Modules may call back into the engine from every callback.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "resources/ResourceCache.h"
#include "resources/ResourceProvider.h"
#include "storage/PlaybackSettings.h"
#include "storage/Record.h"
#include "storage/SaveStore.h"
#include "story/Chapter.h"
#include "story/ExpressionEvaluator.h"
#include "story/IEngineModule.h"
#include "story/Timeline.h"

namespace plotwave::platform {
class Texture;
}  // namespace plotwave::platform

namespace plotwave::story {

// What the frame step needs to know about the pointer in this frame.
struct PointerFrame {
    bool pressedThisFrame = false;  // the primary button (or a touch) went down in this frame
    float x = 0;                    // screen pixels
    float y = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    bool overUi = false;  // over a user-interface element (also a touch that began in this frame)
};
using PointerSource = std::function<PointerFrame()>;

// The story variables are also the save store's source (IStoryVariables).
class Engine final : public storage::IStoryVariables {
public:
    using OnReady = std::function<void()>;

    // --- Instance ----------------------------------------------------------------------------------------------

    // The process-wide engine, made on first use (the form of platform/core/ProcessWide.h; `Current()` names the
    // playing timeline). Tests install a fresh one with `Engine::Scoped engine;`.
    static Engine& Instance() { return platform::ProcessWide<Engine>::Get(); }
    static std::shared_ptr<Engine> Replace(std::shared_ptr<Engine> engine) {
        return platform::ProcessWide<Engine>::Replace(std::move(engine));
    }
    using Scoped = platform::ScopedCurrent<Engine>;

    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Modules -----------------------------------------------------------------------------------------------

    // Enables or disables the frame step and tells every module, in list order. From a disable until the modules
    // have been told of the next enable, registrations are ignored; while the modules are told (either way),
    // unregistrations are ignored too.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Adds a module: nothing while disabled; when a module of the same exact type is registered, it stays unless
    // `replace` (which removes it); order < 0 puts the module first, otherwise last. The engine does not own a
    // module given by pointer (a component unregisters itself before it goes); it shares one given by shared_ptr.
    template <class T>
    void RegisterModule(T* module, bool replace = false, int order = 0) {
        Register(std::shared_ptr<IEngineModule>(std::shared_ptr<IEngineModule>{}, module), typeid(T), replace, order);
    }
    template <class T>
    void RegisterModule(std::shared_ptr<T> module, bool replace = false, int order = 0) {
        Register(std::shared_ptr<IEngineModule>(std::move(module)), typeid(T), replace, order);
    }
    // Removes the module (nothing while the modules are told of SetEnabled, or when it is not registered).
    void UnregisterModule(IEngineModule* module);

    // Appends a module that offers taps to `handler`. Only one extra input handler can be registered at a time:
    // while another one is (or while disabled), nothing is added and the result is 0; otherwise a token for
    // UnregisterExtraInput.
    int RegisterExtraInput(ExtraInputHandler handler);
    // Removes the handler of this token; nothing for an unknown token. Also while the modules are told of
    // SetEnabled.
    void UnregisterExtraInput(int token);

    // Runs command type T through two callbacks (replacing an earlier registration for T; while disabled the
    // earlier one is removed and nothing is added).
    template <class T>
    void RegisterExtraCommand(typename ExtraCommandModule<T>::Callback preload,
                              typename ExtraCommandModule<T>::Callback apply) {
        RemoveFirstOfType(typeid(ExtraCommandModule<T>));
        RegisterModule(std::make_shared<ExtraCommandModule<T>>(std::move(preload), std::move(apply)), false, 0);
    }

    // The registered modules in list order.
    std::vector<IEngineModule*> Modules() const;

    // --- Frame step --------------------------------------------------------------------------------------------

    // One frame of `dt` seconds (nothing while disabled): advance the playing timeline (by 0 for two frames after
    // a jump), tell the variables listeners about changes, route a tap, step every module.
    void Step(float dt);
    // Where the frame step reads the pointer; without one there are no taps.
    void SetPointerSource(PointerSource source) { pointer_ = std::move(source); }

    // A state preparation is pending.
    bool IsBusy() const { return pendingPrepare_ != nullptr; }
    // Playing, not busy, no jump waiting to run, and not replaying.
    bool IsPlaying() const;
    void SetPaused(bool paused) {
        playing_ = !paused;
        ++pauseCalls_;
    }
    bool IsPaused() const { return !playing_; }
    // Counts SetPaused calls, so a caller that paused can tell whether the pause is still its own.
    uint64_t PauseCalls() const { return pauseCalls_; }
    // While playing: fires the rest of the current section at once; true when the time moved forward.
    bool SkipToStop();
    // Sets the auto-advance mode of every module that has one.
    void SetAutoMode(bool on, bool tapStopsAuto = true, bool autoStaysOffAfterInput = true);
    // Hands the settings to every settings listener; nothing for null.
    void ApplySettings(const storage::PlaybackSettings* settings);
    // Pictures of story states are not made: onDone runs at once with no texture.
    void CaptureSnapshot(int width, int height, const CommandList& commands, float time,
                         const std::function<void(std::shared_ptr<platform::Texture>)>& onDone);

    // --- Chapter, states and jumps -----------------------------------------------------------------------------

    // Names the choices that have no purchase id ("choice_{chapter}_{group}_{index}"), resets, keeps the chapter
    // (also null) and calls onDone. Nothing plays yet.
    void SetChapter(std::shared_ptr<Chapter> chapter, OnReady onDone = {});
    // Stops the stoppable modules, cancels a pending preparation, drops the chapter and the story variables (the
    // fixed ones stay), and restores every module from an empty state. Nothing plays afterwards.
    void Reset();
    // A state id loads that state; any other id is taken as a command id and loads the state that holds it,
    // positioned at the command (a command of the state's first section: played from the state's beginning, what
    // lies before the command replayed); no id loads the first state. onReady runs when the state is prepared (or
    // at once when nothing can be loaded).
    void LoadAt(const storage::Text& id, OnReady onReady = {});
    void Load(const storage::Text& stateId, const storage::Text& commandId, OnReady onReady = {});
    // To a state (prepared anew) or to a label of the current state; dropped while busy (onReady still runs).
    void Jump(const storage::Text& id, bool play = true, OnReady onReady = {});
    // Prepares a bare list of commands (no chapter); its timeline is prepared but not current until a Jump.
    // onReady runs once it is prepared (at once while busy).
    void SetCommands(std::vector<std::shared_ptr<Command>> commands, OnReady onReady = {});
    // Restarts at the first state (or the prepared commands) and plays only [start, end] seconds of it.
    void SetSpan(float start, float end, bool loop, OnReady onReady = {});
    // With a chapter: some state or command has this id; without: the current timeline has an event of it.
    bool HasLabel(const storage::Text& id) const;

    // --- Variables ---------------------------------------------------------------------------------------------

    std::string Eval(std::string_view expression) const { return evaluator_.Eval(expression); }
    bool Compare(std::string_view condition) const { return evaluator_.Compare(condition); }
    // Runs the statement unless this command already ran one in this entry into its state (or it is replayed).
    // A change is told to the variables listeners in the next frame.
    void ExecuteOnce(const Command* command, std::string_view statement);
    std::string SubstituteVariables(std::string_view text) const { return evaluator_.SubstituteVariables(text); }
    // The live story variables; the listeners are told of changes in the next frame.
    StoryVariables& EditVariables();
    // The live fixed variables (looked up first, never cleared).
    StoryVariables& GetFixedVariables() { return evaluator_.FixedVariables(); }
    const StoryVariables& Variables() const { return evaluator_.Variables(); }
    ExpressionEvaluator& Evaluator() { return evaluator_; }
    // A copy for the save (absent values as empty texts); counts as an edit, as EditVariables does.
    storage::VariableMap CopyVariables() override;

    // --- Inspection --------------------------------------------------------------------------------------------

    Timeline& Current() { return *current_; }
    const std::shared_ptr<Timeline>& CurrentTimeline() const { return current_; }
    const std::shared_ptr<Timeline>& PreparedTimeline() const { return prepared_; }
    const std::shared_ptr<Chapter>& GetChapter() const { return chapter_; }
    // The resources of the current state, or null.
    resources::ResourceCache* Cache() const { return cache_.get(); }
    int HoldFrames() const { return holdFrames_; }
    // The frame time the last Step was given, also during hold frames (when the modules get 0).
    float RealFrameTime() const { return realFrameTime_; }

private:
    friend class platform::ProcessWide<Engine>;
    static std::shared_ptr<Engine> MakeCurrent() { return std::make_shared<Engine>(); }

    // The side interfaces the walks call, looked up once per module when it registers.
    using SideInterfaces =
        std::tuple<IInputModule*, IVariablesListener*, ISettingsListener*, IStoppable*, IAutoModeModule*>;
    struct Slot {
        std::shared_ptr<IEngineModule> module;
        std::type_index type;
        SideInterfaces sides;
        bool registered = true;
        // The module as an I, or null when it is none.
        template <class I>
        I* As() const {
            if constexpr (std::is_same_v<I, IEngineModule>) {
                return module.get();
            } else {
                return std::get<I*>(sides);
            }
        }
    };
    using SlotList = std::vector<std::shared_ptr<Slot>>;
    // The modules as they are when it starts, for one walk; walks nest.
    class ModuleWalk {
    public:
        explicit ModuleWalk(Engine& engine);
        ~ModuleWalk();
        ModuleWalk(const ModuleWalk&) = delete;
        ModuleWalk& operator=(const ModuleWalk&) = delete;
        const SlotList& Modules() const { return *list_; }

    private:
        Engine& engine_;
        const SlotList* list_;
    };
    struct PrepareRequest;
    struct DeferredJump {
        storage::Text id;
        bool play = true;
        OnReady onReady;
    };

    void Register(std::shared_ptr<IEngineModule> module, std::type_index type, bool replace, int order);
    void RemoveFirstOfType(std::type_index type);
    void RemoveSlot(SlotList::iterator slot);

    // Calls `op` on every module of `modules` that is still registered and implements I (IEngineModule: every
    // module), in order; a throw is logged with `what` and the walk goes on. True when an `op` that returns bool
    // returned true, which ends the walk.
    template <class I, class Op>
    static bool CallEach(const SlotList& modules, const char* what, Op&& op);
    // CallEach over a walk of the registered modules.
    template <class I, class Op>
    bool CallModules(const char* what, Op&& op);

    void StopModules();
    void RouteTap();
    void JumpImpl(const storage::Text& id, bool play, bool preparePlay, OnReady onReady);
    void SeekLabel(const storage::Text& id, bool play, OnReady onReady);
    void PrepareCommands(const std::vector<std::shared_ptr<Command>>& commands, const storage::Text& nextStateId,
                         std::shared_ptr<PrepareRequest> request);
    void CompletePreparation(const std::shared_ptr<PrepareRequest>& request);
    void CompleteJump(const std::shared_ptr<Timeline>& timeline);
    void CancelPending();
    // Fires entries of a timeline on the engine's behalf; jumps requested meanwhile run when the outermost returns.
    template <class F>
    void Fire(F&& fire);
    void RunDeferredJumps();
    bool Replaying() const;

    static void AssignChoiceIds(Chapter& chapter);

    bool enabled_ = true;
    bool disabled_ = false;        // from SetEnabled(false) until SetEnabled(true) has told every module
    bool walkingEnabled_ = false;  // SetEnabled is telling the modules
    SlotList modules_;
    // One snapshot per nesting depth, kept for reuse; a deque, so a deeper walk never moves an outer one's list.
    std::deque<SlotList> walkScratch_;
    size_t walkDepth_ = 0;
    int nextExtraInputToken_ = 1;
    PointerSource pointer_;

    std::shared_ptr<PrepareRequest> pendingPrepare_;
    std::shared_ptr<resources::ResourceCache> cache_;
    std::weak_ptr<resources::ResourceProvider> providerRef_;
    std::shared_ptr<Timeline> current_;
    std::shared_ptr<Timeline> prepared_;
    std::shared_ptr<Chapter> chapter_;
    bool playing_ = false;
    uint64_t pauseCalls_ = 0;
    std::unordered_set<const Command*> applied_;
    ExpressionEvaluator evaluator_;
    StoryVariables snapshot_;
    bool variablesDirty_ = false;
    int holdFrames_ = 0;
    float realFrameTime_ = 0;

    int firing_ = 0;  // timeline firings in progress on the engine's behalf
    std::optional<DeferredJump> deferredJump_;
    bool runningDeferred_ = false;
};

}  // namespace plotwave::story
