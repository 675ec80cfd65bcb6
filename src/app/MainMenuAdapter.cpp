/*
 * Translates the app's menu calls into calls and field writes on one ui::MainMenuController, which
 * the constructor makes and the adapter shares through a shared_ptr. Most calls pass straight
 * through. Seasons and shop entries are rebuilt as the menu's own record types, and two callbacks
 * are wrapped because their signatures differ from the menu's. The adapter holds no state of its
 * own besides that pointer, so the controller is where to look for what was last set.
 */
#include "app/MainMenuAdapter.h"

#include "resources/TextureLoader.h"

namespace plotwave::app {

MainMenuAdapter::MainMenuAdapter(IAnalyticsTracker* analytics, ui::MenuUI* hub)
    : menu_(std::make_shared<ui::MainMenuController>(analytics, hub)) {}

MainMenuAdapter::~MainMenuAdapter() = default;

void MainMenuAdapter::SetSettings(std::shared_ptr<storage::LocalUserSettings> settings) {
    // A null pointer is ignored, so the controller keeps the settings object it already has.
    if (settings) menu_->settings = std::move(settings);
}
void MainMenuAdapter::SetLanguages(std::vector<std::string> languages) { menu_->languages = std::move(languages); }

void MainMenuAdapter::SetSeasons(std::optional<std::vector<SeasonInfo>> seasons) {
    // No list is passed on as nullopt, distinct from an empty list, which goes through the loop
    // below and arrives as a list of zero seasons.
    if (!seasons) return menu_->SetSeasons(std::nullopt);
    std::vector<ui::SeasonInfo> items;
    items.reserve(seasons->size());
    // The loop takes non-const references because it empties the by-value parameter: id, title and
    // select callback are moved out, and the record must not be read again afterwards.
    for (auto& season : *seasons)
        items.push_back(ui::SeasonInfo{std::move(season.id), std::move(season.title), season.thumbnail,
                                       std::move(season.select)});
    menu_->SetSeasons(std::move(items));
}

void MainMenuAdapter::SetCurrentSeason(const storage::Text& seasonId) { menu_->SetCurrentSeason(seasonId); }
void MainMenuAdapter::ShowSeasonSelection(bool closable) { menu_->ShowSeasonSelection(closable); }
void MainMenuAdapter::CloseAll() { menu_->CloseAll(); }
void MainMenuAdapter::ShowChangeName(bool closable) { menu_->ShowChangeName(closable); }
void MainMenuAdapter::SetOnNameEntered(std::function<void(const storage::Text& name)> onNameEntered) {
    // Assigning the field replaces the earlier callback; they do not add up.
    menu_->onNameEntered = std::move(onNameEntered);
}
void MainMenuAdapter::SetPlayerName(std::string name) { menu_->playerName = std::move(name); }

void MainMenuAdapter::ShowAd(server::BannerPlacement placement, std::function<void()> onDone) {
    // The menu's callback takes a bool that the app's has no place for, so the lambda drops it.
    // The check inside lets the caller pass an empty onDone.
    menu_->ShowAd(placement, [onDone = std::move(onDone)](bool) {
        if (onDone) onDone();
    });
}

void MainMenuAdapter::UpdateUserStatus(const server::UserState& user, std::function<void()> continuation) {
    menu_->UpdateUserStatus(user, std::move(continuation));
}

void MainMenuAdapter::SetAppLinks(server::SocialUrls links) { menu_->SetAppLinks(std::move(links)); }
void MainMenuAdapter::SetBanners(std::optional<std::vector<server::AdBannerView>> banners) {
    menu_->banners = std::move(banners);
}
void MainMenuAdapter::ShowLoginBonus(int tickets, int rubies, std::function<void()> onOK) {
    menu_->ShowLoginBonus(tickets, rubies, std::move(onOK));
}
void MainMenuAdapter::SetOpenAppDelay(float seconds) { menu_->openAppDelay = seconds; }
void MainMenuAdapter::SetAppPaused(bool paused) { menu_->appPaused = paused; }
void MainMenuAdapter::SetOnSettingsChanged(std::function<void(storage::LocalUserSettings&)> action) {
    menu_->onSettingsChanged = std::move(action);
}
void MainMenuAdapter::SetOnLanguageSelected(std::function<void(const std::optional<std::string>&)> action) {
    // The wrapper adapts a by-value optional to the app's const reference. The field therefore
    // holds a callable even when the action is empty, and the test inside keeps that case from
    // throwing std::bad_function_call.
    menu_->onLanguageSelected = [action = std::move(action)](std::optional<std::string> language) {
        if (action) action(language);
    };
}
void MainMenuAdapter::SetOnMenuOpened(std::function<void()> action) { menu_->SetOnMenuOpened(std::move(action)); }
void MainMenuAdapter::SetOnMenuClosed(std::function<void(bool)> action) { menu_->OnMenuClosed(std::move(action)); }
void MainMenuAdapter::SetOnExit(std::function<void()> action) { menu_->SetOnExit(std::move(action)); }
void MainMenuAdapter::SetOnEarnPoints(std::function<void()> action) { menu_->onEarnPoints = std::move(action); }
void MainMenuAdapter::SetVideoAdAction(std::function<void()> action) { menu_->SetVideoAdAction(std::move(action)); }
void MainMenuAdapter::SetMinigames(int badge, std::function<void()> play) {
    menu_->SetMinigames(badge, std::move(play));
}
void MainMenuAdapter::HideMenu() { menu_->HideMenu(); }

void MainMenuAdapter::SetShopEntries(std::optional<std::vector<ShopEntry>> entries, ShopRetry retry) {
    // Stays nullopt when the app gives no entries, so the menu can tell that from an empty shop.
    // The retry callback is handed over in both cases.
    std::optional<std::vector<ui::ShopEntry>> items;
    if (entries) {
        items.emplace();
        items->reserve(entries->size());
        // Tab and currency are cast by number, so the app's enums and the menu's must keep equal
        // values: an app tab of value 1 becomes the menu tab of value 1. Reordering one side alone
        // still compiles but puts entries under the wrong tab or currency.
        for (auto& entry : *entries)
            items->push_back(ui::ShopEntry{static_cast<ui::ShopTab>(entry.tab),
                                           static_cast<ui::ShopCurrency>(entry.currency), std::move(entry.price),
                                           entry.amount, entry.hot, std::move(entry.action)});
    }
    menu_->SetShopEntrys(std::move(items), std::move(retry));
}

bool MainMenuAdapter::CheckRequiredAssets(int rubies, int tickets, int points) {
    // The menu's last argument has no counterpart in the app's interface, so it is given as
    // nullopt; the menu's answer is returned unchanged.
    return menu_->CheckRequiredAssets(rubies, tickets, points, std::nullopt);
}
void MainMenuAdapter::ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) {
    menu_->ShowMessage(std::move(title), std::move(text), std::move(onOK));
}
void MainMenuAdapter::ShowConfirm(std::optional<std::string> title, std::string text,
                                  std::function<void(bool)> answer) {
    menu_->ShowConfirm(std::move(title), std::move(text), std::move(answer));
}

}  // namespace plotwave::app
