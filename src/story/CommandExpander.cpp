#include "story/CommandExpander.h"

#include "story/Commands.h"

namespace plotwave::story {

std::vector<std::shared_ptr<Command>> CommandExpander::Expand(const std::vector<std::shared_ptr<Command>>& commands,
                                                              const storage::Text& nextStateId) {
    // Absent entries go first, so "the command after" a line is always a real one.
    std::vector<std::shared_ptr<Command>> list;
    list.reserve(commands.size() * 2);
    for (const auto& command : commands)
        if (command) list.push_back(command);

    size_t insertAt = 0;  // just after the most recent input point
    for (size_t i = 0; i < list.size(); ++i) {
        Command* command = list[i].get();
        if (auto* legacy = dynamic_cast<LegacyCommand*>(command)) legacy->LegacyFix();
        if (dynamic_cast<InputCommand*>(command)) {
            insertAt = i + 1;
            continue;
        }
        auto* content = dynamic_cast<commands::Content*>(command);
        if (!content) continue;

        // The line shows from the start time of the first command after the previous input point.
        auto text = std::make_shared<commands::ui::Text>();
        text->speaker = content->speaker;
        text->text = content->text;
        text->startTime = list[insertAt]->startTime;
        auto wait = std::make_shared<commands::ui::WaitInput>();
        wait->id = content->id;
        wait->startTime = content->startTime;
        wait->nextID = i + 1 < list.size() ? list[i + 1]->id : nextStateId;

        list[i] = std::move(wait);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(text));
        ++i;  // the WaitInput, now one further on
        insertAt = i + 1;
    }
    return list;
}

}  // namespace plotwave::story
