#pragma once
// General: the story module of the flow commands.
//   Jump        continue at `nextID`                                                       (stop point after it)
//   Expression  run the assignment `expression` once per command object (Engine::ExecuteOnce)
//   Condition   continue at `nextID` when `condition` holds, else at `elseID`              (stop point after it)
// Each event does nothing while the engine does not play: a command passed over by a seek (a replay, also the
// branch a Condition jumps over) neither jumps nor assigns. Targets go to Engine::Jump as stored.
//
// Registered at the end of the module list (order 0) while enabled.

#include "story/EngineModuleComponent.h"

namespace plotwave::story {

class General final : public EngineModuleComponent<General, 0> {
public:
    // Takes Jump, Expression and Condition.
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command,
               resources::IResourceSource& resources) override;
};

}  // namespace plotwave::story
