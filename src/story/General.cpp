#include "story/General.h"

#include "story/Commands.h"
#include "story/Engine.h"

namespace plotwave::story {

bool General::Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) {
    if (auto jump = std::dynamic_pointer_cast<commands::Jump>(command)) {
        timeline.AddEvent(jump->id, jump->startTime, [jump](float) {
            Engine& engine = Engine::Instance();
            if (engine.IsPlaying()) engine.Jump(jump->nextID, true);
        });
        timeline.AddStop();
        return true;
    }
    if (auto expression = std::dynamic_pointer_cast<commands::Expression>(command)) {
        timeline.AddEvent(expression->id, expression->startTime, [expression](float) {
            Engine& engine = Engine::Instance();
            if (engine.IsPlaying()) engine.ExecuteOnce(expression.get(), expression->expression.value_or(""));
        });
        return true;
    }
    if (auto condition = std::dynamic_pointer_cast<commands::Condition>(command)) {
        timeline.AddEvent(condition->id, condition->startTime, [condition](float) {
            Engine& engine = Engine::Instance();
            if (!engine.IsPlaying()) return;
            const bool holds = engine.Compare(condition->condition.value_or(""));
            engine.Jump(holds ? condition->nextID : condition->elseID, true);
        });
        timeline.AddStop();
        return true;
    }
    return false;
}

}  // namespace plotwave::story
