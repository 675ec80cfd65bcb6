// A server save's "data" text and place as the progress load reads them: the first three bytes pick the record's
// story, chapter and command numbers, the rest is the text. A result always names a chapter of the drama.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/api/SaveConversion.h"

namespace {

std::shared_ptr<plotwave::story::DramaData> SmallDrama() {
    auto drama = std::make_shared<plotwave::story::DramaData>();
    for (const char* episodeId : {"e1", "e2"}) {
        auto episode = std::make_shared<plotwave::story::DramaData::Episode>();
        episode->id = episodeId;
        for (const char* suffix : {"-c1", "-c2"}) {
            auto chapter = std::make_shared<plotwave::story::DramaData::Chapter>();
            chapter->id = std::string(episodeId) + suffix;
            episode->chapters.push_back(chapter);
        }
        drama->episodes.push_back(episode);
    }
    return drama;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto drama = SmallDrama();
    if (size < 3) return 0;
    plotwave::server::ServerSaveRecord record;
    record.story_id = static_cast<std::int8_t>(data[0]) % 4;
    record.chapter_id = static_cast<std::int8_t>(data[1]) % 4;
    record.command_id = static_cast<std::int8_t>(data[2]);
    record.data = std::string(reinterpret_cast<const char*>(data + 3), size - 3);
    auto converted = plotwave::server::ConvertServerSave(drama.get(), record, std::string("nick"));
    if (converted.save && !plotwave::server::FindChapter(drama.get(), converted.save->chapterId).Found())
        __builtin_trap();
    if (converted.olderForm && converted.save->commandId) __builtin_trap();
    return 0;
}
