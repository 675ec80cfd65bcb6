#include "story/Engine.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/Log.h"
#include "story/CommandExpander.h"
#include "story/Commands.h"

namespace plotwave::story {

namespace {

// Jumps that start further jumps at once (states that jump on at time 0) beyond this many are dropped.
constexpr int kMaxChainedJumps = 64;

int g_liveEngines = 0;

void LogModuleError(std::string_view what, std::exception_ptr error) {
    platform::Log::Exception("Story: a module failed " + std::string(what), error);
}

// Each side interface of `module`, looked up once when it registers rather than in every walk.
template <class Sides>
Sides FindSides(IEngineModule* module) {
    return std::apply([module](auto*... none) { return Sides{dynamic_cast<decltype(none)>(module)...}; }, Sides{});
}

}  // namespace

// One state preparation.
struct Engine::PrepareRequest {
    std::function<void(const std::shared_ptr<Timeline>&)> onPrepared;  // cleared when cancelled
    OnReady onReady;
    std::shared_ptr<resources::ResourceCache> cache;
    std::shared_ptr<resources::ResourceCache> previous;  // taken over from; released at completion
    std::shared_ptr<Timeline> timeline;
    std::vector<std::shared_ptr<Command>> commands;  // expanded
    SlotList modules;
    bool play = false;
    bool cancelled = false;
    bool completed = false;
};

// --- Instance --------------------------------------------------------------------------------------------------

Engine::Engine() : current_(std::make_shared<Timeline>()), prepared_(std::make_shared<Timeline>()) {
    // Conditional timeline events decide on the story variables of the current engine, while any engine lives (a
    // scoped engine's end must not take the check from the one put back).
    if (g_liveEngines++ == 0) {
        Timeline::SetDefaultConditionCheck([](std::string_view condition) {
            const std::shared_ptr<Engine> engine = platform::ProcessWide<Engine>::Installed();
            return engine && engine->Compare(condition);
        });
    }
}

Engine::~Engine() {
    if (--g_liveEngines == 0) Timeline::SetDefaultConditionCheck({});
    if (pendingPrepare_) CancelPending();
    if (cache_) cache_->Unload();
}

// --- Modules ---------------------------------------------------------------------------------------------------

Engine::ModuleWalk::ModuleWalk(Engine& engine) : engine_(engine) {
    if (engine.walkScratch_.size() <= engine.walkDepth_) engine.walkScratch_.emplace_back();
    SlotList& list = engine.walkScratch_[engine.walkDepth_++];
    list.assign(engine.modules_.begin(), engine.modules_.end());
    list_ = &list;
}

Engine::ModuleWalk::~ModuleWalk() {
    engine_.walkScratch_[--engine_.walkDepth_].clear();  // keeps the capacity: no allocation in later frames
}

template <class I, class Op>
bool Engine::CallEach(const SlotList& modules, const char* what, Op&& op) {
    for (const auto& slot : modules) {
        if (!slot->registered) continue;
        I* const target = slot->template As<I>();
        if (!target) continue;
        try {
            if constexpr (std::is_same_v<std::invoke_result_t<Op&, I&>, bool>) {
                if (op(*target)) return true;
            } else {
                op(*target);
            }
        } catch (...) {
            LogModuleError(what, std::current_exception());
        }
    }
    return false;
}

template <class I, class Op>
bool Engine::CallModules(const char* what, Op&& op) {
    const ModuleWalk walk(*this);
    return CallEach<I>(walk.Modules(), what, std::forward<Op>(op));
}

void Engine::Register(std::shared_ptr<IEngineModule> module, std::type_index type, bool replace, int order) {
    if (disabled_ || !module) return;
    auto found = std::find_if(modules_.begin(), modules_.end(), [&](const auto& slot) { return slot->type == type; });
    if (found != modules_.end()) {
        if (!replace) return;
        RemoveSlot(found);
    }
    SideInterfaces sides = FindSides<SideInterfaces>(module.get());
    auto slot = std::make_shared<Slot>(Slot{std::move(module), type, sides, true});
    if (order < 0) {
        modules_.insert(modules_.begin(), std::move(slot));
    } else {
        modules_.push_back(std::move(slot));
    }
}

void Engine::RemoveSlot(SlotList::iterator slot) {
    (*slot)->registered = false;  // a walk in progress skips it from now on
    modules_.erase(slot);
}

void Engine::UnregisterModule(IEngineModule* module) {
    // Outside the walk of SetEnabled a module may always leave: the engine may not own it, and it may be going.
    if (walkingEnabled_ || !module) return;
    auto found =
        std::find_if(modules_.begin(), modules_.end(), [&](const auto& slot) { return slot->module.get() == module; });
    if (found != modules_.end()) RemoveSlot(found);
}

void Engine::RemoveFirstOfType(std::type_index type) {
    auto found = std::find_if(modules_.begin(), modules_.end(), [&](const auto& slot) { return slot->type == type; });
    if (found != modules_.end()) RemoveSlot(found);
}

int Engine::RegisterExtraInput(ExtraInputHandler handler) {
    if (disabled_) return 0;
    for (const auto& slot : modules_)
        if (slot->type == typeid(ExtraInputModule)) return 0;
    const int token = nextExtraInputToken_++;
    RegisterModule(std::make_shared<ExtraInputModule>(std::move(handler), token), false, 0);
    return token;
}

void Engine::UnregisterExtraInput(int token) {
    // Registered as exactly this type: the slot's type says what the module is.
    auto found = std::find_if(modules_.begin(), modules_.end(), [&](const auto& slot) {
        return slot->type == typeid(ExtraInputModule) &&
               static_cast<ExtraInputModule*>(slot->module.get())->Token() == token;
    });
    if (found != modules_.end()) RemoveSlot(found);
}

std::vector<IEngineModule*> Engine::Modules() const {
    std::vector<IEngineModule*> list;
    list.reserve(modules_.size());
    for (const auto& slot : modules_) list.push_back(slot->module.get());
    return list;
}

void Engine::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) disabled_ = true;
    // While the modules are told, they may neither leave nor join the list.
    const bool wasWalking = walkingEnabled_;
    walkingEnabled_ = true;
    CallModules<IEngineModule>("while being enabled or disabled", [&](IEngineModule& m) { m.SetEnabled(enabled); });
    walkingEnabled_ = wasWalking;
    if (enabled) disabled_ = false;
}

void Engine::StopModules() {
    CallModules<IStoppable>("to stop", [](IStoppable& m) { m.Stop(); });
}

// --- Frame step ------------------------------------------------------------------------------------------------

bool Engine::Replaying() const {
    return (current_ && current_->IsReplaying()) || (prepared_ && prepared_->IsReplaying());
}

bool Engine::IsPlaying() const { return playing_ && !IsBusy() && !deferredJump_ && !Replaying(); }

template <class F>
void Engine::Fire(F&& fire) {
    ++firing_;
    struct Done {
        Engine& engine;
        ~Done() { --engine.firing_; }
    };
    {
        Done done{*this};
        fire();
    }
    if (firing_ == 0) RunDeferredJumps();
}

void Engine::RunDeferredJumps() {
    if (runningDeferred_) return;  // the outer loop picks the new one up
    runningDeferred_ = true;
    for (int chained = 0; deferredJump_; ++chained) {
        DeferredJump jump = std::move(*deferredJump_);
        deferredJump_.reset();
        if (chained >= kMaxChainedJumps) {
            platform::Log::Warning("Story: too many jumps requested by jumps; the last one was dropped");
            if (jump.onReady) jump.onReady();
            break;
        }
        Jump(jump.id, jump.play, std::move(jump.onReady));
    }
    runningDeferred_ = false;
}

void Engine::Step(float dt) {
    if (!enabled_) return;
    realFrameTime_ = dt;
    if (holdFrames_ >= 1) dt = 0;
    if (holdFrames_ > 0) --holdFrames_;

    if (playing_) {
        const std::shared_ptr<Timeline> timeline = current_;  // alive while it fires, whatever an event does
        Fire([&] { timeline->Advance(dt); });
        if (current_ != timeline) {
            const std::shared_ptr<Timeline> next = current_;
            Fire([&] { next->Advance(0); });
        }
    }

    if (variablesDirty_) {
        variablesDirty_ = false;
        const StoryVariables& variables = evaluator_.Variables();
        if (variables != snapshot_) {
            snapshot_ = variables;
            CallModules<IVariablesListener>("on a change of the story variables",
                                            [&](IVariablesListener& m) { m.OnVariablesChanged(evaluator_.Variables()); });
        }
    }

    RouteTap();

    CallModules<IEngineModule>("in its frame step", [&](IEngineModule& m) {
        const std::shared_ptr<Timeline> timeline = current_;  // a module may jump: later ones see the new state
        m.UpdateModule(*timeline, dt);
    });
}

void Engine::RouteTap() {
    if (!pointer_) return;
    const PointerFrame pointer = pointer_();
    if (!pointer.pressedThisFrame || pointer.overUi) return;
    if (!(pointer.x >= 0 && pointer.y >= 0 && pointer.x < static_cast<float>(pointer.screenWidth) &&
          pointer.y < static_cast<float>(pointer.screenHeight)))
        return;

    // Both questions go to the same modules: one that joins on the way waits for the next tap.
    const ModuleWalk walk(*this);
    if (CallEach<IInputModule>(walk.Modules(), "while asked whether it blocks input",
                               [](IInputModule& m) { return m.BlocksInput(); }))
        return;
    const int x = static_cast<int>(pointer.x);
    const int y = static_cast<int>(pointer.y);
    CallEach<IInputModule>(walk.Modules(), "on a tap", [&](IInputModule& m) {
        return m.OnInput(x, y, pointer.screenWidth, pointer.screenHeight);
    });
}

bool Engine::SkipToStop() {
    if (!playing_) return false;
    const std::shared_ptr<Timeline> timeline = current_;
    bool moved = false;
    Fire([&] { moved = timeline->SkipToStop(); });
    return moved;
}

void Engine::SetAutoMode(bool on, bool tapStopsAuto, bool autoStaysOffAfterInput) {
    CallModules<IAutoModeModule>("to set the auto mode", [&](IAutoModeModule& m) {
        m.SetAutoMode(on, tapStopsAuto, autoStaysOffAfterInput);
    });
}

void Engine::ApplySettings(const storage::PlaybackSettings* settings) {
    if (!settings) return;
    CallModules<ISettingsListener>("to apply the settings", [&](ISettingsListener& m) { m.ApplySettings(*settings); });
}

void Engine::CaptureSnapshot(int, int, const CommandList&, float,
                             const std::function<void(std::shared_ptr<platform::Texture>)>& onDone) {
    if (onDone) onDone(nullptr);
}

// --- Chapter, states and jumps ---------------------------------------------------------------------------------

void Engine::AssignChoiceIds(Chapter& chapter) {
    const std::string chapterId = chapter.id.value_or("");
    int group = 0;
    for (const auto& state : chapter.states) {
        if (!state) continue;
        int index = 0;
        for (const auto& command : state->commands) {
            auto* choice = dynamic_cast<commands::ui::Choice*>(command.get());
            if (!choice || (choice->purchaseID && !choice->purchaseID->empty())) continue;
            choice->purchaseID =
                "choice_" + chapterId + "_" + std::to_string(group) + "_" + std::to_string(index++);
        }
        if (index > 0) ++group;
    }
}

void Engine::SetChapter(std::shared_ptr<Chapter> chapter, OnReady onDone) {
    if (chapter) AssignChoiceIds(*chapter);
    Reset();
    chapter_ = std::move(chapter);
    if (onDone) onDone();
}

void Engine::CancelPending() {
    auto request = std::move(pendingPrepare_);
    pendingPrepare_.reset();
    request->cancelled = true;
    request->onPrepared = nullptr;
    // Its own cache goes now (loads in flight report to nothing); the cache it took over from stays the engine's.
    request->cache->Unload();
    request->previous.reset();
}

void Engine::Reset() {
    StopModules();
    if (pendingPrepare_) CancelPending();
    // A jump waiting for a firing to return is dropped; its caller still hears back, as for any dropped jump.
    OnReady droppedJumpReady;
    if (deferredJump_) droppedJumpReady = std::move(deferredJump_->onReady);
    deferredJump_.reset();
    chapter_.reset();
    evaluator_.Variables().clear();
    applied_.clear();
    current_ = std::make_shared<Timeline>();
    prepared_.reset();
    playing_ = false;

    auto request = std::make_shared<PrepareRequest>();
    request->play = false;
    request->onPrepared = [this](const std::shared_ptr<Timeline>& timeline) {
        current_ = timeline;
        Fire([&] { timeline->Seek(std::nullopt, false); });  // every module restores from nothing
        current_ = std::make_shared<Timeline>();
    };
    PrepareCommands({}, std::nullopt, std::move(request));
    if (droppedJumpReady) droppedJumpReady();
}

void Engine::LoadAt(const storage::Text& id, OnReady onReady) {
    if (id && chapter_) {
        for (const auto& state : chapter_->states) {
            if (state && state->id == id) {
                Load(id, std::nullopt, std::move(onReady));
                return;
            }
        }
    }
    Load(std::nullopt, id, std::move(onReady));
}

void Engine::Load(const storage::Text& stateId, const storage::Text& commandId, OnReady onReady) {
    if (IsBusy()) {
        if (onReady) onReady();
        return;
    }
    StopModules();
    if (!chapter_) {
        if (onReady) onReady();
        return;
    }
    storage::Text state = stateId;
    if (!state) {
        if (!commandId) {
            JumpImpl(std::nullopt, true, true, std::move(onReady));
            return;
        }
        bool found = false;
        for (const auto& candidate : chapter_->states) {
            if (!candidate) continue;
            for (const auto& command : candidate->commands) {
                if (command && command->id == commandId) {
                    found = true;
                    break;
                }
            }
            if (found) {
                state = candidate->id;
                break;
            }
        }
        if (!found) {
            if (onReady) onReady();
            return;
        }
    }
    if (commandId) {
        // Prepare the state without playing it, then seek it to the command (what lies before it is replayed). A
        // command of the section the state starts in is not sought to: the state plays from its beginning, and
        // what lies before the command, which ran before the save, is replayed on the way.
        JumpImpl(state, true, false, [this, commandId, onReady = std::move(onReady)]() mutable {
            playing_ = true;
            SeekLabel(commandId, true, [this, commandId, onReady = std::move(onReady)] {
                current_->ReplayUntil(*commandId);
                if (onReady) onReady();
            });
        });
        return;
    }
    JumpImpl(state, true, true, std::move(onReady));
}

void Engine::Jump(const storage::Text& id, bool play, OnReady onReady) {
    if (IsBusy() || Replaying()) {
        if (onReady) onReady();
        return;
    }
    if (firing_ > 0) {
        if (deferredJump_) {
            if (onReady) onReady();
            return;
        }
        deferredJump_ = DeferredJump{id, play, std::move(onReady)};
        return;
    }
    JumpImpl(id, play, false, std::move(onReady));
}

void Engine::JumpImpl(const storage::Text& id, bool play, bool preparePlay, OnReady onReady) {
    playing_ = play;
    if (chapter_) {
        const auto& states = chapter_->states;
        for (size_t i = 0; i < states.size(); ++i) {
            const auto& state = states[i];
            if (!state || (id && state->id != id)) continue;
            current_->Clear();
            storage::Text next;
            if (i + 1 < states.size() && states[i + 1]) next = states[i + 1]->id;
            auto request = std::make_shared<PrepareRequest>();
            request->play = preparePlay;
            request->onReady = std::move(onReady);
            request->onPrepared = [this](const std::shared_ptr<Timeline>& timeline) { CompleteJump(timeline); };
            PrepareCommands(state->commands, next, std::move(request));
            return;
        }
    }
    SeekLabel(id, play, std::move(onReady));
}

void Engine::SeekLabel(const storage::Text& id, bool play, OnReady onReady) {
    if (current_ != prepared_) current_->Clear();
    if (prepared_) {
        current_ = prepared_;
        const std::shared_ptr<Timeline> timeline = current_;
        std::optional<std::string_view> target;
        if (id) target = *id;
        Fire([&] { timeline->Seek(target, play); });
    }
    holdFrames_ = 2;
    if (onReady) onReady();
}

void Engine::CompleteJump(const std::shared_ptr<Timeline>& timeline) {
    applied_.clear();
    current_ = timeline;
    prepared_ = timeline;
    Fire([&] { timeline->Seek(std::nullopt, false); });  // the restore event
    holdFrames_ = 2;
}

void Engine::SetCommands(std::vector<std::shared_ptr<Command>> commands, OnReady onReady) {
    if (IsBusy()) {
        if (onReady) onReady();
        return;
    }
    chapter_.reset();
    auto request = std::make_shared<PrepareRequest>();
    request->play = false;
    request->onReady = std::move(onReady);  // once the timeline is prepared, which may be frames later
    request->onPrepared = [this](const std::shared_ptr<Timeline>& timeline) {
        applied_.clear();
        prepared_ = timeline;
    };
    PrepareCommands(commands, std::nullopt, std::move(request));
}

void Engine::SetSpan(float start, float end, bool loop, OnReady onReady) {
    if (IsBusy()) {
        if (onReady) onReady();
        return;
    }
    JumpImpl(std::nullopt, false, false, [this, start, end, loop, onReady = std::move(onReady)]() {
        const std::shared_ptr<Timeline> timeline = current_;
        Fire([&] { timeline->SetSpan(start, end, loop); });
        if (onReady) onReady();
    });
}

bool Engine::HasLabel(const storage::Text& id) const {
    if (!chapter_) {
        std::optional<std::string_view> target;
        if (id) target = *id;
        return current_->HasEvent(target);
    }
    for (const auto& state : chapter_->states) {
        if (!state) continue;
        if (state->id == id) return true;
        for (const auto& command : state->commands)
            if (command && command->id == id) return true;
    }
    return false;
}

void Engine::PrepareCommands(const std::vector<std::shared_ptr<Command>>& commands, const storage::Text& nextStateId,
                             std::shared_ptr<PrepareRequest> request) {
    pendingPrepare_ = request;
    request->commands = CommandExpander::Expand(commands, nextStateId);
    request->cache = std::make_shared<resources::ResourceCache>();
    request->timeline = std::make_shared<Timeline>();
    request->modules = modules_;

    CallEach<IEngineModule>(request->modules, "to preload a state",
                            [&](IEngineModule& m) { m.Preload(request->commands, *request->cache); });
    if (request->cancelled) {
        // A module reset the engine meanwhile: this state is not wanted, and the engine's cache is no longer the
        // one it would take over from.
        request->cache->Unload();
        return;
    }

    const std::shared_ptr<resources::ResourceProvider> provider = resources::ResourceProvider::Current();
    const std::shared_ptr<resources::ResourceProvider> previousProvider = providerRef_.lock();
    if (previousProvider && previousProvider == provider) {
        if (cache_) {
            request->cache->TakeOver(cache_.get(), true);
            request->previous = cache_;
        }
    } else {
        providerRef_ = provider;
        if (cache_) {
            cache_->Unload();
            cache_.reset();
        }
    }

    // The cache outlives neither the request nor the engine: a cancelled or dropped request unloads it, which
    // drops this completion.
    std::weak_ptr<PrepareRequest> weak = request;
    try {
        request->cache->Load([this, weak]() {
            if (auto pending = weak.lock()) CompletePreparation(pending);
        });
    } catch (...) {
        // A loader that throws must not leave the engine busy for good: the state goes on without what is missing.
        platform::Log::Exception("Story: loading the resources of a state failed");
        if (pendingPrepare_ == request && request->onPrepared) CompletePreparation(request);
    }
}

void Engine::CompletePreparation(const std::shared_ptr<PrepareRequest>& request) {
    if (request->completed) return;
    request->completed = true;
    const std::shared_ptr<Timeline> timeline = request->timeline;
    if (!request->cancelled && request->onPrepared) {
        const auto cache = request->cache;
        timeline->AddEvent(std::nullopt, 0, [cache, commands = request->commands, modules = request->modules,
                                             timeline = std::weak_ptr<Timeline>(timeline)](float) {
            const auto live = timeline.lock();
            if (!live) return;
            CallEach<IEngineModule>(modules, "to restore a state",
                                    [&](IEngineModule& m) { m.Restore(*live, commands, *cache); });
        });

        for (const auto& command : request->commands) {
            bool taken = false;
            CallEach<IEngineModule>(request->modules, "to apply a command", [&](IEngineModule& m) {
                if (m.Apply(*timeline, command, *cache)) taken = true;  // every module is asked
            });
            if (!taken && command->id && !command->id->empty())
                timeline->AddEvent(command->id, command->startTime, [](float) {});  // a jump label
        }

        // A module may have reset the engine meanwhile, which cancelled this preparation.
        if (auto onPrepared = std::move(request->onPrepared); onPrepared && !request->cancelled) {
            request->onPrepared = nullptr;
            onPrepared(timeline);
        }
        if (!request->cancelled) {
            cache_ = cache;
        } else {
            cache->Unload();
        }
    } else {
        request->cache->Unload();
    }
    if (pendingPrepare_ == request) pendingPrepare_.reset();
    if (request->previous) {
        request->previous->Unload();
        request->previous.reset();
    }
    if (request->cancelled) return;  // as a cancelled load that completes later: it reports to nothing
    if (request->play && timeline == current_) Fire([&] { timeline->Advance(0); });
    if (auto onReady = std::move(request->onReady)) onReady();
    if (!request->play && timeline == current_) Fire([&] { timeline->Advance(0); });
}

// --- Variables -------------------------------------------------------------------------------------------------

void Engine::ExecuteOnce(const Command* command, std::string_view statement) {
    if (Replaying()) return;
    if (command && !applied_.insert(command).second) return;
    if (evaluator_.Execute(statement)) variablesDirty_ = true;
}

storage::VariableMap Engine::CopyVariables() {
    variablesDirty_ = true;
    storage::VariableMap copy;
    copy.reserve(evaluator_.Variables().size());
    for (const auto& [name, value] : evaluator_.Variables()) copy.Insert(name, value.value_or(""));
    return copy;
}

StoryVariables& Engine::EditVariables() {
    variablesDirty_ = true;
    return evaluator_.Variables();
}

}  // namespace plotwave::story
