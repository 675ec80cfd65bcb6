#pragma once
// The contract of every story module, the side interfaces the engine looks for, and the two small modules the
// engine makes itself (extra tap handlers and extra command types).
//
// A module registers with the Engine (usually while its component is enabled) and is then called in list order:
// Preload and Apply for every prepared state, Restore from the time-0 event of its timeline, UpdateModule every
// frame. Errors a module throws from Preload, Apply, Restore and UpdateModule are logged and the story goes on.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "resources/IResourceRequests.h"
#include "resources/IResourceSource.h"
#include "storage/PlaybackSettings.h"
#include "story/Command.h"
#include "story/StoryVariables.h"
#include "story/Timeline.h"

namespace plotwave::platform {
class Transform;
class RenderTexture;
}  // namespace plotwave::platform

namespace plotwave::story {

using CommandList = std::vector<std::shared_ptr<Command>>;

class IEngineModule {
public:
    virtual ~IEngineModule() = default;
    // The engine was enabled or disabled.
    virtual void SetEnabled(bool enabled) = 0;
    // Names the resources the commands of the state being prepared need. No entry of `commands` is null.
    virtual void Preload(const CommandList& commands, resources::IResourceRequests& requests) = 0;
    // Schedules the command when it is of a kind this module runs; true when taken. Every module is asked.
    virtual bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
                       resources::IResourceSource& resources) = 0;
    // Rebuilds the module's state for the state of these commands, from the time-0 event of its timeline (before
    // the timeline plays or is sought). May run twice per entry into a state: it must be idempotent.
    virtual void Restore(Timeline& timeline, const CommandList& commands, resources::IResourceSource& resources) = 0;
    // Per-frame step with the current timeline and the frame time in seconds (0 for two frames after a jump).
    virtual void UpdateModule(Timeline& timeline, float dt) = 0;
};

// Receives taps. While any input module blocks input, no module receives a tap.
class IInputModule {
public:
    virtual ~IInputModule() = default;
    virtual bool BlocksInput() = 0;
    // A tap at (x, y) in screen pixels; true when taken (later modules then do not see it).
    virtual bool OnInput(int x, int y, int screenWidth, int screenHeight) = 0;
};

// Told in the frame after the story variables changed.
class IVariablesListener {
public:
    virtual ~IVariablesListener() = default;
    virtual void OnVariablesChanged(const StoryVariables& variables) = 0;
};

class ISettingsListener {
public:
    virtual ~ISettingsListener() = default;
    virtual void ApplySettings(const storage::PlaybackSettings& settings) = 0;
};

// Stopped before a chapter position is loaded and on reset.
class IStoppable {
public:
    virtual ~IStoppable() = default;
    virtual void Stop() = 0;
};

// Auto-advance of the dialogue (the Content module); set through Engine::SetAutoMode.
class IAutoModeModule {
public:
    virtual ~IAutoModeModule() = default;
    virtual void SetAutoMode(bool on, bool tapStopsAuto, bool autoStaysOffAfterInput) = 0;
};

// Not called by the engine: modules that can make a copy of themselves under a scene transform.
class IModuleFactory {
public:
    virtual ~IModuleFactory() = default;
    virtual std::shared_ptr<IEngineModule> Create(platform::Transform* parent) = 0;
};

// A module's captured state; each module derives its own.
struct ModuleSnapshot {
    virtual ~ModuleSnapshot() = default;
};

// Not called by the engine (the 2D scene implements it).
class ISnapshotModule {
public:
    virtual ~ISnapshotModule() = default;
    virtual std::shared_ptr<ModuleSnapshot> CaptureState() = 0;
    virtual void RestoreState(const ModuleSnapshot& snapshot) = 0;
};

// Not called by the engine (Content and the 2D scene implement it; scene transitions use it).
class IRenderableModule {
public:
    virtual ~IRenderableModule() = default;
    virtual int GetDepth() = 0;
    virtual void RenderTo(platform::RenderTexture* target) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// --- Modules the engine makes ----------------------------------------------------------------------------------

// (x, y, screen width, screen height) → whether the tap was taken.
using ExtraInputHandler = std::function<bool(int x, int y, int screenWidth, int screenHeight)>;

// Offers taps to one handler, after the modules registered before it.
class ExtraInputModule final : public IEngineModule, public IInputModule {
public:
    explicit ExtraInputModule(ExtraInputHandler handler, int token) : handler_(std::move(handler)), token_(token) {}
    int Token() const { return token_; }

    void SetEnabled(bool) override {}
    void Preload(const CommandList&, resources::IResourceRequests&) override {}
    bool Apply(Timeline&, const std::shared_ptr<Command>&, resources::IResourceSource&) override { return false; }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override {}
    void UpdateModule(Timeline&, float) override {}
    bool BlocksInput() override { return false; }
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override {
        return handler_ && handler_(x, y, screenWidth, screenHeight);
    }

private:
    ExtraInputHandler handler_;
    int token_;
};

// Runs one command type T through two callbacks: `preload` for every T of a prepared state, `apply` from an
// event at the command's start time, at most once per command id per entry into the state.
template <class T>
class ExtraCommandModule final : public IEngineModule {
public:
    using Callback = std::function<void(T& command)>;
    ExtraCommandModule(Callback preload, Callback apply)
        : preload_(std::move(preload)), state_(std::make_shared<State>()) {
        state_->apply = std::move(apply);
    }

    void SetEnabled(bool) override {}
    void Preload(const CommandList& commands, resources::IResourceRequests&) override {
        if (!preload_) return;
        for (const auto& command : commands)
            if (auto* typed = dynamic_cast<T*>(command.get())) preload_(*typed);
    }
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) override {
        auto typed = std::dynamic_pointer_cast<T>(command);
        if (!typed) return false;
        if (!state_->apply) return true;
        // The event holds the state, not the module: it may outlive the module's registration.
        timeline.AddEvent(typed->id, typed->startTime, [state = state_, typed](float) {
            if (typed->id && state->appliedIds.count(*typed->id)) return;
            state->apply(*typed);
            if (typed->id) state->appliedIds.insert(*typed->id);
        });
        return true;
    }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override { state_->appliedIds.clear(); }
    void UpdateModule(Timeline&, float) override {}

private:
    struct State {
        Callback apply;
        std::set<std::string> appliedIds;
    };
    Callback preload_;
    std::shared_ptr<State> state_;
};

}  // namespace plotwave::story
