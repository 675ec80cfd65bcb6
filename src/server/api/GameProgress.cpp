// The game service's progress and chapter operations: save upload and load, the server save conversion with its
// remap step, episode reset, chapter end, next chapter, jump, restarts and the chapter price.
//
// Index: chapter terms · upload and analytics · conversion · operations · the service's methods.

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "resources/ManifestResourceProvider.h"
#include "server/api/GameServiceState.h"
#include "storage/SaveDataJson.h"
#include "story/DramaData.h"

namespace plotwave::server {

using namespace service;
using platform::Log;

std::vector<HeldProduct> service::HeldProductsOf(const ListOf<ChapterPurchase>& list) {
    std::vector<HeldProduct> products;
    for (const auto& entry : list)
        if (entry)
            products.push_back(HeldProduct{
                LocalProduct{OrEmpty(entry->key), entry->rubyPrice, entry->ticketPrice, entry->bought},
                entry->dramaId, entry->episodeId, entry->chapterId});
    return products;
}

namespace {

constexpr std::int32_t kSaveSlot = 1;

// ---- chapter terms ------------------------------------------------------------------------------------------

ChapterIndex IndexOf(const GameService::State& state, const storage::Text& chapterId) {
    return FindChapter(HeldDrama(state), chapterId);
}

std::int32_t ServerEpisodeOf(const GameService::State& state, ChapterIndex index) {
    return ServerEpisodeId(state.episodeInfos, index);
}

SavePtr NewSave(const storage::Text& nickname, const storage::Text& episodeId, const storage::Text& chapterId) {
    auto save = std::make_shared<storage::SaveData>();
    save->nickName = nickname;
    save->episodeId = episodeId;
    save->chapterId = chapterId;
    return save;
}

// ---- upload and analytics -------------------------------------------------------------------------------------

void SetAnalytics(const GameService::State& state, const SavePtr& save) {
    if (!save || !state.analytics) return;
    ChapterPosition position = PositionOf(IndexOf(state, save->chapterId));
    std::optional<storage::OrderedMap<std::string, std::string>> metrics;
    if (state.dramaPackage && save->chapterId)
        if (const auto* held = state.dramaPackage->choiceMetrics.Find(*save->chapterId)) metrics = *held;
    state.analytics->SetChapterContext(position.episode, position.chapter, std::move(metrics));
}

SaveUpload MakeUpload(GameService::State& state, const storage::SaveData& save) {
    ChapterIndex index = IndexOf(state, save.chapterId);
    ChapterPosition position = PositionOf(index);
    // The counter stays at the maximum rather than wrapping to a value the server would take for an older save.
    if (state.uploadCounter < std::numeric_limits<std::int32_t>::max()) ++state.uploadCounter;
    return SaveUpload{state.dramaId,      ServerEpisodeOf(state, index), position.episode, position.chapter,
                      state.uploadCounter, kSaveSlot,                     storage::SaveDataToJson(save)};
}

void Upload(const StatePtr& state, SavePtr save, GameService::SaveResult onResult, Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    const story::DramaData* drama = HeldDrama(*state);
    if (!drama || drama->episodes.empty()) return onFailure(std::string(GameService::kFailureSaveNoDrama));
    SetAnalytics(*state, save);
    SaveUpload upload = MakeUpload(*state, *save);
    NullableString nickname = save->nickName;
    state->apiClient.SendProgressSave(
        upload, std::move(nickname), 1.0f, 1.0f,
        [save, onResult](ProgressSaveResponse) { onResult(save); }, std::move(onFailure));
}

// ---- conversion -----------------------------------------------------------------------------------------------

// A provider over every file of the resource list, downloading what it is asked for.
std::shared_ptr<resources::ManifestResourceProvider> ResourceListProvider(const std::vector<ResourceFile>& files) {
    std::vector<resources::ManifestEntry> entries;
    entries.reserve(files.size());
    for (const auto& file : files) {
        if (!IsHexDigest(file.hash) || !IsWebAddress(file.url)) continue;
        entries.push_back(ToManifestEntry(file));
    }
    return std::make_shared<resources::ManifestResourceProvider>(std::move(entries), true, std::nullopt,
                                                                 std::nullopt);
}

void Convert(const StatePtr& state, const ServerSaveRecord& record, const storage::Text& nickname,
             GameService::SaveResult onResult) {
    const story::DramaData* drama = HeldDrama(*state);
    ConvertedSave converted = ConvertServerSave(drama, record, nickname);
    SavePtr save = converted.save;
    // Only the older form counts commands by number; a JSON save's command id is already an id.
    if (!save || !converted.olderForm || record.command_id <= 1) return onResult(save);
    const auto* chapter = ChapterAt(drama, ChapterIndex{record.story_id - 1, record.chapter_id - 1});
    if (!chapter || !chapter->path) return onResult(save);
    std::string table = *chapter->path + ".remap";
    std::int32_t number = record.command_id;
    // Without the resource list the save keeps its place and starts its chapter from the beginning, as with a
    // missing table: dropping it would rewind the player to the episode's first chapter.
    FetchResources(
        state,
        [save, table, number, onResult](std::optional<std::vector<ResourceFile>> files) {
            if (!files) return onResult(save);
            auto provider = ResourceListProvider(*files);
            resources::ResourceProvider::LoadData(
                provider.get(), table, [provider, save, number, onResult](std::optional<resources::ByteArray> bytes) {
                    if (bytes)
                        if (auto id = RemapCommand(*bytes, number)) save->commandId = std::move(*id);
                    onResult(save);
                });
        },
        [save, onResult](std::string text) {
            Log::Warning("Game service: no resource list for the save's remap table: " + text);
            onResult(save);
        });
}

// ---- operations -----------------------------------------------------------------------------------------------

void Load(const StatePtr& state, std::string episodeId, GameService::SaveResult onResult, Failure onFailure) {
    const story::DramaData* drama = HeldDrama(*state);
    if (!drama) return onFailure(std::string(GameService::kFailureLoadNoDrama));
    if (!state->episodeInfos) return onFailure(std::string(GameService::kFailureLoadNoEpisodes));
    std::int32_t episodeIndex = 0;
    for (std::size_t e = 0; e < drama->episodes.size(); ++e)
        if (drama->episodes[e] && drama->episodes[e]->id == episodeId) {
            episodeIndex = static_cast<std::int32_t>(e);
            break;
        }
    const auto* episode = EpisodeAt(drama, episodeIndex);
    if (!episode) return onFailure(std::string(GameService::kFailureLoadNoDrama));
    ChapterIndex start{episodeIndex, 0};
    const auto* startChapter = ChapterAt(drama, start);
    if (!startChapter) return onFailure(std::string(GameService::kFailureLoadNoEpisodes));
    std::int32_t serverEpisode = ServerEpisodeOf(*state, start);
    storage::Text storyEpisode = episode->id;
    storage::Text startId = startChapter->id;
    state->apiClient.SendProgressLoad(
        state->dramaId, serverEpisode, PositionOf(start).chapter, kSaveSlot,
        [state, serverEpisode, storyEpisode, startId, onResult](ProgressLoadResponse answer) {
            storage::Text nickname;
            if (answer.nicknames)
                for (const auto& entry : *answer.nicknames)
                    if (entry && entry->drama_id == state->dramaId) {
                        nickname = entry->nickname;
                        break;
                    }
            const ServerSaveRecord* record = nullptr;
            if (answer.saves)
                for (const auto& entry : *answer.saves) {
                    if (!entry || entry->drama_id != state->dramaId || entry->episode_id != serverEpisode ||
                        entry->save_slot != kSaveSlot)
                        continue;
                    const LanguageInfo* language = nullptr;
                    if (state->languages)
                        for (const auto& info : *state->languages)
                            if (info && info->id == entry->language_id) {
                                language = &*info;
                                break;
                            }
                    if (language && language->title && state->language && *language->title == *state->language) {
                        record = &*entry;
                        break;
                    }
                }
            if (answer.purchases) state->localProducts = HeldProductsOf(*answer.purchases);
            else state->localProducts.reset();
            auto finish = [state, nickname, storyEpisode, startId, onResult](SavePtr save) {
                if (!save) save = NewSave(nickname, storyEpisode, startId);
                SetAnalytics(*state, save);
                onResult(save);
            };
            if (!record) {
                state->uploadCounter = 0;
                return finish(nullptr);
            }
            state->uploadCounter = record->command_id;
            Convert(state, *record, nickname, finish);
        },
        std::move(onFailure));
}

void Reset(const StatePtr& state, SavePtr save, GameService::SaveResult onResult, Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    const story::DramaData* drama = HeldDrama(*state);
    ChapterIndex index = IndexOf(*state, save->chapterId);
    const auto* episode = FindEpisode(drama, save->episodeId);
    if (!index.Found() || !episode || episode->chapters.empty() || !episode->chapters.front())
        return onFailure(GameService::ChapterNotFound(save->chapterId));
    storage::Text firstId = episode->chapters.front()->id;
    state->apiClient.SendProgressReset(
        state->dramaId, ServerEpisodeOf(*state, index), kSaveSlot,
        [state, save, firstId, onResult](ProgressResetResponse) {
            SavePtr fresh = NewSave(save->nickName, save->episodeId, firstId);
            SetAnalytics(*state, fresh);
            onResult(fresh);
        },
        std::move(onFailure));
}

void End(const StatePtr& state, SavePtr save, std::function<void(ChapterReward, UserState)> onResult,
         Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    state->apiClient.SendChapterEnd(
        MakeUpload(*state, *save),
        [state, save, onResult](ChapterEndResponse answer) {
            SetAnalytics(*state, save);
            ChapterReward reward;
            if (answer.bonus && answer.bonus->bonus) reward = {answer.bonus->bonus->ticket, answer.bonus->bonus->ruby};
            onResult(reward, ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

// Uploads the moved save, then reports it with the user state of the move's own answer.
void UploadMoved(const StatePtr& state, SavePtr fresh, UserState user, GameService::MoveResult onResult,
                 Failure onFailure) {
    Upload(
        state, std::move(fresh),
        [state, user = std::move(user), onResult](SavePtr uploaded) {
            SetAnalytics(*state, uploaded);
            onResult(uploaded, user);
        },
        std::move(onFailure));
}

void Next(const StatePtr& state, SavePtr save, GameService::MoveResult onResult, Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    const story::DramaData* drama = HeldDrama(*state);
    ChapterIndex index = IndexOf(*state, save->chapterId);
    if (!index.Found()) return onFailure(GameService::ChapterNotFound(save->chapterId));
    ChapterIndex next{index.episode, index.chapter + 1};
    const auto* chapter = ChapterAt(drama, next);
    if (!chapter) return onFailure(std::string(GameService::kFailureNoNextChapter));
    storage::Text nextId = chapter->id;
    state->apiClient.SendProgressLoad(
        state->dramaId, ServerEpisodeOf(*state, next), PositionOf(next).chapter, kSaveSlot,
        [state, save, nextId, onResult, onFailure](ProgressLoadResponse answer) {
            SavePtr fresh = NewSave(save->nickName, save->episodeId, nextId);
            fresh->variables = save->variables;
            fresh->variablesInit = save->variables;
            UploadMoved(state, fresh, ConvertStatus(*state, answer.userStatus), onResult, onFailure);
        },
        onFailure);
}

void Jump(const StatePtr& state, std::string chapterId, SavePtr save, GameService::MoveResult onResult,
          Failure onFailure) {
    const story::DramaData* drama = HeldDrama(*state);
    ChapterIndex index = FindChapter(drama, chapterId);
    if (!index.Found()) return onFailure(GameService::ChapterNotFound(chapterId));
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    // The new save names the target's own episode, so that episode and chapter agree after a jump across episodes.
    storage::Text episodeId = EpisodeAt(drama, index.episode)->id;
    state->apiClient.SendChapterJump(
        state->dramaId, ServerEpisodeOf(*state, index), PositionOf(index).chapter, kSaveSlot,
        [state, save, episodeId, chapterId, onResult, onFailure](ChapterJumpResponse answer) {
            SavePtr fresh = NewSave(save->nickName, episodeId, chapterId);
            fresh->variables = save->variablesInit;
            fresh->variablesInit = save->variablesInit;
            UploadMoved(state, fresh, ConvertStatus(*state, answer.userStatus), onResult, onFailure);
        },
        onFailure);
}

void Restart(const StatePtr& state, SavePtr save,
             std::function<void(SavePtr, std::optional<UserState>)> onResult, Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    ChapterIndex index = IndexOf(*state, save->chapterId);
    if (!index.Found()) return onFailure(GameService::ChapterNotFound(save->chapterId));
    state->apiClient.SendChapterRestart(
        state->dramaId, ServerEpisodeOf(*state, index), PositionOf(index).chapter, kSaveSlot,
        [state, save, onResult, onFailure](ChapterRestartResponse answer) {
            SavePtr fresh = NewSave(save->nickName, save->episodeId, save->chapterId);
            fresh->variables = save->variablesInit;
            fresh->variablesInit = save->variablesInit;
            UploadMoved(
                state, fresh, ConvertStatus(*state, answer.userStatus),
                [onResult](SavePtr uploaded, UserState user) { onResult(uploaded, user); }, onFailure);
        },
        [state, save, index, onResult, onFailure](std::string text) {
            // The server refuses to restart the drama's very first chapter: the episode starts over instead.
            if (index != ChapterIndex{0, 0}) return onFailure(text);
            Reset(
                state, save, [onResult](SavePtr fresh) { onResult(fresh, std::nullopt); }, onFailure);
        });
}

void RestartWholeEpisode(const StatePtr& state, SavePtr save, GameService::MoveResult onResult, Failure onFailure) {
    if (!save) return onFailure(std::string(GameService::kFailureNoSave));
    const story::DramaData* drama = HeldDrama(*state);
    ChapterIndex index = IndexOf(*state, save->chapterId);
    const auto* firstEpisode = EpisodeAt(drama, 0);
    const auto* firstChapter = ChapterAt(drama, ChapterIndex{0, 0});
    if (!index.Found() || !firstEpisode || !firstChapter)
        return onFailure(GameService::ChapterNotFound(save->chapterId));
    storage::Text episodeId = firstEpisode->id;
    storage::Text chapterId = firstChapter->id;
    state->apiClient.SendChapterRestart(
        state->dramaId, ServerEpisodeOf(*state, index), PositionOf(index).chapter, kSaveSlot,
        [state, save, episodeId, chapterId, onResult](ChapterRestartResponse answer) {
            SavePtr fresh = NewSave(save->nickName, episodeId, chapterId);
            SetAnalytics(*state, fresh);
            onResult(fresh, ConvertStatus(*state, answer.userStatus));
        },
        std::move(onFailure));
}

}  // namespace

// ---- the service's methods --------------------------------------------------------------------------------------

void GameService::SaveGameProgress(SavePtr save, SaveResult onResult, Failure onFailure) {
    Upload(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::LoadGameProgress(std::string episodeId, SaveResult onResult, Failure onFailure) {
    Load(state_, std::move(episodeId), std::move(onResult), std::move(onFailure));
}

void GameService::ResetGameProgress(SavePtr save, SaveResult onResult, Failure onFailure) {
    Reset(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::EndChapter(SavePtr save, std::function<void(ChapterReward, UserState)> onResult,
                             Failure onFailure) {
    End(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::NextChapter(SavePtr save, MoveResult onResult, Failure onFailure) {
    Next(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::JumpToChapter(std::string chapterId, SavePtr save, MoveResult onResult, Failure onFailure) {
    Jump(state_, std::move(chapterId), std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::RestartChapter(SavePtr save, std::function<void(SavePtr, std::optional<UserState>)> onResult,
                                 Failure onFailure) {
    Restart(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

void GameService::RestartEpisode(SavePtr save, MoveResult onResult, Failure onFailure) {
    RestartWholeEpisode(state_, std::move(save), std::move(onResult), std::move(onFailure));
}

std::int32_t GameService::GetChapterCost(const std::string& chapterId) const {
    if (chapterId.empty()) return 1;
    ChapterIndex index = FindChapter(chapterId);
    std::int32_t fallback = index.chapter == 0 ? 0 : 1;
    std::int32_t serverEpisode = ServerEpisodeOf(*state_, index);
    if (serverEpisode <= 0 || !state_->chapterInfos) return fallback;
    std::vector<const ChapterInfo*> entries;
    for (const auto& entry : *state_->chapterInfos)
        if (entry && entry->episode_id == serverEpisode) entries.push_back(&*entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ChapterInfo* a, const ChapterInfo* b) { return a->order < b->order; });
    if (static_cast<std::size_t>(index.chapter) < entries.size())
        return entries[static_cast<std::size_t>(index.chapter)]->tickets;
    return fallback;
}

ChapterIndex GameService::FindChapter(const storage::Text& chapterId) const { return IndexOf(*state_, chapterId); }

ChapterPosition GameService::FindChapterPosition(const storage::Text& chapterId) const {
    return PositionOf(FindChapter(chapterId));
}

std::int32_t GameService::GetServerEpisodeId(const storage::Text& chapterId) const {
    return ServerEpisodeOf(*state_, FindChapter(chapterId));
}

void GameService::SetAnalyticsChapter(const SavePtr& save) const { SetAnalytics(*state_, save); }

SaveUpload GameService::MakeSaveUpload(const storage::SaveData& save) { return MakeUpload(*state_, save); }

void GameService::ConvertSaveData(const ServerSaveRecord& record, storage::Text nickname, SaveResult onResult) {
    Convert(state_, record, nickname, std::move(onResult));
}

std::int32_t GameService::UploadCounter() const { return state_->uploadCounter; }

resources::ManifestEntry ToManifestEntry(ResourceFile file) {
    resources::ManifestEntry entry;
    entry.name = std::move(file.name);
    entry.md5 = std::move(file.hash);
    entry.url = std::move(file.url);
    entry.encryptionKey = std::move(file.key);
    entry.sizeKb = file.sizeKb;
    return entry;
}

}  // namespace plotwave::server
