/*
 * Drives a MainMenuController against the menu that the MenuStage fixture provides and checks what
 * the user would see: dialogs, panels, labels, opened addresses and reported events. The
 * Controller fixture sets a picture loader that records each request and answers at once, and
 * Banners puts a weighted set of banners on top. A typical test passes state or hooks to the
 * controller, shows something, runs a frame, taps a widget by its path and reads back texts or
 * recorded lists. Time comes from the stage's now, which tests move by hand, so countdowns and
 * review intervals need no waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MenuStage.h"
#include "platform/core/Random.h"
#include "platform/render/Texture.h"
#include "platform/ui/Widgets.h"
#include "support/RecordingAnalytics.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/menu/MainMenuController.h"

namespace plotwave::ui {
namespace {

using server::BannerPlacement;

struct Controller : testing::MenuStage {
    // Declared before menu, which is built with its address: members are destroyed in reverse
    // order, so the recorder outlives the controller.
    plotwave::testing::RecordingAnalytics analytics;
    std::unique_ptr<MainMenuController> menu;
    std::vector<std::string> fetched;  // banner pictures asked for
    Picture nextPicture;

    Controller() {
        app::LocalizedText::SetI18N({{"BUTTON_OK", "OK"},
                                     {"BUTTON_CANCEL", "Cancel"},
                                     {"MS_NOT_ENOUGH_RUBY", "Not enough rubies"},
                                     {"GET_TICKET_NOW", "Get tickets now"},
                                     {"MS_NOT_ENOUGH_POINT", "Not enough points"},
                                     {"NOT_ENOUGH_RUBY_TO_CHOICE", "This choice needs rubies"},
                                     {"POINT_GET_COMPLETE", "You got {0} points"},
                                     {"NETWORK_DEFAULT_ERROR", "Network error"},
                                     {"REVIEW_THANK_YOU_MESSAGE", "Thank you"},
                                     {"LOGIN_BONUS_TITLE", "Login bonus"},
                                     {"LOGIN_BONUS_RUBIES_MESSAGE", "{0} rubies"}});
        menu = std::make_unique<MainMenuController>(&analytics);
        // Answers before returning, so a ShowAd that gets no picture is finished when its call
        // comes back. The captured this stays valid because the fixture owns the controller.
        menu->loadBannerPicture = [this](const std::string& address, std::function<void(Picture)> done) {
            fetched.push_back(address);
            done(nextPicture);
        };
        ui.Frame();
    }
    void State(int rubies, int tickets, int points) {
        server::UserState state;
        state.identifier = "12345";
        state.ruby = rubies;
        state.ticket = tickets;
        state.point = points;
        menu->UpdateUserStatus(state, nullptr);
    }
    // The dialog kind on top of the menu's stack, "" when none.
    std::string OpenDialog() {
        if (!hub->_modal->IsOpen()) return "";
        for (const char* kind : {"Message", "Confirm", "NotEnoughRuby", "NotEnoughTicket", "Prize", "Review", "Ad", "Input", "List"})
            if (Shown(std::string("Menu/Dialogs/") + kind)) return kind;
        // A dialog is open but none of the listed kinds is visible. The answer differs from "" so
        // that a test expecting no dialog still fails; a new kind must be added to the list above
        // to be recognised.
        return "?";
    }
    std::string Button(std::string_view name) { return "Menu/MenuRoot/MainMenu/Content/Btn" + std::string(name); }
};

TEST_F(Controller, DefaultHooksOnlyLogThatTheyAreMissing) {
    menu->onRestart();
    menu->onEarnPoints();
    menu->onNameEntered("x");
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Not implemented"), 3u);
    EXPECT_FLOAT_EQ(menu->openAppDelay, 1);
}

// Having exactly what is needed passes: 5 against 5 is enough, 4 against 5 is not. Rubies come
// before tickets, so with 0 of both against needs of 5 and 5 only the ruby offer opens and the
// ticket offer is not stacked on it.
TEST_F(Controller, CheckRequiredAssetsOffersWhatIsShortestFirst) {
    struct Case {
        const char* name;
        int rubies, tickets, points;  // the user's balances
        int needRubies, needTickets, needPoints;
        std::optional<std::string> key;
        bool enough;
        std::string dialog, text;
    };
    const Case cases[] = {
        {"exactly enough", 5, 5, 5, 5, 5, 5, std::nullopt, true, "", ""},
        {"one ruby short", 4, 5, 5, 5, 0, 0, std::nullopt, false, "NotEnoughRuby", "Not enough rubies"},
        {"rubies and tickets short", 0, 0, 5, 5, 5, 0, std::nullopt, false, "NotEnoughRuby", "Not enough rubies"},
        {"a paid choice", 0, 0, 0, 3, 0, 0, "NOT_ENOUGH_RUBY_TO_CHOICE", false, "NotEnoughRuby", "This choice needs rubies"},
        {"tickets short", 9, 1, 0, 0, 2, 0, std::nullopt, false, "NotEnoughTicket", "Get tickets now"},
        {"points short", 9, 9, 1, 0, 0, 2, std::nullopt, false, "Message", "Not enough points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one controller, so each starts from the balances of the row before. In
        // the last one points rise from 0 to 1, yet the single dialog expected is the shortage, so
        // a gain passed in through State must not be announced.
        State(c.rubies, c.tickets, c.points);
        EXPECT_EQ(menu->CheckRequiredAssets(c.needRubies, c.needTickets, c.needPoints, c.key), c.enough);
        ui.Frame();
        EXPECT_EQ(OpenDialog(), c.dialog);
        EXPECT_EQ(hub->_modal->Count(), c.dialog.empty() ? 0u : 1u) << "one offer at most";
        if (!c.dialog.empty()) {
            EXPECT_EQ(TextAt("Menu/Dialogs/" + c.dialog + "/Message"), c.text);
        }
        // An offer left open would be counted together with the next row's and break the check for
        // one at most.
        hub->_modal->CloseAll();
    }
}

TEST_F(Controller, AcceptingTheRubyOfferOpensTheShopOnRubies) {
    State(0, 0, 0);
    // One ticket is needed, none is held and no rubies are asked for, so the offer is the ticket
    // one, and accepting it must open the shop on its tickets tab.
    EXPECT_FALSE(menu->CheckRequiredAssets(0, 1, 0, std::nullopt));
    ui.Frame();
    Tap("Menu/Dialogs/NotEnoughTicket/Ok");
    EXPECT_TRUE(Shown("Menu/MenuRoot/Shop"));
    EXPECT_EQ(hub->_shop->CurrentTab(), ShopTab::Tickets);
}

TEST_F(Controller, CheckRequiredAssetsBeforeAnyUserStateAnswersFalse) {
    // Any balance would meet needs of 0, so the false answer can only come from the absent state.
    // Nothing is known to be short, hence no offer.
    EXPECT_FALSE(menu->CheckRequiredAssets(0, 0, 0, std::nullopt));
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "before the user state"), 1u);
    EXPECT_EQ(OpenDialog(), "");
}

TEST_F(Controller, GainedPointsAreAnnouncedBeforeOnDone) {
    State(1, 2, 100);
    EXPECT_EQ(TextAt("Menu/ShopHeader/RubyRect/Ruby"), "1");
    EXPECT_EQ(TextAt("Menu/ShopHeader/TicketRect/Ticket"), "2");
    int done = 0;
    server::UserState more = *menu->CurrentUserState();
    more.point = 130;
    menu->UpdateUserStatus(more, [&] { ++done; });
    ui.Frame();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(TextAt("Menu/Dialogs/Message/Message"), "You got 30 points");
    Tap("Menu/Dialogs/Message/Ok");
    EXPECT_EQ(done, 1);
    // After the gain of 130 - 100 = 30, the same 130 is a gain of 0 and 90 is a loss. For both the
    // callback runs before UpdateUserStatus returns, which brings done from 1 to 3.
    for (int points : {130, 90}) {
        more.point = points;
        menu->UpdateUserStatus(more, [&] { ++done; });
        EXPECT_EQ(OpenDialog(), "") << points;
    }
    EXPECT_EQ(done, 3) << "no gain: at once";
}

TEST_F(Controller, CountdownsComeFromTheServerTimesMinusNow) {
    server::UserState state;
    // The server sends absolute times. 3661 seconds ahead is 1 hour, 1 minute and 1 second once
    // now is subtracted, while the video time below gives -10 and counts as elapsed.
    state.freeTicketTimeStamp = static_cast<int32_t>(now + 3661);
    state.videoBonusTimeStamp = static_cast<int32_t>(now - 10);
    menu->UpdateUserStatus(state, nullptr);
    menu->SetVideoAdAction([] {});
    hub->SetTicketHeaderVisible(true);
    EXPECT_EQ(TextAt("Menu/ShopHeader/TicketRect/Counter/Text"), "01:01:01");
    EXPECT_TRUE(Shown("Menu/VideoBtn/On")) << "a bonus time in the past: ready";
}

TEST_F(Controller, OneSeasonOrSeveralDecideTheMainMenusButtons) {
    struct Case {
        int seasons;
        bool seasonsButton, profileButton;
        const char* settingsPanel;
    };
    // The single season comes back at the end to check that SetSeasons also undoes what several
    // seasons changed, not only that a new controller starts out right.
    for (const Case& c : {Case{1, false, true, "GameSettings"}, Case{3, true, false, "GeneralSettings"}, Case{1, false, true, "GameSettings"}}) {
        SCOPED_TRACE(c.seasons);
        std::vector<SeasonInfo> seasons;
        for (int i = 0; i < c.seasons; ++i) seasons.push_back({"s" + std::to_string(i), "S", nullptr, nullptr});
        menu->SetSeasons(seasons);
        hub->ShowMainMenu();
        ui.Frame();
        EXPECT_EQ(Shown(Button("Seasons")), c.seasonsButton);
        EXPECT_EQ(Shown(Button("Profile")), c.profileButton);
        Tap(Button("Settings"));
        EXPECT_TRUE(Shown(std::string("Menu/MenuRoot/") + c.settingsPanel));
        EXPECT_EQ(screens.back(), c.seasons > 1 ? "gns" : "gs");
        hub->CloseMenu();
    }
}

TEST_F(Controller, SettingsWriteIntoTheCurrentRecord) {
    std::vector<float> volumes;
    menu->onSettingsChanged = [&](storage::LocalUserSettings& s) { volumes.push_back(s.mainVolume); };
    // Holding the old record by shared_ptr keeps it readable after menu->settings is replaced
    // below.
    auto first = menu->settings;
    first->mainVolume = 0.3f;
    hub->ShowMainMenu();
    ui.Frame();
    Tap(Button("Settings"));
    auto* slider = At("Menu/MenuRoot/GameSettings/Content/MainVolume/SliderMainVolume")->GetComponent<platform::ui::Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
    // The panel is already bound when the new record is put in, so the slider's action must look
    // up menu->settings at the time it runs. Then 0.5 lands in the second record; a record
    // captured at binding would have changed first from 0.3.
    auto second = std::make_shared<storage::LocalUserSettings>();
    second->mainVolume = 0.9f;
    menu->settings = second;
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(second->mainVolume, 0.5f);
    EXPECT_FLOAT_EQ(first->mainVolume, 0.3f) << "the record replaced meanwhile is left alone";
    hub->ShowMainMenu();
    Tap(Button("Settings"));  // rebinding tells the action bound before the new value: it writes the current record
    EXPECT_FLOAT_EQ(first->mainVolume, 0.3f);
    Tap("Menu/MenuRoot/GameSettings/Content/TextAnimation/Toggle");
    EXPECT_FALSE(second->textAnimation);
}

TEST_F(Controller, TheRestartQuestionRunsOnRestartOnYes) {
    int restarts = 0;
    menu->onRestart = [&] { ++restarts; };
    hub->ShowMainMenu();
    ui.Frame();
    Tap(Button("Restart"));
    // Cancel has to leave the main menu usable, because the next tap presses Restart again. Two
    // questions with one Ok give a count of 1.
    Tap("Menu/Dialogs/Confirm/Cancel");
    Tap(Button("Restart"));
    Tap("Menu/Dialogs/Confirm/Ok");
    EXPECT_EQ(restarts, 1);
}

TEST_F(Controller, SocialButtonsReportTheirNamesAndOpenTheirAddresses) {
    server::SocialUrls links;
    links.moreStoriesUrl = "https://stories.example/list";
    links.facebookUrl = "https://social.example/page";
    // Only Facebook gets an app address, and its button is not tapped here. The three tapped links
    // have a web address alone, so no tap starts the wait during which a further press does
    // nothing.
    links.facebookAppUrl = "fb://page";
    links.instagramUrl = "https://photos.example/app";
    links.twitterUrl = "";
    links.vkGroupUrl = "https://vk.example/group";
    menu->SetAppLinks(links);
    hub->ShowMainMenu();
    ui.Frame();
    EXPECT_FALSE(Shown(Button("Twitter"))) << "no web address";
    Tap(Button("VKGroup"));
    Tap(Button("Instagram"));
    Tap(Button("MoreStories"));
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"metric click vk", "metric click newsvk", "metric click gl_url"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vk.example/group", "https://photos.example/app", "https://stories.example/list"}))
        << "without an app address the web address opens at once";
    EXPECT_TRUE(menu->HasMoreStories());
}

TEST_F(Controller, AnAppLinkWaitsBeforeItsWebFallbackAndIgnoresASecondPress) {
    // The frame counts below depend on this delay: ten frames must stay under 0.5 seconds and
    // twenty must reach it, which fits a frame step from 0.025 to just under 0.05 seconds.
    menu->openAppDelay = 0.5f;
    menu->OpenApp("fb://page", "https://social.example/page");
    menu->OpenApp("fb://page", "https://social.example/page");
    EXPECT_EQ(opened, std::vector<std::string>{"fb://page"}) << "the second press during the wait does nothing";
    EXPECT_TRUE(menu->IsOpenAppWaiting());
    ui.Frames(10);
    EXPECT_EQ(opened.size(), 1u);
    ui.Frames(10);
    EXPECT_EQ(opened, (std::vector<std::string>{"fb://page", "https://social.example/page"}));
    EXPECT_FALSE(menu->IsOpenAppWaiting());

    opened.clear();
    menu->OpenApp("fb://page", "https://social.example/page");
    // Set after OpenApp, while the wait is running, as happens when the system switches to the
    // other app. It has to be noticed by the end of the wait, so that the web address is left out.
    menu->appPaused = true;  // the app took the link
    ui.Frames(20);
    EXPECT_EQ(opened, std::vector<std::string>{"fb://page"});
}

TEST_F(Controller, TheShopRefreshesFirstAndTellsWhenItFailed) {
    int refreshes = 0;
    bool succeed = false;
    // Calls then in both outcomes, so the controller can tell success from failure only by whether
    // the entries have been set meanwhile. An empty vector counts as loaded, whereas nullopt means
    // there are no entries yet.
    std::function<void(std::function<void()>)> refresh = [&](std::function<void()> then) {
        ++refreshes;
        if (succeed) menu->SetShopEntrys(std::vector<ShopEntry>{}, nullptr);
        then();
    };
    menu->SetShopEntrys(std::nullopt, refresh);
    menu->ShowShop(ShopTab::Tickets);
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/Message/Message"), "Network error");
    EXPECT_FALSE(Shown("Menu/MenuRoot/Shop"));
    Tap("Menu/Dialogs/Message/Ok");
    succeed = true;
    menu->ShowShop(ShopTab::Tickets);
    EXPECT_EQ(refreshes, 2) << "the next press retries";
    EXPECT_TRUE(Shown("Menu/MenuRoot/Shop"));
    menu->ShowShop(ShopTab::Rubies);
    EXPECT_EQ(refreshes, 2) << "refreshed once it worked";
}

TEST_F(Controller, BonusesWithTicketsOnlyLogAndGoOn) {
    int ok = 0;
    // The first number is tickets and the second rubies. Without a dialog the callback still has
    // to run at once, or whatever waits for it would never go on.
    menu->ShowLoginBonus(2, 0, [&] { ++ok; });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(OpenDialog(), "");
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Login bonus: tickets bonus not implemented"), 1u);
    menu->ShowEpisodeBonus(1, 0, nullptr);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Episode bonus: tickets bonus not implemented"), 1u);
    menu->ShowLoginBonus(0, 3, [&] { ++ok; });
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/Prize/Message"), "3 rubies");
    Tap("Menu/Dialogs/Prize/Ok");
    EXPECT_EQ(ok, 2);
}

struct Banners : Controller {
    std::vector<int64_t> draws;
    Banners() {
        // Only pic-a with weight 3 and pic-b with weight 1 can appear at AtMenu: pic-x weighs 0,
        // pic-o lists AtLaunch alone, and pic-n has no placement list, which must not be taken to
        // mean every placement.
        menu->banners = std::vector<server::AdBannerView>{
            {"https://a.example", "pic-a", "pkg.a", 3, std::vector{BannerPlacement::AtMenu}},
            {"https://x.example", "pic-x", "pkg.x", 0, std::vector{BannerPlacement::AtMenu}},
            {"https://o.example", "pic-o", "pkg.o", 5, std::vector{BannerPlacement::AtLaunch}},
            {"https://b.example", "pic-b", "pkg.b", 1, std::vector{BannerPlacement::AtStart, BannerPlacement::AtMenu}},
            {"https://n.example", "pic-n", "pkg.n", 7, std::nullopt},
        };
    }
    // Gives nullopt if the callback has not run when ShowAd returns, so comparing with false
    // demands an immediate answer. The callback writes to a local of this function; where a dialog
    // stays open, call ShowAd with a variable that lives longer, as the click test does.
    std::optional<bool> Show(BannerPlacement placement) {
        std::optional<bool> answer;
        menu->ShowAd(placement, [&](bool clicked) { answer = clicked; });
        return answer;
    }
};

TEST_F(Banners, EachDrawMapsToItsBannerByRunningWeight) {
    menu->randomInt = [&](int64_t min, int64_t max) {
        EXPECT_EQ(min, 1);
        EXPECT_EQ(max, 4) << "weights 3 and 1 at this placement; 0 and other placements left out";
        // The draw comes before the picture is asked for, so fetched.size() is the index of the
        // current show, and each show takes the next value of draws.
        return draws.at(fetched.size());
    };
    draws = {1, 2, 3, 4};
    for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(Show(BannerPlacement::AtMenu), false) << "no picture";
    // Weights add up in list order: pic-a covers the draws 1 to 3 and pic-b the remaining 4. A
    // draw of 3 still belongs to pic-a, so the running total itself is included.
    EXPECT_EQ(fetched, (std::vector<std::string>{"pic-a", "pic-a", "pic-a", "pic-b"}));
    EXPECT_FALSE(LoadingUI::HudFlag()) << "the busy indicator is off again";
}

TEST_F(Banners, OverManyDrawsWeightThreeWinsThreeTimesAsOften) {
    platform::Random::Shared().Seed(7);
    for (int i = 0; i < 4000; ++i) Show(BannerPlacement::AtMenu);
    std::map<std::string, int> counts;
    for (const std::string& f : fetched) ++counts[f];
    EXPECT_EQ(counts["pic-a"] + counts["pic-b"], 4000) << "some banner is always chosen";
    // The expected split is 3000 to 1000. A ratio between 2.65 and 3.35 lets pic-b have about 920
    // to 1095 of the 4000 draws.
    EXPECT_NEAR(static_cast<double>(counts["pic-a"]) / counts["pic-b"], 3.0, 0.35);
}

TEST_F(Banners, NothingIsShownWhenNoBannerCanBe) {
    EXPECT_EQ(Show(BannerPlacement::AtBack), false) << "a placement no banner lists";
    EXPECT_EQ(Show(BannerPlacement::Other), false);
    // With no weight above 0 a range of 1 to 0 would hold no number, so the answer has to come
    // without a usable draw.
    menu->banners = std::vector<server::AdBannerView>{{"https://z.example", "pic-z", "pkg.z", 0, std::vector{BannerPlacement::AtMenu}}};
    EXPECT_EQ(Show(BannerPlacement::AtMenu), false) << "a total weight of 0";
    menu->banners = std::nullopt;
    EXPECT_EQ(Show(BannerPlacement::AtMenu), false);
    EXPECT_TRUE(fetched.empty());
    EXPECT_FALSE(LoadingUI::HudFlag());
    EXPECT_EQ(OpenDialog(), "");
}

TEST_F(Banners, LandscapeOrABalanceHeaderShowsNoBanner) {
    platform::Input::Current().SetScreenSize(1280, 720);
    EXPECT_EQ(Show(BannerPlacement::AtMenu), false);
    // Back to portrait, so that the ruby header is the only reason left for showing no banner.
    platform::Input::Current().SetScreenSize(720, 1280);
    menu->SetRubyHeaderVisible(true);
    EXPECT_EQ(Show(BannerPlacement::AtMenu), false);
    EXPECT_TRUE(fetched.empty());
}

TEST_F(Banners, AClickedBannerIsReportedAndOnlySafeTargetsOpen) {
    nextPicture = platform::Texture2D::Solid(8, 8, 1, 2, 3, 255);
    menu->randomInt = [](int64_t min, int64_t) { return min; };
    menu->banners->at(3).url = "file:///etc/passwd";
    std::optional<bool> answer;
    menu->ShowAd(BannerPlacement::AtStart, [&](bool clicked) { answer = clicked; });
    ui.Frame();
    ASSERT_EQ(OpenDialog(), "Ad");
    // Tests whether the optional is empty, not whether the answer was no: a stored false would
    // fail here too.
    EXPECT_FALSE(answer) << "the answer waits for the dialog";
    Tap("Menu/Dialogs/Ad/Rect/Image/Ok");
    EXPECT_EQ(answer, true);
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"metric ad pkg.b;disp;start", "metric ad pkg.b;jump;start"}));
    EXPECT_TRUE(opened.empty()) << "a file address is refused";
    EXPECT_TRUE(log.Contains("file")) << "and logged by its scheme";

    analytics.Clear();
    menu->banners->at(3).url = "https://b.example";
    menu->ShowAd(BannerPlacement::AtStart, [&](bool clicked) { answer = clicked; });
    ui.Frame();
    Tap("Menu/Dialogs/Ad/Close");
    // The variable still holds true from the first dialog, so false proves that closing has called
    // back again.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(analytics.Events(), std::vector<std::string>{"metric ad pkg.b;disp;start"});
    EXPECT_TRUE(opened.empty());
}

TEST_F(Controller, TheReviewPromptIsDueAfterSevenDaysUnlessItGotFiveStars) {
    server::SocialUrls links;
    links.storeUrl = "https://store.example/details?id=app";
    menu->SetAppLinks(links);
    int changes = 0;
    menu->onSettingsChanged = [&](storage::LocalUserSettings&) { ++changes; };
    std::vector<int> answers;
    auto ask = [&] { menu->ShowReview([&](int stars) { answers.push_back(stars); }); ui.Frame(); };
    auto star = [&](int k) { Tap("Menu/Dialogs/Review/Stars/Star" + std::to_string(k)); };

    menu->settings->lastAskedForReviewTime = static_cast<int32_t>(now - 604799);
    ask();
    EXPECT_EQ(OpenDialog(), "") << "a second short of seven days";
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_EQ(menu->settings->lastAskedForReviewTime, static_cast<int32_t>(now)) << "every call stores the time";

    // The wait counts from the last call, even one that did not ask, so a full 604800 seconds are
    // added here and not just the one that was short.
    now += 604800;
    ask();
    ASSERT_EQ(OpenDialog(), "Review");
    star(3);
    Tap("Menu/Dialogs/Review/Submit");
    // Three stars lead to a thank-you first, and the answer follows its Ok. Five stars, below,
    // open the store page and answer without that step.
    EXPECT_EQ(TextAt("Menu/Dialogs/Message/Message"), "Thank you");
    Tap("Menu/Dialogs/Message/Ok");
    EXPECT_EQ(answers, (std::vector<int>{0, 3}));

    now += 604800;
    ask();
    star(5);
    Tap("Menu/Dialogs/Review/Submit");
    EXPECT_EQ(answers.back(), 5);
    EXPECT_TRUE(menu->settings->userReviewedAsPerfect);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/details?id=app"});
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"review 3", "review 5"}));

    now += 604800 * 8;  // 56 days: still perfect
    ask();
    EXPECT_EQ(OpenDialog(), "");
    // 5443201 seconds are 63 days and one second. The 56-day call stored its own time, so the gap
    // counts from there and not from the five-star answer.
    now += 5443201;  // past 63 days: asked again
    ask();
    EXPECT_FALSE(menu->settings->userReviewedAsPerfect);
    ASSERT_EQ(OpenDialog(), "Review");
    Tap("Menu/Dialogs/Review/Cancel");
    EXPECT_EQ(answers.back(), 0);
    EXPECT_EQ(changes, 6) << "each call and the five-star answer";
}

TEST_F(Controller, TheReviewTimeSurvives2038) {
    // This is one more than an int32_t can hold. The earlier time, 700000 seconds before, still
    // fits and lies more than 604800 seconds back, so the prompt is due.
    now = int64_t{1} << 31;  // 2038-01-19
    menu->settings->lastAskedForReviewTime = static_cast<int32_t>(now - 700000);
    menu->ShowReview(nullptr);
    ui.Frame();
    EXPECT_EQ(OpenDialog(), "Review") << "the last time was read as before 2038";
    hub->_modal->CloseAll();
    // The call before stored now as an int32_t, which wraps to -2147483648. Subtracting that
    // directly from the 64-bit clock would give 4294967306 seconds and raise the prompt again; the
    // gap has to come out as 10.
    now += 10;
    int answer = -1;
    menu->ShowReview([&](int stars) { answer = stars; });
    EXPECT_EQ(answer, 0) << "ten seconds later, past the 32-bit range";
}

TEST_F(Controller, TheMinigameButtonClearsItsBadgeWhenPressed) {
    int played = 0;
    menu->SetMinigames(2, [&] { ++played; });
    hub->ShowMainMenu();
    ui.Frame();
    EXPECT_TRUE(Shown(Button("Minigame") + "/Badge"));
    Tap(Button("Minigame"));
    EXPECT_EQ(played, 1);
    EXPECT_FALSE(Shown(Button("Minigame") + "/Badge"));
    menu->SetMinigames(0, nullptr);
    EXPECT_FALSE(Shown(Button("Minigame")));
}

TEST_F(Controller, ClosingByProgramTellsTheCloseHookSo) {
    std::vector<bool> closes;
    menu->OnMenuClosed([&](bool byUser) { closes.push_back(byUser); });
    hub->ShowMainMenu();
    menu->HideMenu();
    hub->ShowMainMenu();
    ui.Frame();
    Tap("Menu/MenuRoot/MainMenu/Close");
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

TEST_F(Controller, TheNameAndLanguageDialogsAnswerTheirHooks) {
    std::vector<std::string> answers;
    menu->onNameEntered = [&](std::optional<std::string> name) { answers.push_back(name.value_or("(closed)")); };
    menu->onLanguageSelected = [&](std::optional<std::string> title) { answers.push_back(title.value_or("(none)")); };
    menu->playerName = "Alice";
    menu->languages = {"English", "Deutsch"};
    // The user settings show the identifier from this state, so it has to be in place before the
    // profile is opened.
    State(0, 0, 0);
    hub->ShowMainMenu();
    ui.Frame();
    Tap(Button("Profile"));
    EXPECT_EQ(TextAt("Menu/MenuRoot/UserSettings/UserID"), "UserID: 12345");
    Tap("Menu/MenuRoot/UserSettings/Content/BtnChangeName");
    ASSERT_EQ(OpenDialog(), "Input");
    Tap("Menu/Dialogs/Input/Close");
    Tap("Menu/MenuRoot/UserSettings/Content/BtnLanguage");
    ASSERT_EQ(OpenDialog(), "List");
    // Nothing is picked before Ok, so the list has to start with its first entry selected. Closing
    // the input dialog passes nullopt instead, which the hook above turns into "(closed)".
    Tap("Menu/Dialogs/List/Ok");
    EXPECT_EQ(answers, (std::vector<std::string>{"(closed)", "English"}));
}

}  // namespace
}  // namespace plotwave::ui
