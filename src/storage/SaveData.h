#pragma once
// The story progress records of "save.data".

#include <string>

#include "storage/Record.h"

namespace plotwave::storage {

using VariableMap = OrderedMap<std::string, std::string>;

// The player's progress: where they are and the story variables.
struct SaveData : Record {
    Text nickName;     // the name the player chose; absent until chosen ("" counts as chosen)
    Text episodeId;    // the episode in progress
    Text chapterId;    // the chapter in progress
    Text commandId;    // the last command reached in that chapter
    std::optional<VariableMap> variables;      // the story variables at the last save
    std::optional<VariableMap> variablesInit;  // the story variables when the chapter began

    // True when `other` is present and the four ids and the nickname match ignoring case (ordinal, Unicode simple case mapping)
    // (two absent values match, absent and present do not); the variables are not compared.
    bool Compare(const SaveData* other) const;

    PLOTWAVE_RECORD(SaveData, Record, "Plotwave.Player.StoryHost.SaveData", PLOTWAVE_FIELD(nickName),
                    PLOTWAVE_FIELD(episodeId), PLOTWAVE_FIELD(chapterId), PLOTWAVE_FIELD(commandId),
                    PLOTWAVE_FIELD(variables), PLOTWAVE_FIELD(variablesInit))
};

// The save on the device: whose it is and the progress.
struct LocalSaveData : Record {
    Text userId;
    std::shared_ptr<SaveData> data;
    PLOTWAVE_RECORD(LocalSaveData, Record, "Data.LocalSaveData", PLOTWAVE_FIELD(userId), PLOTWAVE_FIELD(data))
};

}  // namespace plotwave::storage
