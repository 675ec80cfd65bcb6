#pragma once
// Command: the base of every story command record, and the marker bases the engine tests for.
// Stored names are part of the story file format (see StoryRecords.h for the full list).

#include <string>

#include "storage/Record.h"

namespace plotwave::story {

struct Command : storage::Record {
    storage::Text id = storage::FreshId(&NewId);  // a fresh identifier unless a stored one replaces it
    float startTime = 0;         // seconds from the start of the state

    // A random GUID as 32 lowercase hexadecimal digits in groups 8-4-4-4-12.
    static std::string NewId();

    PLOTWAVE_ABSTRACT_RECORD(Command, storage::Record, "Plotwave.Player.Command", PLOTWAVE_FIELD(id),
                             PLOTWAVE_FIELD(startTime))
};

// Replaced by other commands (CommandExpander) before any module sees the state.
struct MetaCommand : Command {
    PLOTWAVE_ABSTRACT_RECORD(MetaCommand, Command, "Plotwave.Player.MetaCommand")
};

// Waits for the player; the expander treats it as an input point.
struct InputCommand : Command {
    PLOTWAVE_ABSTRACT_RECORD(InputCommand, Command, "Plotwave.Player.InputCommand")
};

// A command that converts its own old stored form; the expander calls it on every such command.
class LegacyCommand {
public:
    virtual ~LegacyCommand() = default;
    virtual Command& LegacyFix() = 0;
};

// Stands in for a stored command type that does not exist; keeps its id (a jump label) and start time.
struct UnknownCommand : Command {
    PLOTWAVE_RECORD(UnknownCommand, Command, "Plotwave.Player.UnknownCommand")
};

}  // namespace plotwave::story
