/*
 * Switches between the menu's panels, remembers whether the open one leads back to the main menu,
 * and passes balances, lists and actions on to the panels. A show method calls SetMenuOpen(true),
 * which switches all panels off, then activates its own panel and sets returnToMain_ last.
 * IsMenuOpen keeps no state of its own but works from the panels and that flag, so it has to be
 * asked before either is changed. The setters do nothing when their panel is absent. Update polls
 * the back key, and OnBackKey undoes one level per press.
 */
#include "ui/menu/MenuUI.h"

#include "app/core/CrashReportMetadata.h"
#include "app/text/LocalizedText.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/CountdownLabelUI.h"

namespace plotwave::ui {
namespace {

// A function-local static is constructed on first use, so the slot does not depend on the
// initialization order of other files. Until a hub has been created, it yields null.
platform::Ref<MenuUI>& InstanceSlot() {
    static platform::Ref<MenuUI> instance;
    return instance;
}

// Reads the object's own switch and not that of its parents, so hiding the whole hub with
// SetVisible(false) does not make an open panel count as closed. A null panel counts as inactive.
bool Active(const platform::Component* panel) { return panel && panel->Owner().ActiveSelf(); }

void Run(const std::function<void()>& action) {
    if (!action) return;
    std::function<void()> copy = action;  // the action may replace itself
    copy();
}

}  // namespace

MenuUI* MenuUI::Instance() { return InstanceSlot().Get(); }

void MenuUI::OnCreated() { InstanceSlot() = this; }

// The settings panels are not tested here and count as open through returnToMain_. A season panel
// shown with closable false from outside the main menu gives false, so OnCloseBtn ignores it and
// the back key moves on to backHandler.
bool MenuUI::IsMenuOpen() const {
    const SeasonSelectionUI* seasons = _seasonSelection.Get();
    return returnToMain_ || Active(_shop.Get()) || Active(_mainMenu.Get()) ||
           (seasons && seasons->IsVisible() && seasons->IsClosable());
}

void MenuUI::SetMenuOpen(bool open) {
    if (open) {
        Run(openAction);
    } else {
        app::CrashReportMetadata::SetUi("");
        // Has to be read before the flag is cleared: for an open settings panel returnToMain_ is
        // what makes the answer true, and reading it later would skip the close action.
        const bool wasOpen = IsMenuOpen();
        // A settings panel closed by program must not leave the back key leading into the main menu.
        returnToMain_ = false;
        if (wasOpen) Run(closeAction);
    }
    if (platform::SceneObject* root = _menuRoot.Get()) {
        // Runs on opening too, which is why callers activate their panel afterwards. It bypasses
        // SeasonSelectionUI::SetVisible, so that panel's IsVisible checks the object's state
        // besides its own flag.
        for (platform::SceneObject* panel : root->Children()) panel->SetActive(false);
    }
    if (platform::SceneObject* fade = _fade.Get()) fade->SetActive(open);
    if (ShopHeaderUI* header = _shopHeader.Get()) {
        // Applies what SetRubyHeaderVisible and SetTicketHeaderVisible last asked for.
        header->SetRubyVisible(rubyHeader_);
        header->SetTicketVisible(ticketHeader_);
    }
}

void MenuUI::ShowMainMenu() {
    app::CrashReportMetadata::SetUi("mm");
    SetMenuOpen(true);
    if (MainMenuUI* main = _mainMenu.Get()) main->Owner().SetActive(true);
    // Opening leaves the flag alone, so on the way back from a settings panel it is still true
    // here. Without this line the next back key would show the main menu again and not close it.
    returnToMain_ = false;
}

void MenuUI::ShowShop(ShopTab tab) {
    app::CrashReportMetadata::SetUi("sh");
    ShopUI* shop = _shop.Get();
    // An open shop just changes its tab: the open action does not run a second time and
    // returnToMain_ is kept, so a tap on a balance in the header does not lose the way back.
    if (Active(shop)) {
        shop->SelectTab(tab);
        return;
    }
    // Must be read before SetMenuOpen, which switches the main menu off and would turn this into
    // false every time.
    const bool fromMain = Active(_mainMenu.Get());
    SetMenuOpen(true);
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetVisible(true);
    if (shop) {
        shop->SetVisible(true);
        shop->SelectTab(tab);
    }
    returnToMain_ = fromMain;
}

void MenuUI::ShowSeasonSelection(bool closable) {
    app::CrashReportMetadata::SetUi("ss");
    const bool fromMain = Active(_mainMenu.Get());
    SetMenuOpen(true);
    if (SeasonSelectionUI* seasons = _seasonSelection.Get()) {
        seasons->SetVisible(true);
        // Back follows the way in and Close follows the caller's wish. Opened from the main menu
        // with closable false, the panel hides Close but can still be left through Back or the
        // back key.
        seasons->SetBackVisible(fromMain);
        seasons->SetClosable(closable);
    }
    returnToMain_ = fromMain;
}

void MenuUI::ShowGameSettings() {
    app::CrashReportMetadata::SetUi("gs");
    SetMenuOpen(true);
    if (GameSettingsUI* panel = _gameSettings.Get()) panel->SetVisible(true);
    // This also makes the panel count as open, since IsMenuOpen does not look at it.
    returnToMain_ = true;
}

void MenuUI::ShowUserSettings() {
    app::CrashReportMetadata::SetUi("us");
    SetMenuOpen(true);
    if (UserSettingsUI* panel = _userSettings.Get()) panel->SetVisible(true);
    returnToMain_ = true;
}

void MenuUI::ShowGeneralSettings() {
    app::CrashReportMetadata::SetUi("gns");
    SetMenuOpen(true);
    if (GeneralSettingsUI* panel = _generalSettings.Get()) panel->SetVisible(true);
    returnToMain_ = true;
}

void MenuUI::SetMainMenuButton(ButtonID id, std::function<void()> action, bool badge) {
    if (MainMenuUI* main = _mainMenu.Get()) main->SetButton(id, std::move(action), badge);
}

// The action goes to two panels, so it is taken by const reference; moving it into the first would
// leave nothing for the second.
void MenuUI::SetUserButton(SettingsButtonID id, const std::function<void()>& action) {
    if (UserSettingsUI* user = _userSettings.Get()) user->SetButton(id, action);
    if (GeneralSettingsUI* general = _generalSettings.Get()) general->SetButton(id, action);
}

void MenuUI::SetUserId(const std::string& id) {
    if (UserSettingsUI* user = _userSettings.Get()) user->SetUserId(id);
    if (GeneralSettingsUI* general = _generalSettings.Get()) general->SetUserId(id);
}

void MenuUI::SetSlider(SliderID id, float value, const std::function<void(float)>& action) {
    if (GameSettingsUI* game = _gameSettings.Get()) game->SetSlider(id, value, action);
    if (GeneralSettingsUI* general = _generalSettings.Get()) general->SetSlider(id, value, action);
}

void MenuUI::SetTextAnimation(bool value, const std::function<void(bool)>& action) {
    if (GameSettingsUI* game = _gameSettings.Get()) game->SetTextAnimation(value, action);
    if (GeneralSettingsUI* general = _generalSettings.Get()) general->SetTextAnimation(value, action);
}

void MenuUI::SetRubies(int rubies) {
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetRubies(rubies);
}

void MenuUI::SetTickets(int tickets) {
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetTickets(tickets);
}

void MenuUI::SetTicketCountdown(int64_t seconds) {
    ShopHeaderUI* header = _shopHeader.Get();
    if (CountdownLabelUI* counter = header ? header->_counter.Get() : nullptr) counter->Timer(seconds);
}

void MenuUI::SetPoints(int points) {
    if (ShopUI* shop = _shop.Get()) shop->SetPoints(points);
}

void MenuUI::SetVideoAdCountdown(int64_t seconds) {
    if (VideoAdsBtnUI* video = _videoBtn.Get()) video->Timer(seconds);
}

void MenuUI::SetShopEntries(std::optional<std::vector<ShopEntry>> entries, std::function<void()> earnAction) {
    if (ShopUI* shop = _shop.Get()) {
        shop->SetProducts(std::move(entries));
        shop->SetEarnPointsAction(std::move(earnAction));
    }
}

// Setting the action also activates the button's object, even if the action passed is empty.
void MenuUI::SetVideoAdAction(std::function<void()> action) {
    if (VideoAdsBtnUI* video = _videoBtn.Get()) {
        video->Owner().SetActive(true);
        video->pressAction = std::move(action);
    }
}

// An active shop keeps the header visible even when neither balance was asked for; outside the
// shop, one requested balance is enough.
void MenuUI::UpdateHeaderVisibility() {
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetVisible(Active(_shop.Get()) || rubyHeader_ || ticketHeader_);
}

void MenuUI::SetRubyHeaderVisible(bool visible) {
    // Stored first because UpdateHeaderVisibility reads it, and kept so that SetMenuOpen can apply
    // it again.
    rubyHeader_ = visible;
    UpdateHeaderVisibility();
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetRubyVisible(visible);
}

void MenuUI::SetTicketHeaderVisible(bool visible) {
    ticketHeader_ = visible;
    UpdateHeaderVisibility();
    if (ShopHeaderUI* header = _shopHeader.Get()) header->SetTicketVisible(visible);
}

void MenuUI::SetButtonsVisible(bool visible) {
    if (platform::SceneObject* buttons = _buttons.Get()) buttons->SetActive(visible);
}

void MenuUI::SetVisible(bool visible) { Owner().SetActive(visible); }

void MenuUI::SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons) {
    if (SeasonSelectionUI* panel = _seasonSelection.Get()) panel->SetSeasons(seasons);
}

void MenuUI::SetCurrentSeason(std::optional<std::string> id) {
    if (SeasonSelectionUI* panel = _seasonSelection.Get()) panel->SetCurrent(std::move(id));
}

void MenuUI::OnCloseBtn() {
    // Tested before IsMenuOpen, which is also true while this flag holds; the other order would
    // close the hub and skip the main menu.
    if (returnToMain_) {
        ShowMainMenu();
    } else if (IsMenuOpen()) {
        CloseMenu();
    }
}

void MenuUI::OnCloseAllBtn() {
    if (IsMenuOpen()) CloseMenu();
}

void MenuUI::Update() {
    if (platform::Input::Current().KeyDown(platform::Key::Escape)) OnBackKey();
}

void MenuUI::OnBackKey() {
    MenuModalUI* modal = _modal.Get();
    if (modal && modal->IsOpen()) {
        modal->CloseTopmost();
        return;
    }
    if (returnToMain_) {
        ShowMainMenu();
        return;
    }
    if (IsMenuOpen()) {
        CloseMenu();
        return;
    }
    if (backHandler) {
        // The copy keeps the function alive if the handler assigns a new backHandler while it
        // runs.
        std::function<bool()> handler = backHandler;
        if (handler()) return;
    }
    if (!exitAction || !modal) return;
    modal->ShowConfirm(std::nullopt, app::LocalizedText::Resolve(app::LocalizedText("TXT_CONFIRM_EXIT")),
                       [self = platform::Ref<MenuUI>(this)](bool yes) {
                           MenuUI* hub = self.Get();
                           if (yes && hub) Run(hub->exitAction);
                       });
}

}  // namespace plotwave::ui
