#pragma once
// The user interface's main menu controller as the app controller's menu: the app's season and shop records turned
// into the menu's, the hooks installed into the menu's fields, the house advert's click answer dropped. The
// adapter makes the menu controller, which binds the menu hub when it is made. Main thread only.

#include <memory>

#include "app/IMainMenuController.h"
#include "ui/menu/MainMenuController.h"

namespace plotwave::app {

class IAnalyticsTracker;

class MainMenuAdapter final : public IMainMenuController {
public:
    // `analytics` may be null; `hub` null: the loaded scene's hub (ui::MenuUI::Instance()).
    explicit MainMenuAdapter(IAnalyticsTracker* analytics, ui::MenuUI* hub = nullptr);
    ~MainMenuAdapter() override;

    ui::MainMenuController& Controller() { return *menu_; }
    // The same controller, for what holds it alongside the app (the story HUD's menu).
    const std::shared_ptr<ui::MainMenuController>& Shared() const { return menu_; }

    void SetSettings(std::shared_ptr<storage::LocalUserSettings> settings) override;
    void SetLanguages(std::vector<std::string> languages) override;
    void SetSeasons(std::optional<std::vector<SeasonInfo>> seasons) override;
    void SetCurrentSeason(const storage::Text& seasonId) override;
    void ShowSeasonSelection(bool closable) override;
    void CloseAll() override;
    void ShowChangeName(bool closable) override;
    void SetOnNameEntered(std::function<void(const storage::Text& name)> onNameEntered) override;
    void SetPlayerName(std::string name) override;
    void ShowAd(server::BannerPlacement placement, std::function<void()> onDone) override;
    void UpdateUserStatus(const server::UserState& user, std::function<void()> continuation) override;

    void SetAppLinks(server::SocialUrls links) override;
    void SetBanners(std::optional<std::vector<server::AdBannerView>> banners) override;
    void ShowLoginBonus(int tickets, int rubies, std::function<void()> onOK) override;
    void SetOpenAppDelay(float seconds) override;
    void SetAppPaused(bool paused) override;
    void SetOnSettingsChanged(std::function<void(storage::LocalUserSettings& settings)> action) override;
    void SetOnLanguageSelected(std::function<void(const std::optional<std::string>& language)> action) override;
    void SetOnMenuOpened(std::function<void()> action) override;
    void SetOnMenuClosed(std::function<void(bool byPlayer)> action) override;
    void SetOnExit(std::function<void()> action) override;
    void SetOnEarnPoints(std::function<void()> action) override;
    void SetVideoAdAction(std::function<void()> action) override;
    void SetMinigames(int badge, std::function<void()> play) override;
    void HideMenu() override;
    void SetShopEntries(std::optional<std::vector<ShopEntry>> entries, ShopRetry retry) override;
    bool CheckRequiredAssets(int rubies, int tickets, int points) override;
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override;
    void ShowConfirm(std::optional<std::string> title, std::string text,
                     std::function<void(bool accepted)> answer) override;

private:
    std::shared_ptr<ui::MainMenuController> menu_;
};

}  // namespace plotwave::app
