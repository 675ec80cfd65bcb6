#pragma once
// The one way into the menu hub for the app controller and the story HUD: binds the main menu's buttons, keeps what
// the menus show (balances, social links, seasons, the settings record, the language list, the player name), opens
// the shop, season and settings panels, shows the menu's dialogs, checks whether the user can pay a price, picks
// and shows house-ad banners, runs the review prompt and reports menu analytics. A plain object made once, after
// login; the callers decide what happens next through the hooks they install (the defaults log "Not implemented").
//
//   MainMenuController menu(&analytics);              // takes MenuUI::Instance() and binds the main menu
//   menu.onRestart = [&] { ... };
//   if (!menu.CheckRequiredAssets(price, 0, 0, "NOT_ENOUGH_RUBY_TO_CHOICE")) return;   // the offer is shown
//
// Addresses it opens (banner targets, social links, the more-stories list, the store page) come from the server
// and go through the platform URL opener, which opens only http, https and the configured app schemes. Actions it
// binds into the hub find the controller through a weak token and do nothing once it is gone. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"
#include "server/api/GameService.h"
#include "storage/LocalUserSettings.h"
#include "ui/menu/SeasonSelectionUI.h"
#include "ui/menu/ShopUI.h"

namespace plotwave::app {
class IAnalyticsTracker;
}  // namespace plotwave::app

namespace plotwave::resources {
class CachingResourceProvider;
}  // namespace plotwave::resources

namespace plotwave::ui {

class MenuUI;
class MenuModalUI;

class MainMenuController {
public:
    static constexpr int kNameCharacterLimit = 10;
    static constexpr int64_t kReviewWaitSeconds = 604800;       // 7 days between review prompts
    static constexpr int64_t kReviewPerfectSeconds = 5443200;   // 63 days: a five-star answer is asked again

    // `analytics` may be null (every report is skipped); `hub` defaults to the loaded scene's.
    explicit MainMenuController(app::IAnalyticsTracker* analytics, MenuUI* hub = nullptr);
    ~MainMenuController();
    MainMenuController(const MainMenuController&) = delete;
    MainMenuController& operator=(const MainMenuController&) = delete;

    // ---- hooks and fields the app controller sets -----------------------------------------------------------
    std::function<void(std::optional<std::string>)> onLanguageSelected;  // the chosen title, null when closed
    std::function<void(std::optional<std::string>)> onNameEntered;       // the name, null when closed
    std::function<void(storage::LocalUserSettings&)> onSettingsChanged;  // after every change, with the record
    std::function<void()> onEarnPoints;
    std::function<void()> onRestart;
    float openAppDelay = 1;   // seconds before a social link's web fallback
    bool appPaused = false;   // true while the app is in the background
    std::string playerName;
    std::vector<std::string> languages;
    std::optional<std::vector<server::AdBannerView>> banners;
    std::shared_ptr<storage::LocalUserSettings> settings = std::make_shared<storage::LocalUserSettings>();
    // A uniform whole number in [min, max] (both inclusive) for the banner draw; the shared random source by default.
    std::function<int64_t(int64_t min, int64_t max)> randomInt;
    // Fetches a banner picture (its completion may come frames later, or at once); by default the texture loader
    // over the "adbanners" download cache in the temporary cache folder.
    std::function<void(const std::string& address, std::function<void(Picture)> done)> loadBannerPicture;

    // ---- the hub and its dialogs ----------------------------------------------------------------------------
    void ShowMessage(std::optional<std::string> caption, std::string text, std::function<void()> onOK);
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> action);
    // Every dialog removed without its answer, then the hub closed by program.
    void CloseAll();
    void HideMenu() { HideMenuNotUser(); }
    // The hub's close action becomes `action(true)` (none for a null action); a close by program reports false.
    void OnMenuClosed(std::function<void(bool)> action);
    void SetOnMenuOpened(std::function<void()> action);
    void SetOnExit(std::function<void()> action);
    void SetBackHandler(std::function<bool()> handler);
    void SetMenuVisible(bool visible);
    void SetButtonsVisible(bool visible);
    void SetRubyHeaderVisible(bool visible);
    void SetTicketHeaderVisible(bool visible);

    void SetAppLinks(server::SocialUrls links);
    bool HasMoreStories() const;
    void OpenMoreStories();
    // Multi-season holds exactly when more than one season exists; the main menu is rebound when that changes.
    void SetSeasons(std::optional<std::vector<SeasonInfo>> seasons);
    void SetCurrentSeason(std::optional<std::string> id);
    void ShowSeasonSelection(bool closable);
    // The shop's offers and its earn-points action; `refresh` (kept until the next call) is asked to reload the
    // offers before the shop opens.
    void SetShopEntrys(std::optional<std::vector<ShopEntry>> entries, std::function<void(std::function<void()>)> refresh);
    void ShowShop(ShopTab tab);
    // Balances and countdowns into the hub; with onDone, points gained since the last state are announced first.
    void UpdateUserStatus(const server::UserState& state, std::function<void()> onDone);
    // True when the user holds at least these amounts; otherwise the ruby offer, else the ticket offer, else the
    // points message is shown (with the translation of `messageKey` as the offers' text when given) and false
    // returned. False, logged as an error, before any user state has arrived.
    bool CheckRequiredAssets(int rubies, int tickets, int points, std::optional<std::string> messageKey);
    void ShowLoginBonus(int tickets, int rubies, std::function<void()> onOK);
    void ShowEpisodeBonus(int tickets, int rubies, std::function<void()> onOK);
    void ShowChangeName(bool closable);
    // The Minigame button runs `action` (clearing the badge first); its badge shows while count is above 0.
    void SetMinigames(int count, std::function<void()> action);
    void SetVideoAdAction(std::function<void()> action);
    // A house-ad banner for the placement, drawn by weight; answers once whether the user clicked it (false at once
    // when none can be shown).
    void ShowAd(server::BannerPlacement placement, std::function<void(bool)> answer);
    // The review prompt when due (7 days since the last check, not after a five-star answer within 63 days); answers
    // the stars, 0 for none or when not due. Every call stores the time of the check.
    void ShowReview(std::function<void(int)> onReview);

    // ---- what the main menu's buttons run -----------------------------------------------------------------------
    void UpdateMainMenu();
    void SetupSettings();
    void SetupProfile();
    void HideMenuNotUser();
    bool CanShowAd() const;
    static bool IsLandscape();
    // Whole seconds of UTC since 1970 (64 bits).
    static int64_t UnixNow();
    // Opens the address unless it is empty (the opener refuses what it does not allow).
    static void OpenUrl(std::string_view address);
    // Opens the app address; after `openAppDelay`, unless the app went to the background, the web address too.
    // An empty app address opens the web address at once; a press while a wait runs does nothing.
    void OpenApp(const std::string& appAddress, const std::string& webAddress);
    bool IsOpenAppWaiting() const;

    static std::string_view PlacementName(server::BannerPlacement placement);
    const std::optional<server::UserState>& CurrentUserState() const { return userState_; }
    bool MultiSeason() const { return multiSeason_; }

private:
    struct Token {
        MainMenuController* controller;
    };
    // `fn` bound to this controller: runs only while the controller lives.
    template <class... A, class F>
    std::function<void(A...)> Bound(F fn) const;
    void SetSocialBtn(int button, std::string name, std::string webAddress, std::string appAddress);
    void ShowBonus(int tickets, int rubies, std::function<void()> onOK, bool episode);
    void Metric(const std::string& key, std::vector<std::string> values) const;
    void SettingsChanged();
    MenuModalUI* Modal() const;
    static platform::Routine OpenWebAfter(std::weak_ptr<Token> token, double seconds, std::string webAddress);

    app::IAnalyticsTracker* analytics_;
    platform::Ref<MenuUI> hub_;
    std::shared_ptr<Token> token_;
    bool multiSeason_ = false;
    std::optional<server::UserState> userState_;
    std::unique_ptr<resources::CachingResourceProvider> bannerSource_;
    std::optional<server::SocialUrls> socialUrls_;
    std::function<void(bool)> menuClosed_;
    std::function<void()> minigameAction_;
    int minigameCount_ = 0;
    std::function<void(std::function<void()>)> shopRefresh_;
    platform::RoutineHandle openAppWait_;
};

}  // namespace plotwave::ui
