#pragma once
// Chapter: the script of one chapter, an ordered list of states of timed commands.

#include <vector>

#include "story/Command.h"

namespace plotwave::story {

struct Chapter : storage::Record {
    // One state: its commands, run on one timeline. The successor of a state is the next in `states`.
    struct CommandState : storage::Record {
        storage::Text id = storage::FreshId(&Command::NewId);
        storage::Array<std::shared_ptr<Command>> commands;  // any command, UnknownCommand, or null (skipped record)
        PLOTWAVE_RECORD(CommandState, storage::Record, "Plotwave.Player.Chapter+CommandState", PLOTWAVE_FIELD(id),
                        PLOTWAVE_FIELD(commands))
    };

    storage::Text id = storage::FreshId(&Command::NewId);
    storage::Array<std::shared_ptr<CommandState>> states;  // play order
    PLOTWAVE_RECORD(Chapter, storage::Record, "Plotwave.Player.Chapter", PLOTWAVE_FIELD(id), PLOTWAVE_FIELD(states))
};

}  // namespace plotwave::story
