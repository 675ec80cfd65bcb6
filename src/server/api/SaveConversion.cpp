#include "server/api/SaveConversion.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "storage/BinarySerializer.h"
#include "storage/SaveDataJson.h"

namespace plotwave::server {

// ---- chapter terms ------------------------------------------------------------------------------------------

ChapterIndex FindChapter(const story::DramaData* drama, const storage::Text& chapterId) {
    if (!drama || !chapterId) return {};
    for (std::size_t e = 0; e < drama->episodes.size(); ++e) {
        const auto& episode = drama->episodes[e];
        if (!episode) continue;
        for (std::size_t c = 0; c < episode->chapters.size(); ++c) {
            const auto& chapter = episode->chapters[c];
            if (chapter && chapter->id == chapterId)
                return ChapterIndex{static_cast<std::int32_t>(e), static_cast<std::int32_t>(c)};
        }
    }
    return {};
}

ChapterPosition PositionOf(ChapterIndex index) {
    if (!index.Found()) return {};
    return ChapterPosition{index.episode + 1, index.chapter + 1};
}

const story::DramaData::Episode* EpisodeAt(const story::DramaData* drama, std::int32_t episode) {
    if (!drama || episode < 0 || static_cast<std::size_t>(episode) >= drama->episodes.size()) return nullptr;
    return drama->episodes[static_cast<std::size_t>(episode)].get();
}

const story::DramaData::Chapter* ChapterAt(const story::DramaData* drama, ChapterIndex index) {
    const auto* episode = EpisodeAt(drama, index.episode);
    if (!episode || index.chapter < 0 || static_cast<std::size_t>(index.chapter) >= episode->chapters.size())
        return nullptr;
    return episode->chapters[static_cast<std::size_t>(index.chapter)].get();
}

const story::DramaData::Episode* FindEpisode(const story::DramaData* drama, const storage::Text& episodeId) {
    if (!drama || !episodeId) return nullptr;
    for (const auto& episode : drama->episodes)
        if (episode && episode->id == episodeId) return episode.get();
    return nullptr;
}

std::int32_t ServerEpisodeId(const List<EpisodeInfo>& episodes, ChapterIndex index) {
    if (!index.Found() || !episodes || static_cast<std::size_t>(index.episode) >= episodes->size()) return 0;
    const auto& entry = (*episodes)[static_cast<std::size_t>(index.episode)];
    return entry ? entry->episode_id : 0;
}

// ---- server save conversion -----------------------------------------------------------------------------------

namespace {

// Walks a text once, in linear time, and stops at the first syntax error or past kMaxSaveKeys object members: the
// ordered JSON reader of the save records takes time that grows with the square of an object's member count.
class MemberCount final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return ++members_ <= kMaxSaveKeys; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::size_t members_ = 0;
};

// Text worth handing to the JSON readers: within both caps and well-formed.
bool Readable(const std::string& text) {
    if (text.empty() || text.size() > kMaxSaveText) return false;
    MemberCount count;
    return nlohmann::json::sax_parse(text, &count, nlohmann::json::input_format_t::json, true, false);
}

// The 0-based index of the record's 1-based place, found or not.
ChapterIndex RecordPlace(const story::DramaData* drama, const ServerSaveRecord& record) {
    if (record.story_id < 1 || record.chapter_id < 1) return {};
    ChapterIndex index{record.story_id - 1, record.chapter_id - 1};
    return ChapterAt(drama, index) ? index : ChapterIndex{};
}

std::string InvariantText(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::shared_ptr<storage::SaveData> JsonForm(const story::DramaData* drama, const ServerSaveRecord& record,
                                            const std::string& data) {
    auto save = storage::SaveDataFromJson(data);
    if (!save || !save->episodeId || !save->chapterId) return nullptr;
    // A chapter the drama no longer has never matches, not even a record's own missing place (0, 0).
    ChapterIndex saved = FindChapter(drama, save->chapterId);
    if (saved.Found() && PositionOf(saved) == ChapterPosition{record.story_id, record.chapter_id}) return save;
    ChapterIndex place = RecordPlace(drama, record);
    if (!place.Found()) return nullptr;
    save->episodeId = EpisodeAt(drama, place.episode)->id;
    save->chapterId = ChapterAt(drama, place)->id;
    save->commandId.reset();
    return save;
}

std::shared_ptr<storage::SaveData> OlderForm(const story::DramaData* drama, const ServerSaveRecord& record,
                                             const std::optional<std::string>& data, const storage::Text& nickname) {
    ChapterIndex place = RecordPlace(drama, record);
    if (!place.Found()) return nullptr;
    auto save = std::make_shared<storage::SaveData>();
    save->nickName = nickname;
    save->episodeId = EpisodeAt(drama, place.episode)->id;
    save->chapterId = ChapterAt(drama, place)->id;
    save->variables.emplace();
    save->variablesInit.emplace();
    if (!data) return save;
    auto vars = storage::LegacyVarsFromJson(*data);
    if (!vars) return save;
    auto put = [&](const std::string& key, const std::string& value) {
        (*save->variables)[key] = value;
        (*save->variablesInit)[key] = value;
    };
    for (const auto& [key, value] : vars->svar) put(key, value);
    for (const auto& [key, value] : vars->fvar) put(key, InvariantText(value));
    return save;
}

}  // namespace

ConvertedSave ConvertServerSave(const story::DramaData* drama, const ServerSaveRecord& record,
                                const storage::Text& nickname) {
    // Text beyond the caps, or no JSON at all, is not read further, as if it were unreadable.
    std::optional<std::string> data;
    if (record.data && Readable(*record.data)) data = record.data;
    if (data)
        if (auto save = JsonForm(drama, record, *data)) return ConvertedSave{std::move(save), false};
    auto save = OlderForm(drama, record, data, nickname);
    bool older = save != nullptr;
    return ConvertedSave{std::move(save), older};
}

// ---- remap tables ---------------------------------------------------------------------------------------------

std::optional<std::string> RemapCommand(std::span<const std::uint8_t> bytes, std::int32_t commandNumber) {
    if (bytes.empty()) return std::nullopt;
    auto table = storage::BinarySerializer::DeserializeValue<storage::OrderedMap<std::int32_t, std::string>>(bytes);
    if (!table) return std::nullopt;
    const std::pair<std::int32_t, std::string>* best = nullptr;
    for (const auto& entry : *table)
        if (entry.first >= commandNumber && (!best || entry.first < best->first)) best = &entry;
    if (!best || best->first <= 0) return std::nullopt;
    return best->second;
}

}  // namespace plotwave::server
