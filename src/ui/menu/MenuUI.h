#pragma once
// The menu hub: one component owning every out-of-story panel (main menu, shop, game, user and general settings,
// season selection), the menu's dialog layer, the backdrop, the shop header with the balances, the rewarded-video
// button and the floating buttons shown over the story. Only the main menu controller drives it.
//
// Which panel is open, and where close and back lead:
//   - every show operation opens the hub (running the open action), switches every panel off, shows its own and
//     reports its screen code to the crash metadata "ui" ("mm" main menu, "sh" shop, "ss" seasons, "gs", "us" and
//     "gns" the settings panels); closing reports the empty text and runs the close action when a panel was open;
//   - `returnToMain`: the open panel leads back to the main menu (settings panels always; the shop and the season
//     panel when the main menu was open as they were shown); closing the hub clears it;
//   - the hub counts as open while `returnToMain` holds, the shop or the main menu is active, or the season panel is
//     visible and closable;
//   - the back key, tested each frame: a menu dialog open closes only it; else `returnToMain` goes to the main menu;
//     else an open hub closes; else the story's handler is asked, and when it did not use the key and an exit action
//     is set, "TXT_CONFIRM_EXIT" is asked and yes runs the exit action.
// `MenuUI::Instance()` is the latest hub made (a later one replaces an earlier one). Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/menu/MainMenuUI.h"
#include "ui/menu/SeasonSelectionUI.h"
#include "ui/menu/SettingsUI.h"
#include "ui/menu/ShopUI.h"

namespace plotwave::ui {

class MenuModalUI;
class VideoAdsBtnUI;

class MenuUI : public platform::Component {
public:
    platform::Ref<platform::SceneObject> _menuRoot;
    platform::Ref<MainMenuUI> _mainMenu;
    platform::Ref<ShopUI> _shop;
    platform::Ref<GameSettingsUI> _gameSettings;
    platform::Ref<UserSettingsUI> _userSettings;
    platform::Ref<GeneralSettingsUI> _generalSettings;
    platform::Ref<SeasonSelectionUI> _seasonSelection;
    platform::Ref<MenuModalUI> _modal;
    platform::Ref<platform::SceneObject> _fade;
    platform::Ref<platform::SceneObject> _buttons;
    platform::Ref<ShopHeaderUI> _shopHeader;
    platform::Ref<VideoAdsBtnUI> _videoBtn;

    std::function<void()> openAction, closeAction, exitAction;
    std::function<bool()> backHandler;

    static MenuUI* Instance();

    void SetMenuOpen(bool open);
    void CloseMenu() { SetMenuOpen(false); }
    bool IsMenuOpen() const;
    bool ReturnToMain() const { return returnToMain_; }

    void ShowMainMenu();
    void ShowShop(ShopTab tab);
    void ShowSeasonSelection(bool closable);
    void ShowGameSettings();
    void ShowUserSettings();
    void ShowGeneralSettings();

    void SetMainMenuButton(ButtonID id, std::function<void()> action, bool badge = false);
    void SetUserButton(SettingsButtonID id, const std::function<void()>& action);
    void SetUserId(const std::string& id);
    void SetSlider(SliderID id, float value, const std::function<void(float)>& action);
    void SetTextAnimation(bool value, const std::function<void(bool)>& action);
    void SetRubies(int rubies);
    void SetTickets(int tickets);
    void SetTicketCountdown(int64_t seconds);
    void SetPoints(int points);
    void SetVideoAdCountdown(int64_t seconds);
    void SetShopEntries(std::optional<std::vector<ShopEntry>> entries, std::function<void()> earnAction);
    void SetVideoAdAction(std::function<void()> action);
    void SetRubyHeaderVisible(bool visible);
    void SetTicketHeaderVisible(bool visible);
    bool RubyHeaderShown() const { return rubyHeader_; }
    bool TicketHeaderShown() const { return ticketHeader_; }
    void SetButtonsVisible(bool visible);
    void SetVisible(bool visible);
    void SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons);
    void SetCurrentSeason(std::optional<std::string> id);

    // The scene's button handlers.
    void OnCloseBtn();
    void OnHomeBtn() { ShowMainMenu(); }
    void OnCloseAllBtn();
    void OnShopRuby() { ShowShop(ShopTab::Rubies); }
    void OnShopTicket() { ShowShop(ShopTab::Tickets); }

protected:
    void OnCreated() override;
    void Update() override;

private:
    void OnBackKey();
    void UpdateHeaderVisibility();
    bool returnToMain_ = false;
    bool rubyHeader_ = false, ticketHeader_ = false;
};

}  // namespace plotwave::ui
