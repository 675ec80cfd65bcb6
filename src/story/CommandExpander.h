#pragma once
// CommandExpander: a state's commands as the modules see them. Meta commands are replaced (a dialogue line,
// `Content`, becomes a `Text` shown from the previous input point on and a `WaitInput` at its own time), legacy
// commands convert their old stored form, and absent entries (records a story file could not read) are left out.

#include <memory>
#include <vector>

#include "storage/Record.h"
#include "story/Command.h"

namespace plotwave::story {

class CommandExpander {
public:
    // The expanded list. A `Content` line's `WaitInput` keeps the line's id and time and continues at the next
    // command of the list, or at `nextStateId` after the last one.
    static std::vector<std::shared_ptr<Command>> Expand(const std::vector<std::shared_ptr<Command>>& commands,
                                                        const storage::Text& nextStateId);
};

}  // namespace plotwave::story
