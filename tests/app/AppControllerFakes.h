#pragma once
// Stand-ins for the app controller's collaborators: a scriptable game service (one queued failure per call of an
// operation, else its success; call counts and arguments), a recording loading screen whose topmost dialog the
// test confirms or answers, a recording menu, story HUD and fronts, a scripted chapter download and story files
// built in code. `Fixture` roots every process-wide store in a temporary folder and builds the parts.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/prefs/Settings.h"
#include "platform/services/NotificationCenter.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/SimStore.h"
#include "platform/services/UrlOpener.h"
#include "resources/ResourceProvider.h"
#include "storage/UserDataStore.h"
#include "story/Engine.h"
#include "story/EngineTestSupport.h"
#include "support/TempDir.h"

namespace plotwave::app::testing {

using server::GameService;
using storage::Text;

// ---- game service ------------------------------------------------------------------------------------------------
class FakeGameService final : public IAppGameService {
public:
    // Operation name → the outcome of its next calls: a failure text, or none for success. An empty queue succeeds.
    std::map<std::string, std::deque<std::optional<std::string>>> script;
    std::map<std::string, int> calls;
    std::vector<std::string> order;  // every call, by operation name
    // Operation name → what happens instead of any answer (a server handler firing, say); the call never answers.
    std::map<std::string, std::function<void()>> instead;

    std::optional<server::TextMap> held;
    std::vector<std::string> languages{"English"};
    server::TextMap texts = DefaultTexts();
    std::shared_ptr<story::DramaData> drama;
    server::LoginData login;
    server::GameConstants constants;
    server::UserState user;
    std::vector<server::ResourceFile> resources;
    std::map<std::string, server::SavePtr> progress;  // by episode id; missing: a new save with a nickname

    std::vector<std::string> languagesSet;
    std::vector<std::string> progressAsked;
    std::vector<server::NullableString> loginUsers, loginReferrers;
    std::function<void()> forceUpdate;
    server::MaintenanceHandler maintenance;

    static server::TextMap DefaultTexts() {
        server::TextMap map;
        map["NETWORK_DEFAULT_ERROR"] = "Something went wrong. Please try again later.";
        return map;
    }
    void Fail(const std::string& op, std::string text = "BROKEN") { script[op].push_back(std::move(text)); }
    int Calls(const std::string& op) const {
        auto it = calls.find(op);
        return it == calls.end() ? 0 : it->second;
    }

    void OnForceUpdate(std::function<void()> action) override { forceUpdate = std::move(action); }
    void OnMaintenance(server::MaintenanceHandler handler) override { maintenance = std::move(handler); }
    std::optional<server::TextMap> GetI18nTexts() override { return held; }
    void DownloadLanguageList(std::function<void(std::vector<std::string>)> ok, Failure fail) override {
        if (!Failed("DownloadLanguageList", fail)) ok(languages);
    }
    void SetLanguage(std::string title, std::function<void()> ok, Failure fail) override {
        languagesSet.push_back(title);
        if (!Failed("SetLanguage", fail)) ok();
    }
    void DownloadI18N(std::function<void(server::TextMap)> ok, Failure fail) override {
        if (!Failed("DownloadI18N", fail)) ok(texts);
    }
    void Login(server::NullableString userName, std::string, server::NullableString referrer,
               GameService::LoginResult ok, Failure fail) override {
        loginUsers.push_back(userName);
        loginReferrers.push_back(referrer);
        if (!Failed("Login", fail)) ok(drama, constants, login, user);
    }
    void DownloadResourcesList(std::function<void(std::vector<server::ResourceFile>)> ok, Failure fail) override {
        if (!Failed("DownloadResourcesList", fail)) ok(resources);
    }
    void LoadGameProgress(std::string episodeId, GameService::SaveResult ok, Failure fail) override {
        progressAsked.push_back(episodeId);
        if (Failed("LoadGameProgress", fail)) return;
        auto it = progress.find(episodeId);
        if (it != progress.end()) return ok(std::make_shared<storage::SaveData>(*it->second));
        auto save = std::make_shared<storage::SaveData>();
        save->nickName = "Mika";
        save->episodeId = episodeId;
        if (drama)
            for (const auto& episode : drama->episodes)
                if (episode->id == episodeId && !episode->chapters.empty()) save->chapterId = episode->chapters[0]->id;
        ok(save);
    }
    // ---- the menu wiring's operations ----
    server::SocialUrls links;
    std::optional<std::vector<server::AdBannerView>> banners;
    std::optional<std::vector<server::ShopProductView>> products;
    std::optional<std::vector<server::ExchangeOfferView>> offers;
    server::MinigameSpin spin;
    server::UserState answerUser;  // the user state of every answer below but the login
    std::vector<server::SavePtr> uploads;  // the saves sent
    std::vector<std::string> receipts, exchanges;
    // Held answers of SaveGameProgress (when holdUploads), answered by the test.
    bool holdUploads = false;
    std::vector<std::function<void()>> heldUploads;

    void GetUserStatus(std::function<void(server::UserState)> ok, Failure fail) override {
        if (!Failed("GetUserStatus", fail)) ok(answerUser);
    }
    void SaveGameProgress(server::SavePtr save, GameService::SaveResult ok, Failure fail) override {
        uploads.push_back(save);
        if (holdUploads) {
            ++calls["SaveGameProgress"];
            order.push_back("SaveGameProgress");
            heldUploads.push_back([this, save, ok, fail] {
                auto& queue = script["SaveGameProgress"];
                if (!queue.empty() && queue.front()) {
                    auto text = *queue.front();
                    queue.pop_front();
                    return fail(text);
                }
                if (!queue.empty()) queue.pop_front();
                ok(save);
            });
            return;
        }
        if (!Failed("SaveGameProgress", fail)) ok(save);
    }
    void GetSocialUrls(std::function<void(server::SocialUrls)> ok, Failure fail) override {
        if (!Failed("GetSocialUrls", fail)) ok(links);
    }
    void GetAdBanners(std::function<void(std::optional<std::vector<server::AdBannerView>>)> ok,
                      Failure fail) override {
        if (!Failed("GetAdBanners", fail)) ok(banners);
    }
    void GetShopProducts(std::function<void(std::optional<std::vector<server::ShopProductView>>,
                                            std::optional<std::vector<server::ExchangeOfferView>>)>
                             ok,
                         Failure fail) override {
        if (!Failed("GetShopProducts", fail)) ok(products, offers);
    }
    void RequestPurchase(std::string, std::string receipt, std::string, double,
                         std::function<void(std::vector<std::string>, server::UserState)> ok, Failure fail) override {
        receipts.push_back(receipt);
        if (!Failed("RequestPurchase", fail)) ok({"tx"}, answerUser);
    }
    void RequestExchange(std::string offerId, std::function<void(server::UserState)> ok, Failure fail) override {
        exchanges.push_back(offerId);
        if (!Failed("RequestExchange", fail)) ok(answerUser);
    }
    void RequestTicketRefill(std::function<void(bool, server::UserState)> ok, Failure fail) override {
        if (!Failed("RequestTicketRefill", fail)) ok(true, answerUser);
    }
    void RequestVideoBonus(std::function<void(bool, server::UserState)> ok, Failure fail) override {
        if (!Failed("RequestVideoBonus", fail)) ok(true, answerUser);
    }
    void RequestMinigameStart(std::function<void(server::MinigameSpin, server::UserState)> ok,
                              Failure fail) override {
        if (!Failed("RequestMinigameStart", fail)) ok(spin, answerUser);
    }
    void RequestMinigameAdBonus(std::function<void(server::UserState)> ok, Failure fail) override {
        if (!Failed("RequestMinigameAdBonus", fail)) ok(answerUser);
    }
    server::GameService* Service() override { return nullptr; }

private:
    bool Failed(const std::string& op, const Failure& fail) {
        ++calls[op];
        order.push_back(op);
        if (auto it = instead.find(op); it != instead.end()) {
            it->second();
            return true;
        }
        auto& queue = script[op];
        if (queue.empty()) return false;
        auto next = queue.front();
        queue.pop_front();
        if (!next) return false;
        fail(*next);
        return true;
    }
};

// ---- loading screen ----------------------------------------------------------------------------------------------
class RecordingLoadingScreen final : public ILoadingScreen {
public:
    struct Message {
        std::optional<std::string> title;
        std::string text;
        std::function<void()> onOK;
    };
    struct List {
        std::string title;
        std::vector<std::string> options;
        std::function<void(std::optional<std::string>)> onResult;
    };
    struct Announcement {
        std::string title, text;
        std::optional<std::string> image;
        std::function<void()> onClose;
    };
    std::vector<Message> messages;
    std::vector<List> lists;
    std::vector<Announcement> announcements;
    int hudShows = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<float> progress;
    bool visible = false;
    bool hud = false;
    std::vector<std::string> events;  // "screen:on", "hud:off", "message", "list"

    void SetVisible(bool on) override {
        visible = on;
        events.push_back(on ? "screen:on" : "screen:off");
    }
    void SetHudVisible(bool on) override {
        hud = on;
        if (on) ++hudShows;
        events.push_back(on ? "hud:on" : "hud:off");
    }
    void SetProgress(float value) override { progress.push_back(value); }
    void SetDataSize(int done, int total) override { sizes.emplace_back(done, total); }
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override {
        messages.push_back({std::move(title), std::move(text), std::move(onOK)});
        events.push_back("message");
    }
    void ShowList(std::string title, std::vector<std::string> options,
                  std::function<void(std::optional<std::string>)> onResult) override {
        lists.push_back({std::move(title), std::move(options), std::move(onResult)});
        events.push_back("list");
    }
    void ShowAnnouncement(std::string title, std::string text, std::optional<std::string> image,
                          std::function<void()> onClose) override {
        announcements.push_back({std::move(title), std::move(text), std::move(image), std::move(onClose)});
        events.push_back("announcement");
    }
    // The player closes every announcement shown, the topmost first.
    void CloseAnnouncements() {
        while (!announcements.empty()) {
            auto onClose = std::move(announcements.back().onClose);
            announcements.pop_back();
            if (onClose) onClose();
        }
    }
    // Confirms the last message shown (its action may show the next one).
    void Confirm() {
        ASSERT_FALSE(messages.empty()) << "no message to confirm";
        auto onOK = messages.back().onOK;
        if (onOK) onOK();
    }
    void Answer(std::optional<std::string> choice) {
        ASSERT_FALSE(lists.empty()) << "no list to answer";
        auto onResult = lists.back().onResult;
        onResult(std::move(choice));
    }
};

// ---- menu and story HUD ------------------------------------------------------------------------------------------
class RecordingMainMenu final : public IMainMenuController {
public:
    std::shared_ptr<storage::LocalUserSettings> settings;
    std::vector<std::string> languages;
    std::optional<std::vector<SeasonInfo>> seasons;
    int seasonLists = 0;
    std::vector<Text> currentSeasons;
    int seasonSelections = 0, closeAlls = 0, nameInputs = 0, statusUpdates = 0;
    std::function<void(const Text&)> onNameEntered;
    std::string playerName;
    std::vector<server::BannerPlacement> ads;
    bool answerAds = true;  // run the advert's onDone at once
    std::function<void()> heldAd;

    void SetSettings(std::shared_ptr<storage::LocalUserSettings> value) override { settings = std::move(value); }
    void SetLanguages(std::vector<std::string> value) override { languages = std::move(value); }
    void SetSeasons(std::optional<std::vector<SeasonInfo>> value) override {
        ++seasonLists;
        seasons = std::move(value);
    }
    void SetCurrentSeason(const Text& id) override { currentSeasons.push_back(id); }
    void ShowSeasonSelection(bool) override { ++seasonSelections; }
    void CloseAll() override { ++closeAlls; }
    void ShowChangeName(bool) override { ++nameInputs; }
    void SetOnNameEntered(std::function<void(const Text&)> hook) override { onNameEntered = std::move(hook); }
    void SetPlayerName(std::string name) override { playerName = std::move(name); }
    void ShowAd(server::BannerPlacement placement, std::function<void()> onDone) override {
        ads.push_back(placement);
        if (answerAds)
            onDone();
        else
            heldAd = std::move(onDone);
    }
    void UpdateUserStatus(const server::UserState& user, std::function<void()> continuation) override {
        ++statusUpdates;
        lastUser = user;
        if (continuation) continuation();
    }

    // ---- the menu wiring ----
    struct Dialog {
        std::string kind;  // "message" or "confirm"
        std::string text;
        std::function<void()> onOK;
        std::function<void(bool)> answer;
    };
    std::optional<server::UserState> lastUser;
    std::optional<server::SocialUrls> links;
    std::optional<std::vector<server::AdBannerView>> banners;
    std::vector<std::pair<int, int>> loginBonuses;
    float openAppDelay = -1;
    std::vector<bool> appPaused;
    std::function<void(storage::LocalUserSettings&)> onSettingsChanged;
    std::function<void(const std::optional<std::string>&)> onLanguageSelected;
    std::function<void()> onMenuOpened, onExit, onEarnPoints, videoAdAction, minigamePlay;
    std::function<void(bool)> onMenuClosed;
    int videoAdActions = 0;  // SetVideoAdAction calls
    int minigameBadge = -1, hides = 0;
    std::optional<std::vector<ShopEntry>> shop;
    ShopRetry shopRetry;
    int shopInstalls = 0;
    int points = 0;  // what CheckRequiredAssets compares with
    int assetChecks = 0;
    std::vector<Dialog> dialogs;

    void SetAppLinks(server::SocialUrls value) override { links = std::move(value); }
    void SetBanners(std::optional<std::vector<server::AdBannerView>> value) override { banners = std::move(value); }
    void ShowLoginBonus(int tickets, int rubies, std::function<void()>) override {
        loginBonuses.emplace_back(tickets, rubies);
    }
    void SetOpenAppDelay(float seconds) override { openAppDelay = seconds; }
    void SetAppPaused(bool paused) override { appPaused.push_back(paused); }
    void SetOnSettingsChanged(std::function<void(storage::LocalUserSettings&)> action) override {
        onSettingsChanged = std::move(action);
    }
    void SetOnLanguageSelected(std::function<void(const std::optional<std::string>&)> action) override {
        onLanguageSelected = std::move(action);
    }
    void SetOnMenuOpened(std::function<void()> action) override { onMenuOpened = std::move(action); }
    void SetOnMenuClosed(std::function<void(bool)> action) override { onMenuClosed = std::move(action); }
    void SetOnExit(std::function<void()> action) override { onExit = std::move(action); }
    void SetOnEarnPoints(std::function<void()> action) override { onEarnPoints = std::move(action); }
    void SetVideoAdAction(std::function<void()> action) override {
        ++videoAdActions;
        videoAdAction = std::move(action);
    }
    void SetMinigames(int badge, std::function<void()> play) override {
        minigameBadge = badge;
        minigamePlay = std::move(play);
    }
    void HideMenu() override { ++hides; }
    void SetShopEntries(std::optional<std::vector<ShopEntry>> entries, ShopRetry retry) override {
        ++shopInstalls;
        shop = std::move(entries);
        shopRetry = std::move(retry);
    }
    bool CheckRequiredAssets(int, int, int needed) override {
        ++assetChecks;
        return points >= needed;
    }
    void ShowMessage(std::optional<std::string>, std::string text, std::function<void()> onOK) override {
        dialogs.push_back({"message", std::move(text), std::move(onOK), nullptr});
    }
    void ShowConfirm(std::optional<std::string>, std::string text, std::function<void(bool)> answer) override {
        dialogs.push_back({"confirm", std::move(text), nullptr, std::move(answer)});
    }
    // The texts of the dialogs shown so far.
    std::vector<std::string> DialogTexts() const {
        std::vector<std::string> texts;
        for (const auto& d : dialogs) texts.push_back(d.text);
        return texts;
    }
    // Answers the last dialog: a confirm with `yes`, a message by confirming it.
    void AnswerLast(bool yes = true) {
        ASSERT_FALSE(dialogs.empty()) << "no menu dialog to answer";
        auto d = dialogs.back();
        if (d.answer) d.answer(yes);
        if (d.onOK) d.onOK();
    }
};

class RecordingStoryHud final : public IStoryHud {
public:
    std::vector<std::string> languages;
    int inits = 0;
    std::shared_ptr<story::DramaData> drama;
    std::function<void()> uploadSave, playFromSave;
    std::shared_ptr<IMainMenuController> ui;
    std::shared_ptr<storage::SaveStore> save;
    std::shared_ptr<story::Transcript> backlog;
    UserStatusAction updateUserStatus;
    NetworkErrorAction showNetworkError;

    void SetLanguage(const std::string& language) override { languages.push_back(language); }
    bool IsJapaneseMode() const override { return !languages.empty() && languages.back() == "日本語"; }
    void Init(std::shared_ptr<story::DramaData> d, std::function<void()> upload, std::function<void()> play,
              server::GameService*, std::shared_ptr<IMainMenuController> menu, std::shared_ptr<storage::SaveStore> s,
              std::shared_ptr<story::Transcript> t, UserStatusAction status, NetworkErrorAction error) override {
        ++inits;
        drama = std::move(d);
        uploadSave = std::move(upload);
        playFromSave = std::move(play);
        ui = std::move(menu);
        save = std::move(s);
        backlog = std::move(t);
        updateUserStatus = std::move(status);
        showNetworkError = std::move(error);
    }
};

// ---- fronts ------------------------------------------------------------------------------------------------------
class FakeSignIn final : public ISignInFront {
public:
    int signIns = 0;
    std::optional<std::string> playerId = "player-1";
    std::string Uuid() const override { return "uuid"; }
    std::string Guid() const override { return "guid"; }
    void AuthGPG(std::function<void(const std::optional<std::string>&)> onFinished) override {
        ++signIns;
        onFinished(playerId);
    }
};

class FakeAds final : public IAdsFront {
public:
    bool paying = false;
    AdMediator ready = AdMediator::None;
    int shows = 0, earnPoints = 0;
    bool watched = true;          // Show answers onReward, else onSkip
    bool earnPointsShown = false;  // ShowEarnPoints answers onClosed, else onCancelled
    bool IsPayingUser() const override { return paying; }
    void SetPayingUser(bool value) override { paying = value; }
    AdMediator GetAvailableMediator() const override { return ready; }
    void Show(AdMediator, std::function<void()> onReward, std::function<void()> onSkip) override {
        ++shows;
        if (watched)
            onReward();
        else
            onSkip();
    }
    void ShowEarnPoints(std::function<void()> onClosed, std::function<void()> onCancelled) override {
        ++earnPoints;
        if (earnPointsShown)
            onClosed();
        else
            onCancelled();
    }
};

class FakeAnalytics final : public IAnalyticsFront {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> downloads;
    std::string GetReferrer() override { return "ref"; }
    void TrackAssetDownload(std::int32_t reports, std::int32_t ms) override { downloads.emplace_back(reports, ms); }
    std::vector<std::string> purchases;  // "<product> <transaction>"
    void TrackPurchase(const platform::StoreProduct& product, const std::string& transaction) override {
        purchases.push_back(product.id + " " + transaction);
    }
    std::shared_ptr<AnalyticsService> Service() override { return nullptr; }
};

// ---- download and files --------------------------------------------------------------------------------------------
struct Report {
    int done, total;
    bool outOfSpace, finished;
    std::size_t left;
};

class ScriptedDownload {
public:
    std::deque<std::vector<Report>> runs;  // one list of reports per download; none left: nothing to fetch
    std::vector<std::vector<std::string>> asked;

    ChapterDownload Function() {
        return [this](const std::shared_ptr<resources::ManifestResourceProvider>&, const std::vector<std::string>& assets,
                      ChapterDownloadReport onReport) {
            asked.push_back(assets);
            std::vector<Report> run{{0, 0, false, true, 0}};
            if (!runs.empty()) {
                run = runs.front();
                runs.pop_front();
            }
            for (const auto& r : run) onReport(r.done, r.total, r.outOfSpace, r.finished, r.left);
        };
    }
};

// Scene and chapter files built in code; a name in `missing` loads as nothing (once per entry).
class CodeStoryFiles {
public:
    std::map<std::string, std::shared_ptr<story::Chapter>> chapters;
    std::multiset<std::string> missing;
    std::vector<std::string> loaded;  // "scene:<path>", "chapter:<path>"

    StoryFiles Files() {
        StoryFiles files;
        files.loadScene = [this](std::string_view path, std::function<void(std::shared_ptr<story::Scene2DData>)> done) {
            loaded.push_back("scene:" + std::string(path));
            if (Take(path)) return done(nullptr);
            auto scene = std::make_shared<story::Scene2DData>();
            scene->width = 720;
            scene->height = 1280;
            done(scene);
        };
        files.loadChapter = [this](std::string_view path, std::function<void(std::shared_ptr<story::Chapter>)> done) {
            loaded.push_back("chapter:" + std::string(path));
            if (Take(path)) return done(nullptr);
            auto it = chapters.find(std::string(path));
            done(it == chapters.end() ? nullptr : it->second);
        };
        return files;
    }

private:
    bool Take(std::string_view path) {
        auto it = missing.find(std::string(path));
        if (it == missing.end()) return false;
        missing.erase(it);
        return true;
    }
};

// ---- drama -------------------------------------------------------------------------------------------------------
// A drama of `episodes` episodes "e1".. each with chapters "<episode>c1", "<episode>c2" (files "<chapter>.bin",
// scene "<chapter>.scene", one asset "<chapter>.png").
inline std::shared_ptr<story::DramaData> MakeDrama(int episodes, std::string package = "com.plotwave.sample") {
    auto drama = std::make_shared<story::DramaData>();
    drama->package = std::move(package);
    drama->defaultPlayerName = "Alex";
    for (int e = 1; e <= episodes; ++e) {
        auto episode = std::make_shared<story::DramaData::Episode>();
        episode->id = "e" + std::to_string(e);
        episode->name = "Episode " + std::to_string(e);
        for (int c = 1; c <= 2; ++c) {
            auto chapter = std::make_shared<story::DramaData::Chapter>();
            chapter->id = *episode->id + "c" + std::to_string(c);
            chapter->path = *chapter->id + ".bin";
            chapter->modules["Scene2D"] = *chapter->id + ".scene";
            chapter->assets = std::vector<std::string>{*chapter->id + ".png"};
            episode->chapters.push_back(chapter);
        }
        drama->episodes.push_back(episode);
    }
    return drama;
}

// A chapter of one state "s1" with the commands "t1" (a line) and "w1" (a wait).
inline std::shared_ptr<story::Chapter> MakeStoryChapter(const std::string& id) {
    using namespace story::test;
    return MakeChapter(id, {State("s1", {TextAt("t1", 0, "Hello"), WaitAt("w1", 0.5f, std::nullopt)})});
}

// ---- fixture -----------------------------------------------------------------------------------------------------
class Fixture : public ::testing::Test {
public:
    plotwave::testing::TempDir dir_{"appctl"};
    platform::ScopedWorld world_;
    platform::Folders::Scoped folders_{platform::Folders::RootedIn(dir_.Path())};
    storage::UserDataStore::Scoped store_{storage::UserDataStore(dir_.Path() / "data")};
    platform::Settings::Scoped prefs_{std::make_shared<platform::Settings>(dir_.Path() / "settings.json")};
    LocalizedText::Scoped texts_;
    story::Engine::Scoped engine_;
    resources::ResourceProvider::Scoped provider_;
    std::shared_ptr<platform::RecordingUrlOpener> opener_ = std::make_shared<platform::RecordingUrlOpener>();
    platform::UrlOpener::Scoped openerScope_{opener_};
    platform::OnlineServices::Scoped onlineServices_{std::make_shared<platform::OnlineServices>()};
    platform::SimStore::Scoped simStore_{std::make_shared<platform::SimStore>()};
    platform::NotificationCenter::Scoped notifications_{
        std::make_shared<platform::NotificationCenter>(dir_.Path() / "notifications.json")};

    FakeGameService* service = nullptr;
    FakeSignIn* signIn = nullptr;
    FakeAds* ads = nullptr;
    FakeAnalytics* analytics = nullptr;
    RecordingStoryHud* hud = nullptr;
    std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
    std::shared_ptr<RecordingLoadingScreen> loading = std::make_shared<RecordingLoadingScreen>();
    ScriptedDownload download;
    CodeStoryFiles files;
    int menusMade = 0;
    bool withAds = true;

    // Before the controller: the drama the login brings, with chapter files for every chapter.
    void UseDrama(std::shared_ptr<story::DramaData> drama) {
        drama_ = std::move(drama);
        for (const auto& episode : drama_->episodes)
            for (const auto& chapter : episode->chapters) files.chapters[*chapter->path] = MakeStoryChapter(*chapter->id);
    }

    AppControllerParts Parts(std::function<void(FakeGameService&)> script = nullptr) {
        if (!drama_) UseDrama(MakeDrama(1));
        AppControllerParts parts;
        parts.packageName = "com.plotwave.app";
        parts.storeDetailsHost = "store.example.test";
        parts.makeSignIn = [this] {
            auto front = std::make_unique<FakeSignIn>();
            signIn = front.get();
            return front;
        };
        parts.makeAds = [this](const std::string&) -> std::unique_ptr<IAdsFront> {
            if (!withAds) return nullptr;
            auto front = std::make_unique<FakeAds>();
            ads = front.get();
            return front;
        };
        parts.makeAnalytics = [this] {
            auto front = std::make_unique<FakeAnalytics>();
            analytics = front.get();
            return front;
        };
        parts.makeGameService = [this, script](const std::string&, const std::string&, const std::string&,
                                               IAnalyticsFront&) {
            auto fake = std::make_unique<FakeGameService>();
            service = fake.get();
            fake->drama = drama_ ? drama_ : MakeDrama(1);
            fake->user.identifier = "user-1";
            if (script) script(*fake);
            return fake;
        };
        parts.makeStoryHud = [this](IAnalyticsFront&) {
            auto front = std::make_unique<RecordingStoryHud>();
            hud = front.get();
            return front;
        };
        parts.makeMainMenu = [this](IAnalyticsFront&) {
            ++menusMade;
            return menu;
        };
        parts.loading = loading;
        parts.download = download.Function();
        parts.files = files.Files();
        return parts;
    }

    // The controller, with the frames run that the store's start-up takes (the shop step waits for it).
    std::unique_ptr<AppController> Start(std::function<void(FakeGameService&)> script = nullptr) {
        auto app = std::make_unique<AppController>(Parts(std::move(script)));
        Pump();
        return app;
    }
    // Frames of the world loop only (no engine steps).
    static void Pump(int frames = 10) {
        for (int i = 0; i < frames; ++i) platform::World::Current().Loop().Step(1.0 / 30);
    }

    // The story was started: the engine loaded a position and the loading screen was hidden after it.
    bool Playing() const { return story::Engine::Instance().GetChapter() != nullptr && !loading->visible; }

    std::shared_ptr<story::DramaData> drama_;
};

}  // namespace plotwave::app::testing
