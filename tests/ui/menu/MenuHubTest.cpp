/*
 * Tests the menu hub by itself: which panel is visible, where closing leads, what the hub reports
 * and how its header, countdowns and buttons react. The tests call the hub's methods directly,
 * without a controller, then tap widgets or press the back key and look objects up by path. Screen
 * codes and log entries are read from the records the stage keeps. Countdowns follow the stage's
 * now, so a test moves the clock and then runs frames to let the labels catch up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuStage.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/CountdownLabelUI.h"

namespace plotwave::ui {
namespace {

struct MenuHub : testing::MenuStage {};

TEST_F(MenuHub, TheLayoutGivesEveryPartAndTheHubStartsClosed) {
    ASSERT_TRUE(hub);
    EXPECT_EQ(MenuUI::Instance(), hub);
    EXPECT_TRUE(hub->_menuRoot && hub->_mainMenu && hub->_shop && hub->_gameSettings && hub->_userSettings &&
                hub->_generalSettings && hub->_seasonSelection && hub->_modal && hub->_fade && hub->_buttons &&
                hub->_shopHeader && hub->_videoBtn);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0u) << "every part is found";
    EXPECT_FALSE(hub->IsMenuOpen());
    EXPECT_FALSE(Shown("Menu/Fade"));
    EXPECT_FALSE(Shown("Menu/MenuRoot/MainMenu"));
}

TEST_F(MenuHub, ALaterHubReplacesTheEarlierAsTheInstance) {
    MenuUI* second = BuildMenuHub(testing::LayoutFolder());
    EXPECT_EQ(MenuUI::Instance(), second);
}

// Where the close button and the back key lead from each panel, by how it was opened.
TEST_F(MenuHub, CloseAndBackReturnToTheMainMenuOnlyWhenThePanelCameFromIt) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* closeButton;
        // Whether the main menu shows again after closing. For the shop and the seasons this
        // depends on how they were opened; the three settings panels lead back even when opened
        // from a closed hub.
        bool returnsToMain;
    };
    const std::vector<Case> cases = {
        {"shop from the main menu", [&] { hub->ShowMainMenu(); hub->ShowShop(ShopTab::Rubies); }, "Menu/MenuRoot/Shop/Close", true},
        {"shop from a closed hub", [&] { hub->ShowShop(ShopTab::Tickets); }, "Menu/MenuRoot/Shop/Close", false},
        {"seasons from the main menu", [&] { hub->ShowMainMenu(); hub->ShowSeasonSelection(true); }, "Menu/MenuRoot/SeasonSelection/Close", true},
        {"seasons from a closed hub", [&] { hub->ShowSeasonSelection(true); }, "Menu/MenuRoot/SeasonSelection/Close", false},
        {"game settings", [&] { hub->ShowGameSettings(); }, "Menu/MenuRoot/GameSettings/Close", true},
        {"user settings", [&] { hub->ShowUserSettings(); }, "Menu/MenuRoot/UserSettings/Close", true},
        {"general settings", [&] { hub->ShowGeneralSettings(); }, "Menu/MenuRoot/GeneralSettings/Close", true},
    };
    for (const Case& c : cases) {
        // Both ways out have to agree, so every case runs twice. Each pass ends with CloseMenu,
        // which is why open can count on a closed hub.
        for (bool byBackKey : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byBackKey ? " by the back key" : " by the close button"));
            c.open();
            ui.Frame();
            EXPECT_TRUE(hub->IsMenuOpen());
            EXPECT_TRUE(Shown("Menu/Fade"));
            if (byBackKey) {
                ui.PressBack();
            } else {
                Tap(c.closeButton);
            }
            EXPECT_EQ(Shown("Menu/MenuRoot/MainMenu"), c.returnsToMain);
            EXPECT_EQ(hub->IsMenuOpen(), c.returnsToMain);
            EXPECT_EQ(Shown("Menu/Fade"), c.returnsToMain);
            hub->CloseMenu();
            EXPECT_FALSE(hub->IsMenuOpen()) << "closing leaves nothing that leads back";
        }
    }
}

TEST_F(MenuHub, EachScreenReportsItsCodeAndClosingReportsTheEmptyText) {
    hub->ShowMainMenu();
    hub->ShowShop(ShopTab::Rubies);
    hub->ShowShop(ShopTab::Tickets);  // already open: only the tab changes
    hub->ShowSeasonSelection(false);
    hub->ShowGameSettings();
    hub->ShowUserSettings();
    hub->ShowGeneralSettings();
    hub->CloseMenu();
    // Seven shows and one close give eight entries: the change of tab reports sh a second time.
    EXPECT_EQ(screens, (std::vector<std::string>{"mm", "sh", "sh", "ss", "gs", "us", "gns", ""}));
}

TEST_F(MenuHub, OpenRunsOnEveryShowAndCloseOnlyWhenAPanelWasOpen) {
    int opens = 0, closes = 0;
    hub->openAction = [&] { ++opens; };
    hub->closeAction = [&] { ++closes; };
    hub->CloseMenu();
    EXPECT_EQ(closes, 0) << "nothing was open";
    hub->ShowMainMenu();
    // Going from one panel to another is a further show but not a close, so opens reaches 2 while
    // closes stays 0 until CloseMenu.
    hub->ShowShop(ShopTab::Rubies);
    EXPECT_EQ(opens, 2);
    hub->CloseMenu();
    EXPECT_EQ(closes, 1);
    hub->ShowSeasonSelection(false);  // a season choice the user must make does not count as an open menu
    hub->CloseMenu();
    EXPECT_EQ(closes, 1);
}

// The back key's order: dialog, the way back to the main menu, an open hub, the story's handler, the exit question.
TEST_F(MenuHub, TheBackKeyGoesToTheFirstThatTakesIt) {
    int exits = 0, asked = 0;
    bool storyAnswer = false;
    hub->exitAction = [&] { ++exits; };
    // The result says whether the story used the key: true ends the search, false lets the hub go
    // on to the exit question. The count shows that the handler is not asked while a dialog or an
    // open hub takes the key.
    hub->backHandler = [&] { ++asked; return storyAnswer; };

    hub->ShowMainMenu();
    hub->_modal->ShowMessage(std::nullopt, "hello", nullptr);
    ui.Frame();
    ui.PressBack();
    EXPECT_FALSE(hub->_modal->IsOpen()) << "the dialog closes";
    EXPECT_TRUE(Shown("Menu/MenuRoot/MainMenu")) << "and only the dialog";

    // The main menu was opened directly, so there is no panel to go back to and this press closes
    // the hub.
    ui.PressBack();
    EXPECT_FALSE(hub->IsMenuOpen()) << "an open hub closes";
    EXPECT_EQ(asked, 0);

    storyAnswer = true;
    ui.PressBack();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(hub->_modal->IsOpen()) << "the story used the key";

    storyAnswer = false;
    ui.PressBack();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(Shown("Menu/Dialogs/Confirm"));
    EXPECT_EQ(TextAt("Menu/Dialogs/Confirm/Message"), "Leave the app?");
    Tap("Menu/Dialogs/Confirm/Ok");
    EXPECT_EQ(exits, 1);

    // Without an exit action, Ok would have nothing to run, so no question may appear. Clearing
    // the handler too leaves this press with no taker at all.
    hub->exitAction = nullptr;
    hub->backHandler = nullptr;
    ui.PressBack();
    EXPECT_FALSE(hub->_modal->IsOpen()) << "no exit action: no question";
}

TEST_F(MenuHub, TheHeaderShowsTheAskedPartsWithTheHubClosed) {
    hub->SetRubies(12);
    hub->SetRubyHeaderVisible(true);
    EXPECT_TRUE(Shown("Menu/ShopHeader"));
    EXPECT_TRUE(Shown("Menu/ShopHeader/RubyRect"));
    EXPECT_FALSE(Shown("Menu/ShopHeader/TicketRect"));
    EXPECT_EQ(TextAt("Menu/ShopHeader/RubyRect/Ruby"), "12");
    EXPECT_FALSE(Shown("Menu/Fade"));
    hub->SetRubyHeaderVisible(false);
    EXPECT_FALSE(Shown("Menu/ShopHeader"));
}

TEST_F(MenuHub, ACountdownShowsHoursModuloADayAndEndsOnTheClock) {
    int elapsed = 0;
    hub->_shopHeader->_counter->elapsedAction = [&] { ++elapsed; };
    hub->SetTicketHeaderVisible(true);
    // 90061 is 86400 + 3661: one day, 1 hour, 1 minute and 1 second. Taking the hours modulo 24
    // gives 01 and not 25.
    hub->SetTicketCountdown(90061);
    EXPECT_EQ(TextAt("Menu/ShopHeader/TicketRect/Counter/Text"), "01:01:01") << "the day is not shown";
    // Jumping by 90059 seconds leaves 2, although few frames have run. A countdown that subtracted
    // frame times would still show nearly the whole span.
    now += 90061 - 2;
    ui.Frames(16);
    EXPECT_EQ(TextAt("Menu/ShopHeader/TicketRect/Counter/Text"), "00:00:02");
    EXPECT_EQ(elapsed, 0);
    now += 2;
    // More frames run than the end needs, to check that elapsedAction does not fire again on later
    // ones.
    ui.Frames(32);
    EXPECT_FALSE(Shown("Menu/ShopHeader/TicketRect/Counter/Text"));
    EXPECT_EQ(elapsed, 1) << "once";

    for (int64_t passed : {0, -5}) {
        hub->SetTicketCountdown(passed);
        EXPECT_FALSE(Shown("Menu/ShopHeader/TicketRect/Counter/Text")) << passed << " shows nothing";
    }
}

TEST_F(MenuHub, TheVideoButtonPlaysOnlyOutsideItsCooldown) {
    int presses = 0;
    hub->SetVideoAdAction([&] { ++presses; });
    hub->SetVideoAdCountdown(0);
    EXPECT_TRUE(Shown("Menu/VideoBtn/On"));
    EXPECT_FALSE(Shown("Menu/VideoBtn/Off"));
    Tap("Menu/VideoBtn");
    EXPECT_EQ(presses, 1);

    hub->SetVideoAdCountdown(60);
    EXPECT_FALSE(Shown("Menu/VideoBtn/On"));
    EXPECT_TRUE(Shown("Menu/VideoBtn/Off"));
    EXPECT_EQ(TextAt("Menu/VideoBtn/Off/Counter/Text"), "00:01:00");
    Tap("Menu/VideoBtn");
    EXPECT_EQ(presses, 1) << "a press during the cooldown does nothing";
    // The action set at the start must be kept through the cooldown, because the last tap counts
    // without another SetVideoAdAction.
    now += 60;
    ui.Frames(20);
    EXPECT_TRUE(Shown("Menu/VideoBtn/On")) << "the end of the cooldown shows the button again";
    Tap("Menu/VideoBtn");
    EXPECT_EQ(presses, 2);
}

TEST_F(MenuHub, MainMenuButtonsShowWithTheirActionAndBadge) {
    int minigames = 0;
    hub->ShowMainMenu();
    EXPECT_EQ(TextAt("Menu/MenuRoot/MainMenu/Content/BtnRestart/Text"), "Restart") << "labels with a key are bound";
    EXPECT_EQ(TextAt("Menu/MenuRoot/MainMenu/Content/BtnFacebook/Text"), "Facebook");
    hub->SetMainMenuButton(ButtonID::Minigame, [&] { ++minigames; }, true);
    ui.Frame();
    EXPECT_TRUE(Shown("Menu/MenuRoot/MainMenu/Content/BtnMinigame/Badge"));
    Tap("Menu/MenuRoot/MainMenu/Content/BtnMinigame");
    EXPECT_EQ(minigames, 1);
    // Adding 10 instead of 1 tells the listeners apart: 11 means only the new one ran, 12 would
    // mean both did.
    hub->SetMainMenuButton(ButtonID::Minigame, [&] { minigames += 10; }, false);
    EXPECT_FALSE(Shown("Menu/MenuRoot/MainMenu/Content/BtnMinigame/Badge"));
    Tap("Menu/MenuRoot/MainMenu/Content/BtnMinigame");
    EXPECT_EQ(minigames, 11) << "the earlier listener was removed";
    hub->SetMainMenuButton(ButtonID::Minigame, nullptr);
    EXPECT_FALSE(Shown("Menu/MenuRoot/MainMenu/Content/BtnMinigame"));

    // Detaching the object makes the hub's search for the button fail. That has to cost one
    // warning and nothing more, so a layout lacking a button still works.
    At("Menu/MenuRoot/MainMenu/Content/BtnTwitter")->SetParent(nullptr);
    hub->SetMainMenuButton(ButtonID::Twitter, [] {});
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Button BtnTwitter not found"), 1u);
}

}  // namespace
}  // namespace plotwave::ui
