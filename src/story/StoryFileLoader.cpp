#include "story/StoryFileLoader.h"

#include "storage/BinarySerializer.h"
#include "story/DramaData.h"
#include "story/StoryRecords.h"

namespace plotwave::story {

std::shared_ptr<storage::Record> StoryFileLoader::ResolveChapterType(std::string_view storedName) {
    if (storedName == "Plotwave.Player.StoryHost.Drama") return std::make_shared<DramaData>();
    if (storedName == "Plotwave.Player.StoryHost.Drama+Episode") return std::make_shared<DramaData::Episode>();
    if (storedName == "Plotwave.Player.StoryHost.Drama+Chapter") return std::make_shared<DramaData::Chapter>();
    if (storedName.starts_with("Plotwave.Player.Commands.")) return std::make_shared<UnknownCommand>();
    return nullptr;
}

std::shared_ptr<storage::Record> StoryFileLoader::ResolveSceneType(std::string_view storedName) {
    if (storedName == "Plotwave.Player.StoryHost.Scene2DData") return std::make_shared<Scene2DData>();
    return nullptr;
}

std::shared_ptr<Chapter> StoryFileLoader::ReadChapter(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    RegisterStoryRecords();
    storage::BinaryReadOptions options;
    options.typeResolver = &ResolveChapterType;
    return storage::BinarySerializer::Deserialize<Chapter>(bytes, options);
}

std::shared_ptr<Scene2DData> StoryFileLoader::ReadScene2DData(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return nullptr;
    RegisterStoryRecords();
    storage::BinaryReadOptions options;
    options.typeResolver = &ResolveSceneType;
    return storage::BinarySerializer::Deserialize<Scene2DData>(bytes, options);
}

}  // namespace plotwave::story
