#pragma once
// The app's single driver object, made once at launch and kept for the app's life. It owns the platform fronts,
// the game service, the story HUD and, once built, the main menu controller and the save store, and it runs the
// start sequence: a chain of steps, each started from the completion callback of the one before, nothing blocking
// the frame loop:
//
//   LoadSettings ("cfg.dat") → Localize → Login → InitUI → InitIAP → SetupResourcesProvider → OpenSaveStore
//   → SetupSeasons → LoadResources (the save's chapter) → Play
//
// Failures. Every step that talks to the server or loads a file ends a failure in ShowNetworkError, whose
// confirmation repeats exactly the failed step with the same inputs; there is no retry limit and no way past the
// dialog but success. A forced update or a maintenance shows a dialog that comes back after every confirmation
// (ServerNotAvailable): the app stops there.
//
// Re-runs. StartSequence runs again from the settings when the player changes the language; a season pick runs
// SelectEpisode, LoadResources and Play again, and so does the story's play-from-save. One-shot continuations (the
// setup-finished step, a language choice, a dialog's retry) run at most once.
//
// Lifetime: every callback handed out holds the controller weakly and does nothing once it is gone.
// Main thread only.
//
// Index: parts · the controller (steps, failure dialogs, frame and status, pause and upload, helpers) · fields.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppFronts.h"
#include "app/ILoadingScreen.h"
#include "app/IMainMenuController.h"
#include "app/IStoryHud.h"
#include "app/core/AppLifecycleHooks.h"
#include "app/services/PurchaseService.h"
#include "app/text/LocalizedText.h"
#include "platform/core/Routine.h"
#include "resources/ManifestResourceProvider.h"
#include "resources/ResourceCache.h"
#include "server/api/GameService.h"
#include "storage/LocalUserSettings.h"
#include "storage/SaveStore.h"
#include "story/Chapter.h"
#include "story/DramaData.h"
#include "story/Scene2DData.h"
#include "story/Transcript.h"

namespace plotwave::app {

// ---- parts -------------------------------------------------------------------------------------------------------

// A chapter download's progress: the provider's four values and the number of requested files still missing.
using ChapterDownloadReport =
    std::function<void(int doneKb, int totalKb, bool outOfSpace, bool finished, std::size_t filesLeft)>;
// Fetches the files of `assets` that are not cached yet.
using ChapterDownload = std::function<void(const std::shared_ptr<resources::ManifestResourceProvider>& provider,
                                           const std::vector<std::string>& assets, ChapterDownloadReport onReport)>;
// The provider's own download, with the missing files counted again at the finished report.
ChapterDownload ProviderDownload();

// How the controller reads a chapter's scene file and story file (StoryFileLoader through the current provider).
struct StoryFiles {
    std::function<void(std::string_view path, std::function<void(std::shared_ptr<story::Scene2DData>)>)> loadScene;
    std::function<void(std::string_view path, std::function<void(std::shared_ptr<story::Chapter>)>)> loadChapter;
    static StoryFiles FromResourceProvider();
};

// What the controller is built from. Each maker runs once, in the constructor, in this order (the menu maker runs
// at the first InitUI); the later ones take what the earlier ones made.
struct AppControllerParts {
    std::string packageName;       // the app's package identifier
    std::string storeDetailsHost;  // the app store's host: "https://" host "/store/apps/details?id=" package
    std::function<std::unique_ptr<ISignInFront>()> makeSignIn;
    std::function<std::unique_ptr<IAdsFront>(const std::string& uuid)> makeAds;  // may answer null: no ads
    std::function<std::unique_ptr<IAnalyticsFront>()> makeAnalytics;
    std::function<std::unique_ptr<IAppGameService>(const std::string& packageName, const std::string& uuid,
                                                   const std::string& guid, IAnalyticsFront& analytics)>
        makeGameService;
    std::function<std::unique_ptr<IStoryHud>(IAnalyticsFront& analytics)> makeStoryHud;
    std::function<std::shared_ptr<IMainMenuController>(IAnalyticsFront& analytics)> makeMainMenu;
    std::shared_ptr<ILoadingScreen> loading;
    ChapterDownload download = ProviderDownload();
    StoryFiles files = StoryFiles::FromResourceProvider();
    // Ends the app (the menu's exit): the launcher's quit, which runs Quit first. Empty: Quit only.
    std::function<void()> quit;
    // Starts the sequence at the end of the constructor (tests may start it themselves).
    bool startAtOnce = true;
};

// ---- the controller ----------------------------------------------------------------------------------------------

class AppController {
public:
    using Settings = std::shared_ptr<storage::LocalUserSettings>;
    using Drama = std::shared_ptr<story::DramaData>;
    using ChapterEntry = std::shared_ptr<story::DramaData::Chapter>;
    using Provider = std::shared_ptr<resources::ManifestResourceProvider>;
    using Languages = std::vector<std::string>;
    using LoginFinished = std::function<void(Drama drama, server::GameConstants constants, server::LoginData login,
                                             server::UserState user)>;

    static constexpr const char* kSettingsFile = "cfg.dat";
    static constexpr const char* kEpisodeCountKey = "ep_count";
    static constexpr const char* kSceneModule = "Scene2D";
    static constexpr const char* kRussian = "Русский";
    static constexpr const char* kStorePath = "/store/apps/details?id=";
    static constexpr const char* kPlayerVariable = "player";
    // Failure texts of the sequence's own steps (logged; the dialog shows "NETWORK_DEFAULT_ERROR").
    static constexpr const char* kEmptyLanguageList = "Language list is empty";
    static constexpr const char* kDownloadError = "resource download error";
    static constexpr const char* kSceneLoadError = "scene data load error";
    static constexpr const char* kChapterLoadError = "chapter data load error";
    static constexpr const char* kNoSpaceKey = "NOT_ENOUGH_AVAILABLE_SPACE";
    static constexpr const char* kDefaultErrorKey = "NETWORK_DEFAULT_ERROR";
    static constexpr std::int32_t kMaxMilliseconds = 0x7fffffff;
    static constexpr const char* kNoAdKey = "NO_AD_ERROR";
    static constexpr const char* kVideoRewardError = "Unable to request video reward";
    static constexpr const char* kAnnouncementKey = "ann_{0}";  // settings-store integer: a "once" announcement seen
    static constexpr double kSettingsWriteSeconds = 1.0;          // after the last settings change

    // Makes the sign-in, ads, analytics, game service and story HUD, in this order, then the lifecycle hooks
    // (per-frame OnFrame, pause ProcessApplicationPause), then runs StartSequence (unless told not to).
    explicit AppController(AppControllerParts parts);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // ---- the sequence's steps ----
    void StartSequence();
    // The settings of "cfg.dat" (defaults without), handed on at once.
    void LoadSettings(const std::function<void(Settings)>& onLoaded);
    // Texts (held or built-in), the force-update and maintenance handlers, then the language: the stored one when
    // the server lists it, else the list dialog for two or more names, else the single one; then its texts.
    void Localize(std::string packageName, Settings settings, std::function<void(Languages)> onFinished);
    // Sign-in, then the login; upload is refused from here until Play has set up the chapter.
    void Login(std::string packageName, LoginFinished onFinished);
    // The menu controller (made once), the user status, languages and settings, social links and banners, the login
    // bonus, the menu's events, the video actions and the minigame, then the announcements; onFinished once the
    // last announcement shown is closed (at once when none is shown last).
    void InitUI(const server::LoginData& login, const server::UserState& user, const server::GameConstants& constants,
                Settings settings, Languages languages, std::function<void()> onFinished);
    // The shop: the server's products that the store sells and every exchange offer. onFinished runs once, when the
    // entries are handed over or the shop failed (then the shop retries when opened); a later store failure only
    // installs the retry. The previous purchase service is disposed first.
    void InitIAP(std::function<void()> onFinished);
    // A new provider over the server's resource list, cached in <data>/data/<package> (the old temporary cache
    // folder moved in first), cleaned and made the current provider.
    void SetupResourcesProvider(std::string package, std::function<void(Provider)> onFinished);
    // The save store (made once) loads the save of `language`.
    void OpenSaveStore(std::string userId, std::string language, std::function<void()> onFinished);
    // One season: the first episode's progress. Several: the season list (with thumbnails), then the stored
    // season when "ep_count" matches and a local save names an episode, else the player's pick.
    void SetupSeasons(Drama drama, std::function<void(server::SavePtr)> onFinished);
    // The first chapter whose episode matches (a null id matches any) and whose id matches (null: the first);
    // null when none does.
    static ChapterEntry FindChapter(const story::DramaData* drama, const storage::Text& episodeId,
                                    const storage::Text& chapterId);
    // The chapter the current save names. When the drama lacks it: the first chapter of the save's episode, else
    // the drama's first chapter, the save moved there with no command (logged as a warning). Null only for a drama
    // without chapters.
    ChapterEntry ChapterOfSave(const story::DramaData* drama);
    // Downloads the chapter's files with progress on the loading screen; a stopped download offers a retry.
    void LoadResources(Provider provider, ChapterEntry chapter, std::function<void()> onFinished);
    // Sets up the transcript, the scene, the chapter, the variables and the story HUD, then the nickname and the
    // story's start.
    void Play(Provider provider, Drama drama, std::string language);

    // ---- failure dialogs ----
    // A key is shown translated (and logged); any other text is logged and "NETWORK_DEFAULT_ERROR" shown.
    // Confirming runs `action` (may be empty) once.
    void ShowNetworkError(std::string textOrKey, std::function<void()> action);
    // The loading screen with a message that comes back after every confirmation, which runs `action` first.
    void ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action);

    // ---- frame and status ----
    // Advances the save store's deferred save by the frame time.
    void OnFrame();
    // With a state: the minigames' points, the refill timers, then the menu's status and `continuation`.
    // Without: nothing (the continuation does not run).
    void ApplyUserStatus(const server::UserState* user, std::function<void()> continuation);
    // Whole seconds since 1970-01-01 00:00 UTC, in 64 bits (narrowed only where a wire member needs 32): the
    // menus' wall clock (ui::MenuClock), so tests move one clock for both.
    static std::int64_t NowSeconds();

    // ---- pause, upload, refill timers, notifications ----
    static constexpr int kTicketRefillNotification = 10001;
    static constexpr int kWeeklyReminderNotification = 10002;
    static constexpr int kWeekSeconds = 604800;
    static constexpr std::int64_t kPauseUploadSeconds = 5 * 60;
    // Replaces the refill routine: none for a state without a next free-ticket time; else the notification and a
    // routine that asks for the refill when the time has come (checking every tenth of the remaining time, twice
    // a second in the last 100 s). A failed refill request ends it until the next user state.
    void UpdateRefillTimers(const server::UserState& user);
    // Notification 10001 after `seconds` (nothing below 1); the "_TITLE" text is the body, the other the title.
    void ScheduleTicketRefillNotification(std::int64_t seconds);
    // Notification 10002 a week from now.
    void ScheduleWeeklyReminder();
    // Sends a copy of the save when it has a nickname, uploads are allowed and its position or nickname differs
    // from the last one sent; otherwise onFinished (may be empty) at once. Never queues: a call while one is in
    // flight decides on its own. A failure shows the network error dialog (confirming runs onFinished) or, without
    // showNetworkError, runs onFinished at once.
    void UploadSave(std::function<void()> onFinished, bool showNetworkError);
    // Going to the background: the "suspend" marker, a pending save and the backlog written, an upload when the
    // last is more than 5 minutes old. Coming back: the user state, the "back" advert once a chapter has started.
    void ProcessApplicationPause(bool paused);
    // Leaving the app: the pause handling and the saves written, then the position reached is uploaded unless the
    // last upload or the one in flight already holds it (however recent that upload was). The caller waits while
    // UploadInFlight.
    void Quit();
    bool UploadInFlight() const { return uploadsInFlight_ > 0; }

    // ---- helpers ----
    // The eight built-in texts used until the server's arrive.
    static TextTable FallbackTexts();
    static TextTable ToTextTable(const server::TextMap& texts);
    // `pattern` with each literal "{i}" replaced by values[i], left to right; inserted text is not scanned again
    // and any other brace stays as it is.
    static std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> values);
    // The local time of `unixSeconds` as hours and minutes, its spaces made no-break; empty when it cannot be
    // converted.
    static std::string MaintenanceTimeText(std::int64_t unixSeconds);
    // Moves every plain file of `oldFolder` into `newFolder` (made when missing) under its own name, skipping what
    // cannot be moved, then deletes `oldFolder` with what is left. Nothing when `oldFolder` does not exist; every
    // error is ignored.
    static void MigrateLegacyFolder(const std::filesystem::path& oldFolder, const std::filesystem::path& newFolder);
    // The backlog's storage key: "<language>/backlog" for the drama's first episode (or an episode it lacks),
    // else "<language>/backlog<n>" with n the episode's 1-based position.
    static std::string TranscriptKey(const story::DramaData& drama, const storage::Text& episodeId,
                                     const std::string& language);
    // The name of a paid currency in an exchange's price: "ruby", "ticket", "pt", else empty.
    static std::string CurrencyName(server::CurrencyKind kind);
    // A deep copy through the binary serializer (no compression); null when it cannot be made.
    static std::shared_ptr<storage::SaveData> CopySave(const storage::SaveData& save);
    // True when a drama package names one plain folder (no separator, not "." or "..", no NUL).
    static bool IsPlainFolderName(std::string_view name);

    // ---- state (tests, later wiring) ----
    const Settings& CurrentSettings() const { return settings_; }
    IAppGameService& GameServiceFront() { return *gameService; }
    IStoryHud& StoryHudFront() { return *storyHud; }
    const std::shared_ptr<IMainMenuController>& MainMenu() const { return mainMenu; }
    const std::shared_ptr<storage::SaveStore>& SaveStore() const { return saveStore; }
    const std::shared_ptr<story::Transcript>& CurrentTranscript() const { return transcript_; }
    bool GameStarted() const { return gameStarted; }
    bool UploadAllowed() const { return uploadAllowed; }
    bool SetupFinishedPending() const { return static_cast<bool>(pendingSetupFinished_); }
    bool RefillPending() const;
    bool MinigameWaitPending() const;
    bool SettingsWritePending() const;
    PurchaseService* Purchases() const { return purchases_.get(); }

private:
    // A callback that runs `f` only while this controller lives.
    template <class F>
    auto Guarded(F f) {
        return [life = std::weak_ptr<int>(life_), f = std::move(f)](auto&&... args) mutable {
            if (!life.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }
    void InstallServerHandlers(const std::string& packageName, const Settings& settings);
    void OnLanguages(Languages languages, Settings settings, std::function<void(Languages)> onFinished,
                     std::function<void()> retry);
    void ShowLanguageSelect(Languages languages, Settings settings, std::function<void(Languages)> onFinished);
    void SetLanguage(std::string language, Languages languages, Settings settings,
                     std::function<void(Languages)> onFinished);
    void DownloadI18N(Languages languages, std::function<void(Languages)> onFinished);
    void OnMaintenance(std::int32_t timeTill, const server::NullableString& linkFb,
                       const server::NullableString& linkVk, const Settings& settings);
    void ShowSeasons(Drama drama, std::function<void(server::SavePtr)> onFinished);
    void SelectSeason(Drama drama, std::string episodeId, std::function<void(server::SavePtr)> onFinished);
    void LoadSaveData(Drama drama, std::function<void(server::SavePtr)> onFinished);
    void SelectEpisode(Drama drama, std::string episodeId, std::function<void(server::SavePtr)> onFinished);
    void LoadSavedChapter(Provider provider, Drama drama, std::function<void()> onLoaded);
    void OnDownloadReport(Provider provider, ChapterEntry chapter, std::function<void()> onFinished, int doneKb,
                          int totalKb, bool outOfSpace, std::size_t filesLeft);
    void PlayScene(Provider provider, Drama drama, std::string language, ChapterEntry chapter,
                   std::shared_ptr<story::Scene2DData> scene);
    void OnChapterSet(Provider provider, Drama drama, std::string language);
    void PlayFromSave(Provider provider, Drama drama, std::string language);
    void UpdatePlayerName(const std::string& name);
    void SetupNickname(Drama drama);
    void OnNameEntered(const Drama& drama, const storage::Text& name);
    void SetupFinished();
    void LoadGame();
    // ---- menu wiring ----
    struct MinigameTurn;
    void InstallMenuCallbacks();
    void OnSettingsChanged(storage::LocalUserSettings& settings);
    void OnLanguageSelected(const std::optional<std::string>& language);
    void OnMenuClosed(bool byPlayer);
    void ShowEarnPoints();
    void ShowVideoBonus(std::int32_t points);
    void SetupMinigame(const server::LoginData& login);
    void PlayMinigame(std::string name, std::shared_ptr<MinigameTurn> turn);
    void EndMinigameTurn(std::shared_ptr<MinigameTurn> turn);
    void FinishMinigameTurn(const std::optional<server::UserState>& user);
    void StartAvailabilityWait(std::int64_t availableAt);
    void ShowAnnouncements(const std::optional<std::vector<server::AnnouncementView>>& announcements,
                           std::function<void()> onFinished);
    // ---- shop ----
    void OnStoreInitialized(const std::vector<server::ShopProductView>& products,
                            const std::vector<server::ExchangeOfferView>& offers,
                            const std::vector<platform::StoreProduct>& storeProducts);
    void InstallShopRetry();
    void Buy(const std::string& storeProductId);
    void OnPurchaseFinished(const platform::StoreOrder& order);
    void OnPurchaseFailed();
    void Exchange(const server::ExchangeOfferView& offer);
    // ---- pause and upload ----
    void WritePendingSaves();
    platform::Routine RefillRoutine(std::int64_t freeTicketTime);
    void SetLoadingHud(bool visible);

    // ---- fields, in the order of the app's design ----
    std::shared_ptr<storage::SaveData> lastUploadedSave;  // deep copy of the save last sent; null at first
    std::optional<std::int64_t> lastUploadTime;  // NowSeconds of the last successful upload; none: long ago
    std::unique_ptr<ISignInFront> signIn;
    std::unique_ptr<IStoryHud> storyHud;
    std::shared_ptr<IMainMenuController> mainMenu;  // made by the first InitUI
    std::unique_ptr<IAppGameService> gameService;
    std::unique_ptr<IAnalyticsFront> analytics;
    std::unique_ptr<IAdsFront> ads;
    std::shared_ptr<storage::SaveStore> saveStore;  // made by the first OpenSaveStore
    bool gameStarted = false;    // a chapter was started since the app started
    bool uploadAllowed = false;  // false from a login's start until Play has set up the chapter
    platform::RoutineHandle refillRoutine;

    AppControllerParts parts_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::unique_ptr<AppLifecycleHooks> hooks_;
    Settings settings_;
    std::shared_ptr<story::Transcript> transcript_;        // anew on every Play
    std::unique_ptr<resources::ResourceCache> thumbnails_;  // the season list's pictures
    std::function<void()> pendingSetupFinished_;
    std::unique_ptr<PurchaseService> purchases_;  // anew on every InitIAP, the previous disposed first
    std::vector<platform::StoreProduct> storeProducts_;  // what the store listed at the last initialisation
    platform::RoutineHandle settingsWrite_;       // the pending "cfg.dat" write
    platform::RoutineHandle minigameWait_;        // until the minigame is available again
    int uploadsInFlight_ = 0;
    std::shared_ptr<storage::SaveData> lastSentSave_;  // the copy the latest request sent, answered or not
};

}  // namespace plotwave::app
