/*
 * Holds the client's session with the game server and answers requests from it, from cached files
 * or over the network. The public methods pass a shared state object to free functions, whose
 * callbacks capture it and store what the server sends. Login needs a chosen language, and
 * choosing one needs the language list, so the calls go list, language, login. A login answer
 * fills the state, then the drama package comes from the cache if its hash still matches, or else
 * through a chain of manifest, resource list and drama file. Results and failures go through
 * callbacks, which may run before the call returns when the answer is already held.
 */
#include "server/api/GameService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/core/Log.h"
#include "server/api/GameServiceState.h"
#include "resources/ManifestResourceProvider.h"
#include "resources/ResourceManifest.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"
#include "story/DramaData.h"
#include "story/StoryRecords.h"

namespace plotwave::server {

using platform::Log;
using storage::BinarySerializer;
using storage::UserDataStore;
using PackageRecord = story::data::DramaData;

// ---- result types -----------------------------------------------------------------------------------------------

namespace {

// The whole text must be one number. "12" gives 12, while "12x" stops before the end and gives
// nullopt, as do an empty text, a leading space or plus sign, and a value beyond 32 bits.
std::optional<std::int32_t> ReadInt(std::string_view text) {
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Accepts fixed and exponent notation, so "1.5e2" gives 150. from_chars also parses "inf" and
// "nan" without an error, which is why the finite check is needed on top of the tests ReadInt
// makes.
std::optional<float> ReadFloat(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

// Starts from the defaults in GameConstants and overwrites a field only when its key is present
// and its text parses completely. A "download_limit" of "20x" therefore leaves the default limit
// in place, and a null map yields the defaults alone.
GameConstants GameConstants::From(const ConstantsMap* constants) {
    GameConstants result;
    if (!constants) return result;
    auto readInt = [&](std::string_view key, std::int32_t& field) {
        if (const std::string* text = constants->Find(std::string(key)))
            if (auto value = ReadInt(*text)) field = *value;
    };
    if (const std::string* text = constants->Find("app_open_timeout"))
        if (auto value = ReadFloat(*text)) result.appOpenTimeout = *value;
    readInt("max_name_size", result.maxNameSize);
    readInt("download_limit", result.downloadLimit);
    readInt("required_free_buffer", result.requiredFreeBuffer);
    readInt("required_free_space", result.requiredFreeSpace);
    return result;
}

// ---- analytics source -------------------------------------------------------------------------------------------

namespace {

// Lets the API client drain an analytics source through the queue interface it expects. The calls
// go straight through; only Acknowledge has to convert its argument.
class AnalyticsQueueAdapter final : public IAnalyticsQueue {
public:
    explicit AnalyticsQueueAdapter(std::shared_ptr<IAnalyticsSource> source) : source_(std::move(source)) {}
    bool HasPending() override { return source_->HasPendingEvents(); }
    std::string TakePayload() override { return source_->PendingEventsJson(); }
    void Acknowledge(std::optional<std::vector<std::string>> ids) override {
        // No id list and an empty id list are different requests, so nullopt is passed on as
        // nullopt and not turned into an empty set.
        if (!ids) return source_->Acknowledge(std::nullopt);
        // Building a set drops repeated ids: "a", "b", "a" reaches the source as two ids.
        source_->Acknowledge(std::set<std::string>(ids->begin(), ids->end()));
    }
    void Reset() override { source_->Reset(); }

private:
    std::shared_ptr<IAnalyticsSource> source_;
};

}  // namespace

std::shared_ptr<IAnalyticsQueue> MakeAnalyticsQueue(std::shared_ptr<IAnalyticsSource> source) {
    // A missing source becomes a missing queue, so the adapter can use its source without null
    // checks.
    if (!source) return nullptr;
    return std::make_shared<AnalyticsQueueAdapter>(std::move(source));
}

// ---- state ------------------------------------------------------------------------------------------------------

GameService::State::State(std::string package, std::string uuid, std::string guid,
                          std::shared_ptr<IAnalyticsSource> source, GameServiceConfig configuration)
    : apiClient(package, configuration.apiUrl, configuration.tokenUrl, configuration.clientId,
                configuration.clientSecret, std::move(uuid), std::move(guid), configuration.appVersion,
                MakeAnalyticsQueue(source), configuration.kind),
      analytics(std::move(source)),
      packageName(std::move(package)),
      config(std::move(configuration)),
      random(config.randomSeed ? *config.randomSeed : std::random_device{}()) {}

namespace service {

// Borrowed pointer, owned by the package in the state. It is null before a package is held and
// also while a package is held whose drama file has not been loaded yet.
const story::DramaData* HeldDrama(const GameService::State& state) {
    return state.dramaPackage ? state.dramaPackage->drama.get() : nullptr;
}

// Exactly 32 hex digits in either case. Hashes are tested with this before they are used as the
// expected MD5 of a download.
bool IsHexDigest(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

bool IsWebAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Returns a pointer into the given list, so it is good only until that list is replaced. An unset
// title or list gives null, and the first of several equal titles wins.
const LanguageInfo* FindLanguage(const List<LanguageInfo>& languages, const std::optional<std::string>& title) {
    if (!languages || !title) return nullptr;
    for (const auto& entry : *languages)
        if (entry && entry->title && *entry->title == *title) return &*entry;
    return nullptr;
}

void LoadTexts(GameService::State& state) {
    // The file is read until it has been loaded once. A failed load leaves the texts null, so the
    // next call tries again.
    if (state.texts) return;
    storage::RegisterStorageRecords();
    state.texts = BinarySerializer::Deserialize<storage::I18NData>(UserDataStore::Read(GameService::kTextsFile));
}

UserState ConvertStatus(const GameService::State& state, const UserStatus& status) {
    UserState user;
    user.identifier = OrEmpty(status.identifier);
    // The status carries a language id, while callers get a title. The title stays unset when the
    // language list has not arrived or holds no such id.
    if (state.languages)
        for (const auto& entry : *state.languages)
            if (entry && entry->id == status.lang) {
                user.languageTitle = entry->title;
                break;
            }
    user.point = status.point;
    user.ticket = status.ticket;
    user.ruby = status.ruby;
    user.freeTicketTimeStamp = status.free_ticket_time_stamp;
    user.videoBonusTimeStamp = status.video_bonus_time_stamp;
    return user;
}

UserState ConvertStatus(const GameService::State& state, const Nullable<UserStatus>& status) {
    return status ? ConvertStatus(state, *status) : UserState{};
}

// Gives the download details for each asset path of the held package. A list already in the state
// is returned at once, so whoever changes the package or the language must reset it first. A
// nullopt result means the server sent no file list; that outcome is not stored, so a later call
// asks again.
void FetchResources(const StatePtr& state, std::function<void(std::optional<std::vector<ResourceFile>>)> onResult,
                    Failure onFailure) {
    if (state->resourceFiles) return onResult(state->resourceFiles);
    const auto& package = state->dramaPackage;
    if (!package || !package->assets.IsGiven()) return onFailure(std::string(GameService::kFailureNoDrama));
    std::vector<std::string> hashes;
    std::unordered_set<std::string> seen;
    // Several paths may share one content hash, and the server is asked once per hash. Paths a, b
    // and c with hashes X, X and Y send X and Y, and the answer is spread back over all three
    // paths below.
    for (const auto& [path, hash] : package->assets)
        if (seen.insert(hash).second) hashes.push_back(hash);
    state->apiClient.SendResourceList(
        state->dramaId, state->packageName, std::move(hashes),
        [state, onResult](ResourceListResponse answer) {
            if (!answer.files) return onResult(std::nullopt);
            // Maps a digest to its entry by pointer into the answer, so it must not outlive this
            // callback. If a digest appears twice, the first entry is kept.
            std::unordered_map<std::string, const ResourceFileEntry*> index;
            for (const auto& entry : *answer.files)
                if (entry && entry->digest) index.emplace(*entry->digest, &*entry);
            std::vector<ResourceFile> files;
            if (const auto& held = state->dramaPackage) {
                for (const auto& [path, hash] : held->assets) {
                    auto found = index.find(hash);
                    // A path whose hash the server did not return is left out of the list and does
                    // not fail the request. Callers that need a certain file must check for it, as
                    // DownloadDramaFile does.
                    if (found == index.end()) continue;
                    const ResourceFileEntry& entry = *found->second;
                    files.push_back(ResourceFile{path, hash, OrEmpty(entry.url), OrEmpty(entry.key), entry.sizeKb});
                }
            }
            state->resourceFiles = std::move(files);
            onResult(state->resourceFiles);
        },
        std::move(onFailure));
}

}  // namespace service

namespace {

using namespace service;

// A failed write is logged and reported as false, but the callers here carry on: the value is
// already in memory, and the cost is another download in a later session.
template <class T>
bool WriteCache(std::string_view name, const T& value) {
    storage::BinaryWriteOptions options;
    options.compression = storage::BinaryCompression::Deflate;
    auto bytes = BinarySerializer::Serialize(value, options);
    if (bytes && UserDataStore::Write(name, *bytes)) return true;
    Log::Warning("Game service: unable to write \"" + std::string(name) + "\"");
    return false;
}

void LoadConstants(GameService::State& state) {
    // Constants already in memory take precedence over the file, since a login answer may have
    // replaced them.
    if (state.constants) return;
    auto bytes = UserDataStore::Read(GameService::kConstantsFile);
    if (!bytes) return;
    state.constants = BinarySerializer::DeserializeValue<ConstantsMap>(*bytes);
}

// Fails without touching the state when the title is not in the language list, so that list has to
// be loaded beforehand.
void SetLanguageOf(const StatePtr& state, std::string title, std::function<void()> onResult, Failure onFailure) {
    const LanguageInfo* entry = FindLanguage(state->languages, title);
    if (!entry) return onFailure(std::string(GameService::kFailureLanguageNotFound) + title);
    // The choice takes effect here, before the server replies, and remains if the request fails.
    // Moving the title is harmless to entry, which points into the language list.
    state->language = std::move(title);
    // The held resource list was fetched under the previous language, so the next FetchResources
    // has to ask the server again.
    state->resourceFiles.reset();
    state->apiClient.SendLanguageSet(
        entry->id, [onResult](LanguageSetResponse) { onResult(); }, std::move(onFailure));
}

// ---- drama package ----

std::shared_ptr<resources::ManifestResourceProvider> SingleEntryProvider(const std::string& name,
                                                                        const std::string& md5,
                                                                        const std::string& url,
                                                                        const std::string& key) {
    resources::ManifestEntry entry;
    entry.name = name;
    entry.md5 = md5;
    entry.url = url;
    entry.encryptionKey = key;
    return std::make_shared<resources::ManifestResourceProvider>(std::vector<resources::ManifestEntry>{entry}, true,
                                                                 std::nullopt, std::nullopt);
}

// Fills in a player name only where the drama brings none. It depends on dramaSex, which
// OnLoginAnswer stores before any download starts. With no texts available the drama is left as it
// was.
void ApplyDefaultPlayerName(GameService::State& state, story::DramaData& drama) {
    if (drama.defaultPlayerName && !drama.defaultPlayerName->empty()) return;
    LoadTexts(state);
    if (!state.texts) return;
    // Either sign is enough: a package name with this prefix takes the male name whatever the sex
    // sent by the server.
    bool male = state.packageName.starts_with("yaoi") || state.dramaSex == DramaSex::Male;
    const std::string* name = state.texts->data.Find(male ? "DEFAULT_MALE_NAME" : "DEFAULT_FEMALE_NAME");
    drama.defaultPlayerName = name ? storage::Text(*name) : std::nullopt;
}

// Copies the metrics from the manifest into the package under chapter ids. Manifest and drama are
// matched by position, because the ids are read from the drama.
void CollectChoiceMetrics(const resources::ResourceManifest& manifest, const story::DramaData& drama,
                          PackageRecord& package) {
    for (std::size_t e = 0; e < manifest.episodes.size(); ++e) {
        // Positions stop being comparable at the first gap, so collecting ends here and keeps what
        // was gathered. With three manifest episodes and two in the drama, the first two are
        // processed and index 2 returns.
        if (e >= drama.episodes.size() || !drama.episodes[e]) return;
        const auto& chapters = drama.episodes[e]->chapters;
        const auto& entries = manifest.episodes[e].chapters;
        for (std::size_t c = 0; c < entries.size(); ++c) {
            // A missing chapter ends the whole collection, including the episodes that follow, and
            // not just this episode.
            if (c >= chapters.size() || !chapters[c]) return;
            if (entries[c].metrics.empty()) continue;
            storage::OrderedMap<std::string, std::string> metrics;
            for (const auto& pair : entries[c].metrics) metrics[pair.k] = pair.v;
            package.choiceMetrics[chapters[c]->id.value_or(std::string())] = std::move(metrics);
        }
    }
}

// Second half of the package download: finds the manifest's data file in the resource list, loads
// and parses it, then completes and caches the package. The package must already be in the state,
// since FetchResources takes the asset hashes from there.
void DownloadDramaFile(const StatePtr& state, std::shared_ptr<resources::ResourceManifest> manifest,
                       std::shared_ptr<PackageRecord> package, std::function<void()> onDone, Failure onFailure) {
    FetchResources(
        state,
        [state, manifest, package, onDone, onFailure](std::optional<std::vector<ResourceFile>> files) {
            if (!files) return onFailure(std::string(GameService::kFailureResourceList));
            auto file = std::find_if(files->begin(), files->end(),
                                     [&](const ResourceFile& f) { return f.name == manifest->data; });
            if (file == files->end()) return onFailure(std::string(GameService::kFailureDramaAsset));
            // The digest and address are tested before a provider is built, so a malformed entry
            // is reported as a CDN failure and no load is started.
            if (!IsHexDigest(file->hash) || !IsWebAddress(file->url))
                return onFailure(std::string(GameService::kFailureCdn));
            auto provider = SingleEntryProvider(file->name, file->hash, file->url, file->key);
            resources::ResourceProvider::LoadData(
                provider.get(), file->name,
                [state, manifest, package, onDone, onFailure, provider](std::optional<resources::ByteArray> bytes) {
                    // LoadData gets a raw pointer, so the callback captures the provider to keep
                    // it alive until the data arrives. Missing and empty data are treated alike.
                    if (!bytes || bytes->empty()) return onFailure(std::string(GameService::kFailureCdn));
                    story::RegisterStoryRecords();
                    auto drama = BinarySerializer::Deserialize<story::DramaData>(*bytes);
                    // The raw bytes are no longer needed once parsed, and freeing them here keeps
                    // them from sitting in memory next to the drama during the cache write.
                    bytes.reset();
                    if (!drama) return onFailure(std::string(GameService::kFailureDramaParse));
                    ApplyDefaultPlayerName(*state, *drama);
                    CollectChoiceMetrics(*manifest, *drama, *package);
                    package->drama = drama;
                    // Written last, when hash, assets, metrics and drama are all in place, because
                    // the next login accepts the cached record only if it is complete.
                    WriteCache(GameService::kDramaFile, *package);
                    onDone();
                });
        },
        onFailure);
}

void DownloadDramaPackage(const StatePtr& state, const ManifestInfo& info, std::function<void()> onDone,
                          Failure onFailure) {
    std::string hash = OrEmpty(info.hash);
    std::string url = OrEmpty(info.url);
    if (!IsHexDigest(hash) || !IsWebAddress(url)) return onFailure(std::string(GameService::kFailureCdn));
    // The hash serves as both the entry's name and its expected MD5, and the same string is used
    // to ask the provider for the text.
    auto provider = SingleEntryProvider(hash, hash, url, OrEmpty(info.key));
    resources::ResourceProvider::LoadText(
        provider.get(), hash,
        [state, hash, onDone, onFailure, provider](std::optional<std::string> text) {
            if (!text || text->empty()) return onFailure(std::string(GameService::kFailureCdn));
            auto parsed = resources::ResourceManifest::Parse(*text);
            if (!parsed) return onFailure(std::string(GameService::kFailureManifest));
            auto manifest = std::make_shared<resources::ResourceManifest>(std::move(*parsed));
            auto package = std::make_shared<PackageRecord>();
            package->hash = hash;
            package->assets.SetGiven();
            for (const auto& file : manifest->GetFiles()) package->assets[file.path] = file.hash;
            package->choiceMetrics.SetGiven();
            // Has to come before DownloadDramaFile, which reaches FetchResources and reads the
            // assets from the state. The drama is added later to this same shared object, so until
            // then the held package has assets but no drama.
            state->dramaPackage = package;
            // A manifest that names no data file has no drama to load. The package stays in the
            // state with its assets even though the login fails.
            if (manifest->data.empty()) return onFailure(std::string(GameService::kFailureNotConverted));
            DownloadDramaFile(state, manifest, package, onDone, onFailure);
        });
}

// ---- login ----

LoginData BuildLoginData(const LoginResponse& answer) {
    LoginData data;
    if (answer.loginBonus) {
        if (answer.loginBonus->bonus) {
            data.bonusTicket = answer.loginBonus->bonus->ticket;
            data.bonusRuby = answer.loginBonus->bonus->ruby;
        }
        data.isPayingUser = answer.loginBonus->isPayingUser;
    }
    if (answer.deeplinkBonus) data.deeplinkBonus = answer.deeplinkBonus->bonus;
    if (answer.minigameStatus) {
        data.minigameName = answer.minigameStatus->game;
        data.minigameBadge = answer.minigameStatus->badge ? 1 : 0;
        data.minigameAvailable = answer.minigameStatus->is_available;
        data.minigameAvailableAt = answer.minigameStatus->available_at;
    }
    // An absent or empty list leaves the announcements unset. A list whose entries are all null
    // still sets them, to an empty vector.
    if (answer.announcements && !answer.announcements->empty()) {
        std::vector<AnnouncementView> views;
        for (const auto& a : *answer.announcements) {
            if (!a) continue;
            views.push_back(AnnouncementView{a->id, OrEmpty(a->title_key), OrEmpty(a->text_key), OrEmpty(a->image_url),
                                             OrEmpty(a->trigger_type), OrEmpty(a->trigger_param), OrEmpty(a->action_key),
                                             OrEmpty(a->action_param)});
        }
        data.announcements = std::move(views);
    }
    return data;
}

// Checks the answer, moves its contents into the state and then obtains the drama package. The
// result callback runs only once a drama is held.
void OnLoginAnswer(const StatePtr& state, LoginResponse answer, const GameService::LoginResult& onResult,
                   const Failure& onFailure) {
    const ManifestInfo* manifest = nullptr;
    if (answer.dramaInfo && answer.dramaInfo->manifest_list && !answer.dramaInfo->manifest_list->empty() &&
        answer.dramaInfo->manifest_list->front())
        manifest = &*answer.dramaInfo->manifest_list->front();
    // Tested before the first assignment below, so an incomplete answer leaves the user, drama and
    // shop data of the previous login as they were.
    if (!answer.loginBonus || !manifest || !answer.adBanners)
        return onFailure(std::string(GameService::kFailureInvalidResponse));

    state->userIdentifier = answer.userStatus ? answer.userStatus->identifier : std::nullopt;
    if (state->config.onUserId) state->config.onUserId(state->userIdentifier);

    // The drama info is copied from and not moved, because the manifest pointer refers to memory
    // inside it and is used until the end of this function.
    const DramaInfo& drama = *answer.dramaInfo;
    state->dramaId = drama.drama_id;
    state->dramaSerial = drama.serial;
    state->episodeInfos = drama.episode_list;
    state->chapterInfos = drama.chapter_list;
    state->dramaSex = drama.sex;
    state->shopProducts = std::move(answer.shopProducts);
    state->exchangeOffers = std::move(answer.exchangeOffers);
    state->adBanners = std::move(answer.adBanners->dramas);
    // Must be stored before ConvertStatus runs further down, which looks up the user's language
    // title in this list.
    state->languages = std::move(answer.languages);

    LoginData login = BuildLoginData(answer);

    // An answer without constants keeps those already held. Otherwise the new set replaces the old
    // one completely; entries with a null value are dropped and fall back to their defaults.
    if (answer.constants) {
        ConstantsMap constants;
        for (const auto& [key, value] : *answer.constants)
            if (value) constants[key] = *value;
        state->constants = std::move(constants);
        // Only a set with a version is worth caching, as RunLogin reports that version to the
        // server at the next login.
        if (state->constants->Contains("constants_version")) WriteCache(GameService::kConstantsFile, *state->constants);
    }
    GameConstants constants = GameConstants::From(state->constants ? &*state->constants : nullptr);

    UserState user = answer.userStatus ? ConvertStatus(*state, *answer.userStatus) : UserState{};

    // Shared by the cached and the downloaded path. It looks up the package when it is called, not
    // when it is created, because a download fills the state in between.
    auto finish = [state, onResult, constants, login = std::move(login), user = std::move(user)]() {
        onResult(state->dramaPackage ? state->dramaPackage->drama : nullptr, constants, login, user);
    };

    story::RegisterStoryRecords();
    auto cached = BinarySerializer::Deserialize<PackageRecord>(UserDataStore::Read(GameService::kDramaFile));
    // The cache is used only if its hash equals the one the server names now and the record has
    // both assets and drama. A changed hash, an unreadable file or a partial record leads to a
    // full download.
    if (cached && cached->hash && manifest->hash && *cached->hash == *manifest->hash && cached->assets.IsGiven() &&
        cached->drama) {
        state->dramaPackage = std::move(cached);
        return finish();
    }
    DownloadDramaPackage(state, *manifest, finish, onFailure);
}

void RunLogin(const StatePtr& state, NullableString userName, std::string packageName, NullableString referrer,
              GameService::LoginResult onResult, Failure onFailure) {
    if (!state->language) return onFailure(std::string(GameService::kFailureNoLanguage));
    if (packageName != state->packageName) {
        // The server learns the language for the new package first; the name is kept only once that worked, so
        // that a retried login repeats the language step.
        std::string title = *state->language;
        return SetLanguageOf(
            state, std::move(title),
            [state, userName, packageName, referrer, onResult, onFailure]() {
                // With the names now equal, the second call skips this branch and goes on to the
                // login itself, so the recursion is one level deep.
                state->packageName = packageName;
                RunLogin(state, userName, packageName, referrer, onResult, onFailure);
            },
            onFailure);
    }
    // The coming answer may name another drama, and a list left from the previous one would be
    // matched against the wrong assets.
    state->resourceFiles.reset();
    LoadConstants(*state);
    // "0" tells the server that no constants are held; otherwise it gets the version of the held
    // set.
    std::string version = "0";
    if (state->constants)
        if (const std::string* held = state->constants->Find("constants_version")) version = *held;
    state->apiClient.SendLogin(
        std::move(userName), std::move(packageName), std::move(referrer), std::move(version),
        state->config.deviceName, state->config.countryCode,
        [state, onResult, onFailure](LoginResponse answer) {
            OnLoginAnswer(state, std::move(answer), onResult, onFailure);
        },
        onFailure);
}

// ---- localised texts ----

void RequestTexts(const StatePtr& state, std::int32_t languageId, std::optional<LanguageInfo> entry,
                  std::function<void(TextMap)> onResult, Failure onFailure) {
    LoadTexts(*state);
    // Held texts are reused only if both language and version match the list entry. Held version 3
    // against a listed 4 triggers a request. Without an entry there is no version to compare, so
    // the server is asked.
    if (state->texts && entry && state->texts->languageId == languageId && state->texts->version == entry->version)
        return onResult(state->texts->data);
    state->apiClient.SendI18n(
        languageId,
        [state, onResult, onFailure](I18nResponse answer) {
            if (!answer.bundle || !answer.bundle->i18n)
                return onFailure(std::string(GameService::kFailureInvalidResponse));
            auto texts = std::make_shared<storage::I18NData>();
            // The language id comes from the answer and not from the request, so the cached texts
            // are labelled with what was really delivered.
            texts->languageId = answer.bundle->language_id;
            texts->version = answer.bundle->version;
            for (const auto& item : *answer.bundle->i18n)
                if (item && item->key) texts->data[*item->key] = OrEmpty(item->text);
            state->texts = texts;
            WriteCache(GameService::kTextsFile, *texts);
            onResult(texts->data);
        },
        std::move(onFailure));
}

}  // namespace

// ---- the service ------------------------------------------------------------------------------------------------

GameService::GameService(std::string packageName, std::string uuid, std::string guid,
                         std::shared_ptr<IAnalyticsSource> analytics, GameServiceConfig config)
    : state_(std::make_shared<State>(std::move(packageName), std::move(uuid), std::move(guid), std::move(analytics),
                                     std::move(config))) {}

// Callbacks in flight hold their own reference to the state, so it can live on after the service
// object is gone.
GameService::~GameService() = default;

void GameService::OnForceUpdate(ForceUpdateHandler action) { state_->apiClient.SetForceUpdateHandler(std::move(action)); }

void GameService::OnMaintenance(MaintenanceHandler handler) {
    // An empty handler is passed on as null. Wrapped in the lambda it would look like a set
    // handler, and the client would end up calling nothing.
    if (!handler) return state_->apiClient.SetMaintenanceHandler(nullptr);
    state_->apiClient.SetMaintenanceHandler(
        [handler = std::move(handler)](std::int32_t timeTill, NullableString linkFb, NullableString linkVk) {
            handler(timeTill, std::move(linkFb), std::move(linkVk));
        });
}

void GameService::Login(NullableString userName, std::string packageName, NullableString referrer,
                        LoginResult onResult, Failure onFailure) {
    RunLogin(state_, std::move(userName), std::move(packageName), std::move(referrer), std::move(onResult),
             std::move(onFailure));
}

void GameService::GetUserStatus(std::function<void(UserState)> onResult, Failure onFailure) {
    auto state = state_;
    state->apiClient.SendUserStatus(
        [state, onResult, onFailure](UserStatusResponse answer) {
            if (!answer.userStatus) return onFailure(std::string(kFailureInvalidResponse));
            onResult(ConvertStatus(*state, *answer.userStatus));
        },
        onFailure);
}

void GameService::SetLanguage(std::string title, std::function<void()> onResult, Failure onFailure) {
    SetLanguageOf(state_, std::move(title), std::move(onResult), std::move(onFailure));
}

// Titles are what SetLanguage expects back. A held list that is not empty is answered directly,
// while an empty one is requested again. Entries without a title are left out, so the result can
// be shorter than the list.
void GameService::DownloadLanguageList(std::function<void(std::vector<std::string>)> onResult, Failure onFailure) {
    auto titles = [](const List<LanguageInfo>& languages) {
        std::vector<std::string> result;
        if (languages)
            for (const auto& entry : *languages)
                if (entry && entry->title) result.push_back(*entry->title);
        return result;
    };
    if (state_->languages && !state_->languages->empty()) return onResult(titles(state_->languages));
    auto state = state_;
    state->apiClient.SendLanguageList(
        state->packageName,
        [state, onResult, titles](LanguageListResponse answer) {
            state->languages = std::move(answer.languages);
            onResult(titles(state->languages));
        },
        std::move(onFailure));
}

void GameService::DownloadI18N(std::function<void(TextMap)> onResult, Failure onFailure) {
    auto state = state_;
    if (const LanguageInfo* entry = FindLanguage(state->languages, state->language))
        return RequestTexts(state, entry->id, *entry, std::move(onResult), std::move(onFailure));
    // When no known language is chosen, language 1 is set on the server first and its texts are
    // then requested without a list entry, which forces a download. The state's own language is
    // not changed by this.
    constexpr std::int32_t kFallbackLanguage = 1;
    state->apiClient.SendLanguageSet(
        kFallbackLanguage,
        [state, onResult, onFailure](LanguageSetResponse) {
            RequestTexts(state, kFallbackLanguage, std::nullopt, onResult, onFailure);
        },
        onFailure);
}

// Works without the network: texts come from memory or, failing that, from the cached file. The
// caller receives a copy, which later downloads do not alter.
std::optional<TextMap> GameService::GetI18nTexts() {
    LoadTexts(*state_);
    if (!state_->texts) return std::nullopt;
    return state_->texts->data;
}

void GameService::DownloadResourcesList(std::function<void(std::vector<ResourceFile>)> onResult, Failure onFailure) {
    FetchResources(
        state_,
        [onResult, onFailure](std::optional<std::vector<ResourceFile>> files) {
            // Turns the internal "no list" result into a failure, so the caller's result callback
            // receives a real list, though it may be empty.
            if (!files) return onFailure(std::string(kFailureResourceList));
            onResult(std::move(*files));
        },
        onFailure);
}

UserState GameService::ConvertUserStatus(const UserStatus& status) const { return ConvertStatus(*state_, status); }

// The accessors that return references expose the live state. A later login or list download
// overwrites the contents, so copy whatever has to survive one.
ApiClient& GameService::Client() { return state_->apiClient; }
const std::optional<std::string>& GameService::Language() const { return state_->language; }
const std::string& GameService::PackageName() const { return state_->packageName; }
std::int32_t GameService::DramaId() const { return state_->dramaId; }
std::int32_t GameService::DramaSerial() const { return state_->dramaSerial; }
DramaSex GameService::Sex() const { return state_->dramaSex; }
const List<EpisodeInfo>& GameService::EpisodeInfos() const { return state_->episodeInfos; }
const List<ChapterInfo>& GameService::ChapterInfos() const { return state_->chapterInfos; }
const List<ShopProduct>& GameService::ShopProducts() const { return state_->shopProducts; }
const List<ExchangeOffer>& GameService::ExchangeOffers() const { return state_->exchangeOffers; }
const List<AdBanner>& GameService::AdBanners() const { return state_->adBanners; }
const List<LanguageInfo>& GameService::Languages() const { return state_->languages; }
const std::optional<ConstantsMap>& GameService::Constants() const { return state_->constants; }
const std::optional<std::string>& GameService::UserIdentifier() const { return state_->userIdentifier; }
// A non-null package does not imply a loaded drama: during a download, or after one that failed
// midway, its drama pointer is still null.
std::shared_ptr<story::data::DramaData> GameService::DramaPackage() const { return state_->dramaPackage; }
std::shared_ptr<IAnalyticsSource> GameService::Analytics() const { return state_->analytics; }

}  // namespace plotwave::server
