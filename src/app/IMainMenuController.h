#pragma once
// What the app controller asks of the main menu controller, which is the only way into the menu hub: the settings
// and languages it shows, the seasons, the name input, the house advert, the user status, and the menu's events,
// shop, dialogs, bonuses and minigame button that the menu wiring installs. Texts arrive already translated.
// The menu controller of the user interface implements it (through an adapter here, as the user interface sits
// below the app). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/TextureLoader.h"
#include "server/api/GameService.h"
#include "storage/LocalUserSettings.h"
#include "storage/Record.h"

namespace plotwave::app {

// One season of the season selection, built from a drama episode.
struct SeasonInfo {
    std::string id;
    std::string title;                  // may be empty
    resources::TextureRef thumbnail;    // may be null
    std::function<void()> select;       // the app controller's selection action
};

// The shop's tabs and the currency an offer is counted in.
enum class ShopTab { Rubies = 0, Tickets = 1, Exchange = 2 };
enum class ShopCurrency { Rubies = 0, Tickets = 1 };

// One offer of the shop: a store product or an exchange, with its purchase or exchange action.
struct ShopEntry {
    ShopTab tab = ShopTab::Rubies;
    ShopCurrency currency = ShopCurrency::Rubies;
    std::string price;  // shown as given
    int amount = 0;
    bool hot = false;
    std::function<void()> action;
};

// Asked by the shop before it opens when it has no offers; runs `done` once the offers are loaded again (or not).
using ShopRetry = std::function<void(std::function<void()> done)>;

class IMainMenuController {
public:
    virtual ~IMainMenuController() = default;
    // The settings record the settings panels edit (shared with the app controller).
    virtual void SetSettings(std::shared_ptr<storage::LocalUserSettings> settings) = 0;
    // The options of the language list.
    virtual void SetLanguages(std::vector<std::string> languages) = 0;
    // None: a drama of one season.
    virtual void SetSeasons(std::optional<std::vector<SeasonInfo>> seasons) = 0;
    virtual void SetCurrentSeason(const storage::Text& seasonId) = 0;
    virtual void ShowSeasonSelection(bool closable) = 0;
    // Closes every menu dialog (no pending answer runs) and the menus.
    virtual void CloseAll() = 0;
    // The name input, offering the player name; its answer goes to the onNameEntered hook.
    virtual void ShowChangeName(bool closable) = 0;
    // The hook of the name input's answer (none when the player closed it).
    virtual void SetOnNameEntered(std::function<void(const storage::Text& name)> onNameEntered) = 0;
    virtual void SetPlayerName(std::string name) = 0;
    // A house advert of the placement; onDone runs once it is answered (or when there is none).
    virtual void ShowAd(server::BannerPlacement placement, std::function<void()> onDone) = 0;
    // The balances and times of a user state; the continuation (may be empty) runs after.
    virtual void UpdateUserStatus(const server::UserState& user, std::function<void()> continuation) = 0;

    // ---- what the menu wiring sets ----
    virtual void SetAppLinks(server::SocialUrls links) = 0;
    virtual void SetBanners(std::optional<std::vector<server::AdBannerView>> banners) = 0;
    virtual void ShowLoginBonus(int tickets, int rubies, std::function<void()> onOK) = 0;
    // Seconds before an opened app link falls back to its web address.
    virtual void SetOpenAppDelay(float seconds) = 0;
    // True while the app is in the background.
    virtual void SetAppPaused(bool paused) = 0;
    // After every change of the settings record the settings panels edit.
    virtual void SetOnSettingsChanged(std::function<void(storage::LocalUserSettings& settings)> action) = 0;
    // The chosen language title; none when the list was closed.
    virtual void SetOnLanguageSelected(std::function<void(const std::optional<std::string>& language)> action) = 0;
    virtual void SetOnMenuOpened(std::function<void()> action) = 0;
    // byPlayer: the player closed the hub (a close by program reports false).
    virtual void SetOnMenuClosed(std::function<void(bool byPlayer)> action) = 0;
    virtual void SetOnExit(std::function<void()> action) = 0;
    // The shop's earn-points entry.
    virtual void SetOnEarnPoints(std::function<void()> action) = 0;
    virtual void SetVideoAdAction(std::function<void()> action) = 0;
    // The minigame button with its badge count and play action.
    virtual void SetMinigames(int badge, std::function<void()> play) = 0;
    // Closes the hub by program.
    virtual void HideMenu() = 0;
    // None: the shop shows nothing and asks `retry` (kept until the next call) before it opens.
    virtual void SetShopEntries(std::optional<std::vector<ShopEntry>> entries, ShopRetry retry) = 0;
    // True when the user holds these amounts; otherwise the menu shows its offer or message and answers false.
    virtual bool CheckRequiredAssets(int rubies, int tickets, int points) = 0;
    // The menu's dialogs; onOK and answer (may be empty) run once.
    virtual void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) = 0;
    virtual void ShowConfirm(std::optional<std::string> title, std::string text,
                             std::function<void(bool accepted)> answer) = 0;
};

}  // namespace plotwave::app
