#pragma once
// The JSON forms of the progress records that the server API carries as text.
//
// SaveData: one object with nickName, episodeId, chapterId, commandId, variables, variablesInit in this
// order; absent members as null, the maps as objects of strings.
// LegacyVarsData (older server saves): {"svar": {name: text}, "fvar": {name: number}}.

#include <memory>
#include <string>
#include <string_view>

#include "storage/SaveData.h"
#include "storage/StoredRecords.h"

namespace plotwave::storage {

std::string SaveDataToJson(const SaveData& save);
// Null when the text is not a JSON object. Members of another JSON kind read as absent; map entries
// whose value is not a string are skipped.
std::shared_ptr<SaveData> SaveDataFromJson(std::string_view text);
// Null when the text is not a JSON object; entries of another kind are skipped.
std::shared_ptr<LegacyVarsData> LegacyVarsFromJson(std::string_view text);

}  // namespace plotwave::storage
