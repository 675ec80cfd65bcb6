#pragma once
// StoryFileLoader: chapter and scene files (containers) read into story records.
//
// Besides the current type names, a chapter file may hold the old drama names
// "Plotwave.Player.StoryHost.Drama", "...Drama+Episode" and "...Drama+Chapter" (read as DramaData and
// its parts), and commands of types that no longer exist (any other "Plotwave.Player.Commands." name),
// which become UnknownCommand placeholders with their id and start time. Any other unknown record is
// skipped and its slot left null. Reading problems are not reported; a file that cannot be read gives
// null. (Loading the bytes through the resource provider comes with the engine.)

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "storage/Record.h"
#include "story/Chapter.h"
#include "story/Scene2DData.h"

namespace plotwave::story {

class StoryFileLoader {
public:
    // The chapter of a chapter file's bytes; null for no bytes or an unreadable file.
    static std::shared_ptr<Chapter> ReadChapter(std::span<const uint8_t> bytes);
    // The scene data of a scene file's bytes; the old root name "Plotwave.Player.StoryHost.Scene2DData"
    // is read as Scene2DData.
    static std::shared_ptr<Scene2DData> ReadScene2DData(std::span<const uint8_t> bytes);

    // The resolvers the two reads use (for stored names the registry does not know).
    static std::shared_ptr<storage::Record> ResolveChapterType(std::string_view storedName);
    static std::shared_ptr<storage::Record> ResolveSceneType(std::string_view storedName);
};

}  // namespace plotwave::story
