#pragma once
// Fixtures for the engine tests: a recording module that runs the flow, dialogue and sound commands the way the
// story modules will, a module that throws, a counting resource loader, and chapter builders.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/ResourceLoader.h"
#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/Engine.h"

namespace plotwave::story::test {

namespace cmd = plotwave::story::commands;

// A resource whose value is "v:" + key; counts loads and unloads per key. With `Deferred`, loads complete only
// when the test calls CompleteDeferred.
class CountingLoader : public resources::TypedResourceLoader<std::string> {
public:
    static inline std::map<std::string, int> loads;
    static inline std::map<std::string, int> unloads;
    static inline bool Deferred = false;
    static inline std::deque<std::function<void()>> pending;

    static void ResetCounts() {
        loads.clear();
        unloads.clear();
        Deferred = false;
        pending.clear();
    }
    static void CompleteDeferred() {
        auto run = std::move(pending);
        pending.clear();
        for (auto& done : run) done();
    }

    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override {
        key_ = keys.empty() ? "" : keys[0];
        ++loads[key_];
        auto finish = [weak = std::weak_ptr<ResourceLoader>(shared_from_this()), this, onComplete]() {
            if (weak.lock()) value = "v:" + key_;
            onComplete();
        };
        if (Deferred) {
            pending.push_back(finish);
        } else {
            finish();
        }
    }
    void Unload() override {
        ++unloads[key_];
        value.clear();
    }

private:
    std::string key_;
};

// Runs Text, WaitInput, Jump, Expression, Condition and PlaySFX like the story modules, and records every call:
//   "preload:N", "restore:N", "text:<text>", "wait:<id>", "sfx:<name>=<value>", "stop"
// A "~" after an event's name marks a firing while the engine was not playing (a replay).
class RecordingModule : public IEngineModule, public IInputModule, public IStoppable, public IVariablesListener {
public:
    std::vector<std::string> log;
    std::vector<float> updates;        // dt of every UpdateModule
    int variableNotices = 0;
    storage::Text waitingFor;          // where the next tap continues
    std::string lastText;

    void Clear() {
        log.clear();
        updates.clear();
    }
    std::string Joined() const {
        std::string all;
        for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
        return all;
    }
    // The log without preload/restore/stop noise.
    std::string Events() const {
        std::string all;
        for (const auto& entry : log) {
            if (entry.starts_with("preload") || entry.starts_with("restore") || entry == "stop") continue;
            all += (all.empty() ? "" : " ") + entry;
        }
        return all;
    }

    void SetEnabled(bool enabled) override { log.push_back(enabled ? "enabled" : "disabled"); }

    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override {
        log.push_back("preload:" + std::to_string(commands.size()));
        for (const auto& command : commands)
            if (auto* sfx = dynamic_cast<cmd::audio::PlaySFX*>(command.get()); sfx && sfx->name)
                requests.Add<CountingLoader>({*sfx->name});
    }

    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override {
        Engine& engine = Engine::Instance();
        if (auto text = std::dynamic_pointer_cast<cmd::ui::Text>(command)) {
            timeline.AddEvent(text->id, text->startTime, [this, text](float) {
                lastText = text->text.value_or("");
                Record("text:" + lastText);
            });
            return true;
        }
        if (auto wait = std::dynamic_pointer_cast<cmd::ui::WaitInput>(command)) {
            timeline.AddEvent(wait->id, wait->startTime, [this, wait](float) {
                waitingFor = wait->nextID;
                Record("wait:" + wait->id.value_or(""));
            });
            timeline.AddStop();
            return true;
        }
        if (!flow && (std::dynamic_pointer_cast<cmd::Jump>(command) ||
                      std::dynamic_pointer_cast<cmd::Expression>(command) ||
                      std::dynamic_pointer_cast<cmd::Condition>(command)))
            return false;
        if (auto jump = std::dynamic_pointer_cast<cmd::Jump>(command)) {
            timeline.AddEvent(jump->id, jump->startTime, [this, jump](float) {
                Record("jump:" + jump->nextID.value_or(""));
                if (Engine::Instance().IsPlaying()) Engine::Instance().Jump(jump->nextID, true);
            });
            timeline.AddStop();
            return true;
        }
        if (auto expression = std::dynamic_pointer_cast<cmd::Expression>(command)) {
            timeline.AddEvent(expression->id, expression->startTime, [this, expression](float) {
                Record("expr:" + expression->expression.value_or(""));
                if (Engine::Instance().IsPlaying())
                    Engine::Instance().ExecuteOnce(expression.get(), expression->expression.value_or(""));
            });
            return true;
        }
        if (auto condition = std::dynamic_pointer_cast<cmd::Condition>(command)) {
            timeline.AddEvent(condition->id, condition->startTime, [this, condition](float) {
                Record("cond:" + condition->condition.value_or(""));
                Engine& e = Engine::Instance();
                if (e.IsPlaying())
                    e.Jump(e.Compare(condition->condition.value_or("")) ? condition->nextID : condition->elseID, true);
            });
            timeline.AddStop();
            return true;
        }
        if (auto sfx = std::dynamic_pointer_cast<cmd::audio::PlaySFX>(command)) {
            const std::string value = resources.Get<std::string>({sfx->name.value_or("")});
            timeline.AddEvent(sfx->id, sfx->startTime,
                              [this, sfx, value](float) { Record("sfx:" + sfx->name.value_or("") + "=" + value); });
            return true;
        }
        (void)engine;
        return false;
    }

    void Restore(Timeline&, const CommandList& commands, resources::IResourceSource&) override {
        log.push_back("restore:" + std::to_string(commands.size()));
        waitingFor.reset();
    }
    void UpdateModule(Timeline&, float dt) override { updates.push_back(dt); }

    bool BlocksInput() override { return blocks; }
    bool OnInput(int, int, int, int) override {
        if (!waitingFor) return false;
        auto next = std::move(waitingFor);
        waitingFor.reset();
        Engine::Instance().Jump(next, true);
        return true;
    }
    void Stop() override { log.push_back("stop"); }
    void OnVariablesChanged(const StoryVariables&) override { ++variableNotices; }

    bool blocks = false;
    bool flow = true;  // false: leaves Jump, Expression and Condition to the General module

private:
    void Record(std::string entry) {
        if (!Engine::Instance().IsPlaying()) entry += "~";
        log.push_back(std::move(entry));
    }
};

// Throws from every operation the engine guards.
class ThrowingModule : public IEngineModule {
public:
    int calls = 0;
    void SetEnabled(bool) override {}
    void Preload(const CommandList&, resources::IResourceRequests&) override { Fail(); }
    bool Apply(Timeline&, const std::shared_ptr<Command>&, resources::IResourceSource&) override {
        Fail();
        return true;
    }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override { Fail(); }
    void UpdateModule(Timeline&, float) override { Fail(); }

private:
    void Fail() {
        ++calls;
        throw std::runtime_error("broken module");
    }
};

// --- Builders --------------------------------------------------------------------------------------------------

template <class T>
std::shared_ptr<T> With(std::string id, float time) {
    auto command = std::make_shared<T>();
    command->id = std::move(id);
    command->startTime = time;
    return command;
}

inline std::shared_ptr<cmd::ui::Text> TextAt(std::string id, float time, std::string text) {
    auto command = With<cmd::ui::Text>(std::move(id), time);
    command->text = std::move(text);
    return command;
}
inline std::shared_ptr<cmd::ui::WaitInput> WaitAt(std::string id, float time, storage::Text next) {
    auto command = With<cmd::ui::WaitInput>(std::move(id), time);
    command->nextID = std::move(next);
    return command;
}
inline std::shared_ptr<cmd::Content> LineAt(std::string id, float time, std::string text) {
    auto command = With<cmd::Content>(std::move(id), time);
    command->speaker = "Ann";
    command->text = std::move(text);
    return command;
}
inline std::shared_ptr<cmd::Jump> JumpAt(std::string id, float time, std::string next) {
    auto command = With<cmd::Jump>(std::move(id), time);
    command->nextID = std::move(next);
    return command;
}
inline std::shared_ptr<cmd::Expression> ExprAt(std::string id, float time, std::string expression) {
    auto command = With<cmd::Expression>(std::move(id), time);
    command->expression = std::move(expression);
    return command;
}
inline std::shared_ptr<cmd::Condition> CondAt(std::string id, float time, std::string condition, std::string next,
                                              std::string otherwise) {
    auto command = With<cmd::Condition>(std::move(id), time);
    command->condition = std::move(condition);
    command->nextID = std::move(next);
    command->elseID = std::move(otherwise);
    return command;
}
inline std::shared_ptr<cmd::audio::PlaySFX> SfxAt(std::string id, float time, std::string name) {
    auto command = With<cmd::audio::PlaySFX>(std::move(id), time);
    command->name = std::move(name);
    return command;
}

inline std::shared_ptr<Chapter::CommandState> State(std::string id, std::vector<std::shared_ptr<Command>> commands) {
    auto state = std::make_shared<Chapter::CommandState>();
    state->id = std::move(id);
    state->commands = std::move(commands);
    return state;
}
inline std::shared_ptr<Chapter> MakeChapter(std::string id, std::vector<std::shared_ptr<Chapter::CommandState>> states) {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = std::move(id);
    chapter->states = std::move(states);
    return chapter;
}

}  // namespace plotwave::story::test
