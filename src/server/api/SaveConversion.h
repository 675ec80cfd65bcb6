#pragma once
// Where a chapter sits in the held drama, and how a save the server kept becomes the app's SaveData. Pure
// functions over the story DramaData and the login's episode list; the game service adds the requests.
//
//   chapter index       (episode, chapter), both 0-based, of the chapter with an id; (-1, -1) when none has it
//   chapter position    the index plus one in each part, as the server counts; (0, 0) for a missing chapter
//   server episode id   "episode_id" of the login's episode entry at the episode index; 0 when there is none
//
// A server save's "data" is outside input: text that is no JSON, members of another kind, deep nesting, invalid
// UTF-8, more than kMaxSaveText bytes or more than kMaxSaveKeys members never throw or stall; they fall through to
// the older form, or to none.
//
// Index: chapter terms · server save conversion · remap tables.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "server/codecs/GeneratedFormatterRegistry.h"
#include "storage/SaveData.h"
#include "story/DramaData.h"

namespace plotwave::server {

// ---- chapter terms ------------------------------------------------------------------------------------------

struct ChapterIndex {
    std::int32_t episode = -1;
    std::int32_t chapter = -1;
    bool Found() const { return episode >= 0 && chapter >= 0; }
    friend bool operator==(const ChapterIndex&, const ChapterIndex&) = default;
};

struct ChapterPosition {
    std::int32_t episode = 0;  // 1-based
    std::int32_t chapter = 0;  // 1-based within its episode
    friend bool operator==(const ChapterPosition&, const ChapterPosition&) = default;
};

// The first chapter whose id equals `chapterId` (ordinal), counting nil episodes and chapters as places.
ChapterIndex FindChapter(const story::DramaData* drama, const storage::Text& chapterId);
ChapterPosition PositionOf(ChapterIndex index);
// The episode or chapter at a 0-based place; null when there is none there (or it is nil).
const story::DramaData::Episode* EpisodeAt(const story::DramaData* drama, std::int32_t episode);
const story::DramaData::Chapter* ChapterAt(const story::DramaData* drama, ChapterIndex index);
// The story episode whose id equals `episodeId`, or null.
const story::DramaData::Episode* FindEpisode(const story::DramaData* drama, const storage::Text& episodeId);
std::int32_t ServerEpisodeId(const List<EpisodeInfo>& episodes, ChapterIndex index);

// ---- server save conversion -----------------------------------------------------------------------------------

// Longer "data" texts, or texts with more object members in all, are not read: they count as unreadable.
inline constexpr std::size_t kMaxSaveText = 4u << 20;
inline constexpr std::size_t kMaxSaveKeys = 10000;

struct ConvertedSave {
    std::shared_ptr<storage::SaveData> save;  // none: the record names no place in the drama
    // Made from the older form (position and variables only); only these look their command up in a remap table.
    bool olderForm = false;
};

// Steps one and two of reading a server save:
// 1. "data" as SaveData JSON with both an episode and a chapter id: kept when its chapter's position is the
//    record's "story_id" and "chapter_id"; otherwise moved there (episode and chapter of that place, command id
//    cleared, variables and nickname kept).
// 2. Otherwise the older form when the record's place exists: `nickname`, that place, no command id, and both
//    variable maps filled from the LegacyVarsData JSON ("svar" as it is, "fvar" as invariant decimal text).
ConvertedSave ConvertServerSave(const story::DramaData* drama, const ServerSaveRecord& record,
                                const storage::Text& nickname);

// ---- remap tables ---------------------------------------------------------------------------------------------

// A chapter's "<path>.remap" file (a stored map of command number to command id): the value under the smallest
// key not less than `commandNumber`, when that key is above 0. None for unreadable bytes or no such key.
std::optional<std::string> RemapCommand(std::span<const std::uint8_t> bytes, std::int32_t commandNumber);

}  // namespace plotwave::server
