#include "story/QTE.h"

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "resources/TextureLoader.h"
#include "story/Commands.h"
#include "story/Engine.h"

namespace plotwave::story {

namespace qte = commands::qte;

namespace {

std::string NameOf(const char* type, const storage::Text& id) {
    return std::string(type) + " '" + id.value_or("") + "'";
}

}  // namespace

void QTE::Preload(const CommandList& commands, resources::IResourceRequests& requests) {
    for (const auto& command : commands)
        if (auto* rhythm = dynamic_cast<const qte::Rythm*>(command.get()))
            for (const std::string& frame : rhythm->frames) requests.Add<resources::TextureLoader>({frame});
}

bool QTE::Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) {
    // The events hold a handle: the timeline may outlive this component.
    const platform::Ref<QTE> self(this);
    if (auto count = std::dynamic_pointer_cast<qte::Count>(command)) {
        timeline.AddEvent(count->id, count->startTime, [self, count](float) {
            if (QTE* module = self.Get())
                module->Begin(std::make_unique<CountEvent>(count->count, count->time), count->nextID, count->failID,
                              NameOf("Count", count->id));
        });
    } else if (auto rhythm = std::dynamic_pointer_cast<qte::Rythm>(command)) {
        timeline.AddEvent(rhythm->id, rhythm->startTime, [self, rhythm](float) {
            if (QTE* module = self.Get())
                module->Begin(std::make_unique<RhythmEvent>(), rhythm->nextID, rhythm->failID,
                              NameOf("Rythm", rhythm->id));
        });
    } else {
        return false;
    }
    timeline.AddStop();
    return true;
}

void QTE::Begin(std::unique_ptr<IQteEvent> event, const storage::Text& nextId, const storage::Text& failId,
                std::string commandName) {
    if (!Engine::Instance().IsPlaying()) return;  // passed over by a seek
    activeEvent_ = std::move(event);
    nextId_ = nextId;
    failId_ = failId;
    commandName_ = std::move(commandName);
}

void QTE::Restore(Timeline&, const CommandList&, resources::IResourceSource&) {
    activeEvent_.reset();
    nextId_.reset();
    failId_.reset();
}

void QTE::UpdateModule(Timeline&, float dt) {
    if (!activeEvent_) return;
    Engine& engine = Engine::Instance();
    if (!engine.IsPlaying()) return;
    activeEvent_->Tick(dt, WasPressed());
    if (!activeEvent_->IsDone()) return;

    const bool passed = activeEvent_->IsPassed();
    const storage::Text target = passed ? nextId_ : failId_;
    activeEvent_.reset();
    platform::Log::Info(passed ? "finished! True" : "finished! False");
    if (!target) {
        platform::Log::Warning("QTE: " + commandName_ + " has no " + (passed ? "nextID" : "failID") +
                               "; the story stays where it is");
        return;
    }
    engine.Jump(target, true);
}

bool QTE::WasPressed() {
    const platform::Input& input = platform::Input::Current();
    return (input.ButtonDown() && CursorWithinScreen()) || input.KeyDown(platform::Key::Space);
}

bool QTE::CursorWithinScreen() { return platform::Input::Current().PointerWithinScreen(); }

}  // namespace plotwave::story
