// The app controller's menu and story wiring, shop, pause handling, save upload, refill timers and notifications,
// over the start sequence's stand-ins, the simulated store, a recording minigame and one virtual clock: the world's
// frame time drives both the routines and the controller's wall clock (plus a jump for long absences).

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/AppControllerFakes.h"
#include "app/core/LocalNotifications.h"
#include "app/core/MinigameRegistry.h"
#include "platform/services/CrashReporter.h"
#include "story/Engine.h"
#include "ui/menu/MenuClock.h"

namespace plotwave::app::testing {
namespace {

using platform::SimStore;
using platform::SimStorePolicy;
using platform::StoreOrder;

// Starts a real controller over recording fakes, plays the part of player, store or server through
// the hooks it installed, and checks what the fakes wrote down. A reply can be held back or made
// to fail, so a test can stop inside a flow and look at the state between two steps. Time passes
// through frames and through the fixture's jump, which keeps timers repeatable. The menu, loading
// screen and minigame can outlive a controller, so table tests renew or clear them between cases,
// and counters are compared with a value taken after the start.
constexpr std::int64_t kStartTime = 1'800'000'000;

// Has no behaviour of its own: it logs what the controller tells it and keeps the callbacks it was
// started with. A test plays a turn by calling Spin, then onFinished, then onExit, and can check
// the state after each of them.
class RecordingMinigame final : public IMinigame {
public:
    std::vector<bool> available;
    std::vector<int> points;
    // Empty until StartGame has run, and calling an empty std::function throws. The menu's
    // minigamePlay therefore has to come before Spin, onFinished or onExit.
    MinigameRequestResult requestResult;
    std::function<void()> onFinished, onExit;
    std::vector<std::pair<int, std::string>> results;

    std::string Name() const override { return "slot"; }
    void StartGame(MinigameRequestResult request, std::function<void()> finished, std::function<void()> exit) override {
        requestResult = std::move(request);
        onFinished = std::move(finished);
        onExit = std::move(exit);
    }
    void Exit() override {}
    void SetAvailable(bool value) override { available.push_back(value); }
    void SetPoints(int value) override { points.push_back(value); }
    // The player takes a turn: the result request, answered into `results`.
    void Spin() {
        // The answer may come later or not at all. A failed request leaves `results` empty, which
        // is how a test tells "no result" from a result of 0 points.
        requestResult([this](int won, std::string icon) { results.emplace_back(won, std::move(icon)); });
    }
    // The latest value counts: {false, true} reads as available. A game that was told nothing
    // counts as unavailable, so the "no time" case holds whether the controller said false or said
    // nothing.
    bool Available() const { return !available.empty() && available.back(); }
};

// A story module that keeps the last settings the engine handed on.
class SettingsProbe final : public story::IEngineModule, public story::ISettingsListener {
public:
    // One entry for each call, so the size tells how often the engine passed settings on and the
    // last entry tells what it has now.
    std::vector<float> volumes;
    void SetEnabled(bool) override {}
    void Preload(const story::CommandList&, resources::IResourceRequests&) override {}
    bool Apply(story::Timeline&, const std::shared_ptr<story::Command>&, resources::IResourceSource&) override {
        return false;
    }
    void Restore(story::Timeline&, const story::CommandList&, resources::IResourceSource&) override {}
    void UpdateModule(story::Timeline&, float) override {}
    void ApplySettings(const storage::PlaybackSettings& settings) override { volumes.push_back(settings.mainVolume); }
};

// Adds to the base fixture a registered minigame, a clock the test can push forward, a log of
// suspend markers and the helpers that stock a shop. It also puts back the process-wide state that
// the flows touch, so tests do not depend on their order.
class WiringTest : public Fixture {
public:
    // The body runs after the members are built, so `game` exists when it is registered. The
    // registry, notifications and crash reporter belong to the process and may hold values from an
    // earlier test.
    WiringTest() {
        MinigameRegistry::ResetForTests();
        MinigameRegistry::Register(game);
        LocalNotifications::ResetForTests();
        platform::CrashReporter::Process().Clear();
        // Logs each value the "suspend" key takes, in order. Reading the key afterwards would show
        // the last value alone and miss the markers that were overwritten on the way.
        platform::CrashReporter::Process().SetObserver([this](std::string_view key, std::string_view value) {
            if (key == "suspend") suspend.emplace_back(value);
        });
    }
    ~WiringTest() override {
        // The observer captures this fixture while the reporter lives on, so it is removed before
        // the members go. Removing it ahead of Clear also keeps the clearing out of the log.
        platform::CrashReporter::Process().SetObserver(nullptr);
        platform::CrashReporter::Process().Clear();
        MinigameRegistry::ResetForTests();
    }

    // Frames of `dt` until `seconds` of frame time (and so of the wall clock) have passed.
    static void Advance(double seconds, double dt = 0.1) {
        // The small slack absorbs rounding: ten additions of 0.1 give slightly less than 1.0, and
        // without it Advance(1.0) would run an eleventh frame. If `dt` does not divide `seconds`,
        // the last frame overshoots. `dt` must be positive or the loop does not end.
        for (double done = 0; done < seconds - 1e-9; done += dt) platform::World::Current().Loop().Step(dt);
    }
    // Whole seconds of the same clock the controller reads, jumps included, so due times built
    // from it agree with the controller's.
    std::int64_t Now() const { return ui::MenuClock::Current().Now(); }

    // Texts of the server with the keys the flows format.
    static void AddTexts(FakeGameService& fake) {
        // The flows replace {0} with an amount, so 15 gives "Watch for 15 points?". Keys not
        // listed here appear in dialogs as the key itself, which is why tests expect texts such as
        // "NO_AD_ERROR".
        fake.texts["GET_ADBONUS_POINT"] = "Watch for {0} points?";
        fake.texts["GET_ADBONUS_MULTIPLE_POINT"] = "Watch for x{0}?";
        fake.texts["TICKET_REFILL_TITLE"] = "A ticket is ready";
        fake.texts["TICKET_REFILL_MESSAGE"] = "Tickets";
        fake.texts["REMIND_USER_IN_A_WEEK_TITLE"] = "Your story waits";
        fake.texts["REMIND_USER_IN_A_WEEK"] = "Plotwave";
    }

    void UseCatalogue() {
        SimStorePolicy policy;
        // "retired" is in the catalogue with its last flag false. A server product of that id
        // finds a store entry and is still left out of the shop, unlike an id with no row here.
        policy.catalogue = {{"gems_10", "¥120", 120, "JPY", "10 gems", true},
                            {"tickets_5", "¥240", 240, "JPY", "5 tickets", true},
                            {"retired", "¥99", 99, "JPY", "old pack", false}};
        SimStore::Replace(std::make_shared<SimStore>(std::move(policy)));
    }
    static server::ShopProductView Product(std::string id, server::CurrencyKind currency, int amount, int bonus,
                                           bool featured = false) {
        server::ShopProductView product;
        // Amount and bonus stay separate here; the shop entry shows their sum, so 10 with a bonus
        // of 2 is listed as 12.
        product.storeProductId = std::move(id);
        product.currency = currency;
        product.amount = amount;
        product.bonus = bonus;
        product.featured = featured;
        return product;
    }
    static server::ExchangeOfferView Offer(std::string id, server::CurrencyKind currency, int amount,
                                           server::CurrencyKind paidIn, int price) {
        server::ExchangeOfferView offer;
        // The player receives `amount` of `currency` and pays `price` in `paidIn`: ("ex1", Ruby,
        // 3, Point, 100) is three rubies for 100 points.
        offer.id = std::move(id);
        offer.currency = currency;
        offer.amount = amount;
        offer.exchangeCurrency = paidIn;
        offer.exchangeAmount = price;
        return offer;
    }
    // A shop of one buyable product and one exchange paid in points.
    std::unique_ptr<AppController> StartWithShop(std::function<void(FakeGameService&)> more = nullptr) {
        // The store is replaced before the controller starts, because the start sequence already
        // loads the shop from it.
        UseCatalogue();
        return Start([more](FakeGameService& fake) {
            fake.products = std::vector<server::ShopProductView>{Product("gems_10", server::CurrencyKind::Ruby, 10, 0)};
            fake.offers = std::vector<server::ExchangeOfferView>{
                Offer("ex1", server::CurrencyKind::Ticket, 1, server::CurrencyKind::Point, 100)};
            // A recognisable balance: when a test finds 99 rubies in the menu, the user state came
            // from the server's answer to the purchase.
            fake.answerUser.ruby = 99;
            // Runs last, so a test can override the products, offers and balance set above.
            if (more) more(fake);
        });
    }
    // The simulated store keeps unconfirmed orders on disk for the next run; a table's next case starts afresh.
    static void ForgetStoreOrders() {
        std::error_code error;
        // With the error_code overload a missing file or a failed removal does not throw, so this
        // also works before the first order was written.
        std::filesystem::remove(platform::Folders::Current().persistentData / SimStore::kOrdersFileName, error);
    }
    // Gives the first entry of the tab. The shop must have loaded, and the reference is good until
    // the menu gets a new shop. A missing entry throws, so the test fails here instead of buying
    // nothing.
    const ShopEntry& Entry(ShopTab tab) {
        for (const auto& entry : *menu->shop)
            if (entry.tab == tab) return entry;
        throw std::runtime_error("no shop entry of that tab");
    }

    // The engine as every flow must leave it.
    void ExpectStoryRestored(const std::string& flow) {
        // Enabled and paused are separate states: a running minigame disables the engine, while an
        // advert pauses one that is enabled. A flow that restores just one of them would leave the
        // story stuck.
        EXPECT_FALSE(loading->hud) << flow << ": the HUD stays";
        EXPECT_TRUE(story::Engine::Instance().Enabled()) << flow;
        EXPECT_FALSE(story::Engine::Instance().IsPaused()) << flow;
    }

    // This is the store's live object, not a copy: writing to it is how the tests move the story
    // on. Fetch it again after an upload, since the server's echo may have replaced it.
    std::shared_ptr<storage::SaveData> Save(const AppController& app) { return app.SaveStore()->GetSaveData(); }

    // Start time plus jump plus the world's elapsed time cut to whole seconds: a jump of 60 and
    // 2.5 s of frames read as kStartTime + 62. The tests' due times stay below the 32-bit limit,
    // so they can cast them to int32 for the server's fields.
    ui::MenuClock::Scoped clock_{std::make_shared<ui::MenuClock>(
        [this] { return kStartTime + jump + static_cast<std::int64_t>(platform::World::Current().GetTime().Elapsed()); })};
    std::int64_t jump = 0;  // seconds the device spent away from the frame loop
    // Shared by all controllers a test makes, so its logs carry over from one table case to the
    // next unless cleared.
    RecordingMinigame game;
    std::vector<std::string> suspend;
};

// ---- settings and language ---------------------------------------------------------------------------------------

TEST_F(WiringTest, FiveSettingsChangesWithinASecondWriteOnceOneSecondAfterTheLast) {
    auto app = Start();
    auto probe = std::make_shared<SettingsProbe>();
    // Registered after the start, so the list holds the five changes and nothing from the start
    // sequence.
    story::Engine::Instance().RegisterModule(probe);
    ASSERT_TRUE(menu->onSettingsChanged);
    auto& settings = *menu->settings;
    for (int i = 1; i <= 5; ++i) {
        // Volumes run from 0.1 to 0.5, all different from the 1.0 on disk, so an early write after
        // any change would show in the file.
        settings.mainVolume = 0.1f * static_cast<float>(i);
        menu->onSettingsChanged(settings);
        Advance(0.2);
        EXPECT_FLOAT_EQ(storage::LocalUserSettings::Read("cfg.dat")->mainVolume, 1.0f) << "written after change " << i;
    }
    ASSERT_EQ(probe->volumes.size(), 5u) << "the engine has every change at once";
    EXPECT_FLOAT_EQ(probe->volumes.back(), 0.5f);
    // Each change restarts the one-second wait. The loop ended 0.2 s after the fifth change; 0.7 s
    // more makes 0.9 s and nothing is written yet, and the next 0.2 s makes 1.1 s and the write is
    // done.
    Advance(0.7);
    EXPECT_FLOAT_EQ(storage::LocalUserSettings::Read("cfg.dat")->mainVolume, 1.0f) << "0.9 s after the last";
    EXPECT_TRUE(app->SettingsWritePending());
    Advance(0.2);
    EXPECT_FLOAT_EQ(storage::LocalUserSettings::Read("cfg.dat")->mainVolume, 0.5f);
    EXPECT_FALSE(app->SettingsWritePending());
}

TEST_F(WiringTest, TheSameLanguageDoesNothingAndAnotherRestartsTheSequenceWithIt) {
    // With two languages to choose from, the start waits for the player's answer, so the login is
    // counted after Answer and Pump.
    auto app = Start([](FakeGameService& fake) { fake.languages = {"English", "Deutsch"}; });
    loading->Answer(std::string("English"));
    Pump();
    ASSERT_EQ(service->Calls("Login"), 1);
    menu->onLanguageSelected(std::string("English"));
    // No choice counts like the current language: the menus stay open and no second login is sent.
    menu->onLanguageSelected(std::nullopt);
    EXPECT_EQ(menu->closeAlls, 0);
    EXPECT_EQ(service->Calls("Login"), 1);

    // The new run needs no Answer: the choice is already stored, so the question is not put again.
    menu->onLanguageSelected(std::string("Deutsch"));
    Pump();
    EXPECT_EQ(menu->closeAlls, 1);
    EXPECT_EQ(service->Calls("Login"), 2) << "the sequence ran again";
    EXPECT_EQ(service->languagesSet.back(), "Deutsch") << "read from cfg.dat by the new run";
    EXPECT_EQ(storage::LocalUserSettings::Read("cfg.dat")->language, "Deutsch");
    EXPECT_EQ(menusMade, 1) << "the menu controller is made once";
}

// ---- menu events, login values -----------------------------------------------------------------------------------

TEST_F(WiringTest, TheLoginsValuesReachTheMenuAndTheMenusEventsPauseAndResume) {
    auto app = Start([](FakeGameService& fake) {
        fake.login.bonusTicket = 2;
        fake.login.bonusRuby = 5;
        // A bonus of 0 means there is nothing to offer, so the menu gets no video action at all; a
        // test with 15 gets one.
        fake.login.deeplinkBonus = 0;
        fake.login.isPayingUser = true;
        fake.constants.appOpenTimeout = 2.5f;
        fake.links.storeUrl = "https://store.example.test/app";
        // A failed banner request must not stop the start. The menu's banners stay unset, which
        // differs from an empty list.
        fake.Fail("GetAdBanners");
    });
    EXPECT_EQ(menu->loginBonuses, (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_FLOAT_EQ(menu->openAppDelay, 2.5f);
    ASSERT_TRUE(menu->links);
    EXPECT_EQ(menu->links->storeUrl, "https://store.example.test/app");
    EXPECT_FALSE(menu->banners) << "a failed advert list leaves the menu without";
    EXPECT_TRUE(ads->paying);
    EXPECT_FALSE(menu->videoAdAction) << "no ad bonus points: no video-bonus action";

    auto& engine = story::Engine::Instance();
    menu->onMenuOpened();
    EXPECT_TRUE(engine.IsPaused());
    // The flag decides whether an advert comes before the story goes on. With false the engine
    // resumes at once and no placement is asked for.
    menu->onMenuClosed(false);
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_TRUE(menu->ads.empty());

    // The fake menu now keeps the advert's continuation in heldAd instead of running it, which
    // lets the test see the engine while the advert is up.
    menu->answerAds = false;
    menu->onMenuOpened();
    menu->onMenuClosed(true);
    EXPECT_EQ(menu->ads, std::vector<server::BannerPlacement>{server::BannerPlacement::AtMenu});
    EXPECT_TRUE(engine.IsPaused()) << "until the advert is done";
    menu->heldAd();
    EXPECT_FALSE(engine.IsPaused());
}

TEST_F(WiringTest, TheMenusExitRunsTheQuitWithThePauseHandling) {
    // Parts are built by hand here because the quit callback has to be replaced before the
    // controller takes them over.
    auto parts = Parts();
    int quits = 0;
    parts.quit = [&] { ++quits; };
    auto app = std::make_unique<AppController>(std::move(parts));
    Pump();
    menu->onExit();
    EXPECT_EQ(quits, 1);

    app->SaveStore()->RequestSave();
    // Without this check, the later "not pending" would also pass if no save had been requested.
    ASSERT_TRUE(app->SaveStore()->IsSavePending());
    // Emptied so that the markers compared below come from this Quit and not from the start or the
    // menu's exit.
    suspend.clear();
    app->Quit();
    EXPECT_FALSE(app->SaveStore()->IsSavePending()) << "the deferred save is written at once";
    // The first two markers of a pause and resume. No resume follows a quit, so "us" and the
    // closing empty value do not appear.
    EXPECT_EQ(suspend, (std::vector<std::string>{"ps", "pe"}));
    EXPECT_EQ(service->uploads.size(), 1u) << "the first pause after start uploads";
}

TEST_F(WiringTest, AQuitWaitsForTheUploadInFlight) {
    auto app = Start();
    // The fake now keeps the replies in heldUploads, so the request stays open after Quit has
    // returned. Quit does not block; the launcher has to look at UploadInFlight.
    service->holdUploads = true;
    app->Quit();
    ASSERT_EQ(service->heldUploads.size(), 1u);
    EXPECT_TRUE(app->UploadInFlight()) << "the launcher keeps the frame loop running";
    service->heldUploads[0]();
    EXPECT_FALSE(app->UploadInFlight());
}

TEST_F(WiringTest, AQuitUploadsThePositionReachedSinceARecentUpload) {
    auto app = Start();
    app->UploadSave(nullptr, false);  // a choice uploads at once
    ASSERT_EQ(service->uploads.size(), 1u);
    // Copied by value, because Save gives the live object and its command changes two lines
    // further on.
    const std::string chosen = *Save(*app)->commandId;
    // One minute is well inside the five minutes that hold back a pause's upload. A quit does not
    // apply that limit: a new position is sent whatever the age of the last upload, or it would be
    // lost.
    jump += 60;
    app->SaveStore()->SetCommandId("boat-3", true);  // the taps after it save deferred
    ASSERT_TRUE(app->SaveStore()->IsSavePending());
    app->Quit();
    EXPECT_FALSE(app->SaveStore()->IsSavePending()) << "the deferred save is written first";
    ASSERT_EQ(service->uploads.size(), 2u) << "the quit uploads although the last upload is a minute old";
    EXPECT_EQ(service->uploads[1]->commandId, "boat-3") << "not the position of the choice, '" << chosen << "'";

    app->Quit();
    EXPECT_EQ(service->uploads.size(), 2u) << "the same position is not sent again";
}

TEST_F(WiringTest, AQuitDoesNotSendAgainThePositionOfTheUploadInFlight) {
    auto app = Start();
    service->holdUploads = true;
    app->Quit();  // the first pause after start uploads
    EXPECT_EQ(service->uploads.size(), 1u) << "the request in flight carries the position";
    Save(*app)->commandId = "w2";
    // The first request is still open and carries the old position. The new one does not wait for
    // its reply, so two requests are in flight together.
    app->Quit();
    ASSERT_EQ(service->uploads.size(), 2u) << "one request for the new position";
    EXPECT_EQ(service->uploads[1]->commandId, "w2");
    // Both replies have to arrive before the flag is read; the count is read afresh on each pass.
    for (std::size_t i = 0; i < service->heldUploads.size(); ++i) service->heldUploads[i]();
    EXPECT_FALSE(app->UploadInFlight());
}

// ---- rewarded videos ---------------------------------------------------------------------------------------------

TEST_F(WiringTest, TheVideoBonusDoesNothingWhilePausedAndSaysWhenNoNetworkIsReady) {
    auto app = Start([](FakeGameService& fake) {
        AddTexts(fake);
        // A bonus above 0 is what gives the menu its video action.
        fake.login.deeplinkBonus = 15;
    });
    ASSERT_TRUE(menu->videoAdAction);
    auto& engine = story::Engine::Instance();
    // Stands for a story already held by another dialog or advert: the action must not put a
    // second question on top, so no dialog appears.
    engine.SetPaused(true);
    menu->videoAdAction();
    EXPECT_TRUE(menu->dialogs.empty());
    engine.SetPaused(false);
    menu->videoAdAction();
    // Without a ready network the player gets the error and the engine keeps running, since there
    // is no question to wait for.
    EXPECT_EQ(menu->DialogTexts(), std::vector<std::string>{"NO_AD_ERROR"});
    EXPECT_FALSE(engine.IsPaused());
    ads->ready = AdMediator::RewardedVideo;
    menu->videoAdAction();
    EXPECT_EQ(menu->dialogs.back().text, "Watch for 15 points?");
    // The pause begins with the question, not with the video, and it lasts until the flow ends.
    EXPECT_TRUE(engine.IsPaused());
}

// Every flow that shows the loading HUD, driven to each of its exits.
TEST_F(WiringTest, EveryHudFlowHidesTheHudAndRestoresTheEngineOnEachExit) {
    // One row is one way out of a flow. `script` changes the fakes after the start, so the login
    // is not affected, and null keeps the defaults. `drive` plays the player. The dialog lists
    // must match exactly, so an extra message fails a row as much as a missing one.
    struct Case {
        std::string name;
        std::function<void(FakeGameService&, FakeAds&, RecordingMainMenu&)> script;
        std::function<void(AppController&, RecordingMainMenu&, RecordingLoadingScreen&)> drive;
        std::vector<std::string> menuTexts;  // the menu's dialogs, in order
        std::vector<std::string> loadingTexts;
        int statusUpdates;  // user states applied after the start
    };
    // The action opens the question and AnswerLast(true) accepts it. Request, video and reward
    // then run through within these two calls, since the fakes answer at once.
    auto videoBonus = [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
        m.videoAdAction();
        m.AnswerLast(true);
    };
    const std::vector<Case> cases = {
        {"earn points cancelled", nullptr, [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) { m.onEarnPoints(); },
         {}, {}, 0},
        {"earn points closed", [](FakeGameService&, FakeAds& a, RecordingMainMenu&) { a.earnPointsShown = true; },
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) { m.onEarnPoints(); }, {}, {}, 1},
        {"earn points closed, status failed",
         [](FakeGameService& s, FakeAds& a, RecordingMainMenu&) {
             a.earnPointsShown = true;
             // The user state is asked for once the offers close. If that fails, the player sees
             // no error and no update, but the HUD still has to go.
             s.Fail("GetUserStatus");
         },
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) { m.onEarnPoints(); }, {}, {}, 0},
        {"video bonus declined", nullptr,
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             m.videoAdAction();
             m.AnswerLast(false);
         },
         {"Watch for 15 points?"}, {}, 0},
        {"video bonus rewarded", nullptr, videoBonus, {"Watch for 15 points?"}, {}, 1},
        {"video bonus request failed", [](FakeGameService& s, FakeAds&, RecordingMainMenu&) { s.Fail("RequestVideoBonus"); },
         videoBonus, {"Watch for 15 points?"}, {}, 0},
        {"video bonus skipped", [](FakeGameService&, FakeAds& a, RecordingMainMenu&) { a.watched = false; },
         [videoBonus](AppController& app, RecordingMainMenu& m, RecordingLoadingScreen& l) {
             // A skipped video reports its error on the loading screen, not in the menu, and the
             // story stays paused until that message is confirmed.
             videoBonus(app, m, l);
             EXPECT_TRUE(story::Engine::Instance().IsPaused()) << "until the error is confirmed";
             l.Confirm();
         },
         {"Watch for 15 points?"}, {"Something went wrong. Please try again later."}, 0},
        {"purchase done",
         nullptr,
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             for (auto& e : *m.shop)
                 if (e.tab == ShopTab::Rubies) e.action();
             // The simulated store answers in later frames, so the purchase needs a pump. The
             // exchange rows have none because the fake service replies at once.
             Pump();
         },
         {"PURCHASE_COMPLETE"}, {}, 1},
        {"purchase rejected by the server", [](FakeGameService& s, FakeAds&, RecordingMainMenu&) { s.Fail("RequestPurchase"); },
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             for (auto& e : *m.shop)
                 if (e.tab == ShopTab::Rubies) e.action();
             Pump();
         },
         {"PURCHASE_FAILED"}, {}, 0},
        {"purchase cancelled in the store", nullptr,
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             // Set before the action, since it applies to the next purchase. A cancel shows the
             // player the same text as a rejection by the server.
             SimStore::Current().SetNextPurchaseOutcome(platform::PurchaseOutcome::Cancel);
             for (auto& e : *m.shop)
                 if (e.tab == ShopTab::Rubies) e.action();
             Pump();
         },
         {"PURCHASE_FAILED"}, {}, 0},
        {"exchange done", [](FakeGameService&, FakeAds&, RecordingMainMenu& m) { m.points = 500; },
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             for (auto& e : *m.shop)
                 if (e.tab == ShopTab::Exchange) e.action();
         },
         {"EXCHANGE_COMPLETE"}, {}, 1},
        {"exchange rejected",
         [](FakeGameService& s, FakeAds&, RecordingMainMenu& m) {
             // Enough for the price of 100; with fewer points the exchange stops before the
             // request and the HUD would not show.
             m.points = 500;
             s.Fail("RequestExchange");
         },
         [](AppController&, RecordingMainMenu& m, RecordingLoadingScreen&) {
             for (auto& e : *m.shop)
                 if (e.tab == ShopTab::Exchange) e.action();
         },
         {"EXCHANGE_FAILED"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller gets these objects when it starts, so they are renewed first. Dialog
        // lists and counters then begin empty in each case.
        menu = std::make_shared<RecordingMainMenu>();
        loading = std::make_shared<RecordingLoadingScreen>();
        // A purchase the server rejected stays on disk as unconfirmed. The store would deliver it
        // to the next case, which would then show a dialog it does not expect.
        ForgetStoreOrders();
        auto app = StartWithShop([](FakeGameService& fake) {
            AddTexts(fake);
            fake.login.deeplinkBonus = 15;
        });
        ASSERT_TRUE(menu->shop) << "the shop is set up";
        ads->ready = AdMediator::RewardedVideo;
        if (c.script) c.script(*service, *ads, *menu);
        // The video bonus ignores a paused engine, so each flow begins with the story running.
        story::Engine::Instance().SetPaused(false);
        // Taken after the start, because the login has already applied user states and may have
        // used the HUD.
        const int updates = menu->statusUpdates;
        const int hudShows = loading->hudShows;
        c.drive(*app, *menu, *loading);
        // ExpectStoryRestored would also pass for a flow that did nothing, so the HUD must have
        // shown at least once. Declining the question ends the flow before there is anything to
        // load.
        if (c.name != "video bonus declined") {
            EXPECT_GT(loading->hudShows, hudShows) << c.name << ": the HUD showed";
        }
        ExpectStoryRestored(c.name);
        EXPECT_EQ(menu->DialogTexts(), c.menuTexts) << c.name;
        std::vector<std::string> shown;
        for (const auto& m : loading->messages) shown.push_back(m.text);
        EXPECT_EQ(shown, c.loadingTexts) << c.name;
        EXPECT_EQ(menu->statusUpdates - updates, c.statusUpdates) << c.name;
    }
}

// ---- shop --------------------------------------------------------------------------------------------------------

TEST_F(WiringTest, ShopEntriesListWhatTheStoreSellsAndEveryExchangeOffer) {
    using server::CurrencyKind;
    UseCatalogue();
    auto app = Start([](FakeGameService& fake) {
        // "missing" is unknown to the store and "retired" cannot be bought, so two of these four
        // products become entries.
        fake.products = std::vector<server::ShopProductView>{
            Product("gems_10", CurrencyKind::Ruby, 10, 2, true), Product("missing", CurrencyKind::Ruby, 50, 0),
            Product("retired", CurrencyKind::Ruby, 5, 0), Product("tickets_5", CurrencyKind::Ticket, 5, 0)};
        fake.offers = std::vector<server::ExchangeOfferView>{
            Offer("ex1", CurrencyKind::Ruby, 3, CurrencyKind::Point, 100),
            Offer("ex2", CurrencyKind::Ticket, 1, CurrencyKind::Ruby, 5),
            Offer("ex3", CurrencyKind::Ticket, 2, CurrencyKind::Ticket, 4),
            Offer("ex4", CurrencyKind::Ticket, 2, CurrencyKind::None, 7)};
    });
    ASSERT_TRUE(menu->shop);
    struct Row {
        ShopTab tab;
        ShopCurrency currency;
        std::string price;
        int amount;
        bool hot;
    };
    // Products come first in the server's order, then the exchanges. A product has the store's own
    // price text and amount plus bonus, 10 + 2 = 12. An exchange price is the number, a blank and
    // the currency's name; None has no name, which leaves "7 " with its blank.
    const std::vector<Row> expected = {
        {ShopTab::Rubies, ShopCurrency::Rubies, "¥120", 12, true},
        {ShopTab::Tickets, ShopCurrency::Tickets, "¥240", 5, false},
        {ShopTab::Exchange, ShopCurrency::Rubies, "100 pt", 3, false},
        {ShopTab::Exchange, ShopCurrency::Tickets, "5 ruby", 1, false},
        {ShopTab::Exchange, ShopCurrency::Tickets, "4 ticket", 2, false},
        {ShopTab::Exchange, ShopCurrency::Tickets, "7 ", 2, false},
    };
    // Checked with ASSERT because the loop indexes the menu's list by the expected size.
    ASSERT_EQ(menu->shop->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& got = (*menu->shop)[i];
        EXPECT_EQ(got.tab, expected[i].tab) << "entry " << i;
        EXPECT_EQ(got.currency, expected[i].currency) << "entry " << i;
        EXPECT_EQ(got.price, expected[i].price) << "entry " << i;
        EXPECT_EQ(got.amount, expected[i].amount) << "entry " << i;
        EXPECT_EQ(got.hot, expected[i].hot) << "entry " << i;
        EXPECT_TRUE(got.action) << "entry " << i;
    }
    EXPECT_FALSE(menu->shopRetry);
    EXPECT_EQ(service->Calls("DownloadResourcesList"), 1) << "the sequence went on after the shop";
}

TEST_F(WiringTest, PurchasesInOrderAndTheirFailures) {
    // `receipts` counts reports to the server, `unconfirmed` the orders the store still holds, and
    // `tracked` the products that analytics counted as sold.
    struct Case {
        std::string name;
        std::function<void(RecordingMainMenu&)> buy;
        bool serverFails;
        std::vector<std::string> dialogs;
        std::size_t receipts;
        std::size_t unconfirmed;
        std::vector<std::string> tracked;
    };
    auto buyGems = [](RecordingMainMenu& m) {
        for (auto& e : *m.shop)
            if (e.tab == ShopTab::Rubies) e.action();
    };
    const std::vector<Case> cases = {
        {"an order without a product the store lists",
         [](RecordingMainMenu&) {
             StoreOrder order;
             // The catalogue has no such id, so the order cannot be tied to a product. The player
             // is told, but nothing goes to the server or to analytics.
             order.cart = {"withdrawn"};
             order.failureReason = platform::PurchaseFailureReason::DuplicateTransaction;
             SimStore::Current().NotifyPurchaseFailed(order);
         },
         false, {"MALFORMED_ORDER"}, 0, 0, {}},
        {"success", buyGems, false, {"PURCHASE_COMPLETE"}, 1, 0, {"gems_10"}},
        {"the server rejects it", buyGems, true, {"PURCHASE_FAILED"}, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu = std::make_shared<RecordingMainMenu>();
        ForgetStoreOrders();
        auto app = StartWithShop([&](FakeGameService& fake) {
            if (c.serverFails) fake.Fail("RequestPurchase");
        });
        const int updates = menu->statusUpdates;
        c.buy(*menu);
        Pump();
        EXPECT_EQ(menu->DialogTexts(), c.dialogs);
        EXPECT_EQ(service->receipts.size(), c.receipts);
        // An order is confirmed to the store once the server has accepted it. Success leaves 0; a
        // rejection leaves 1, so a paid order can be delivered again instead of being lost.
        EXPECT_EQ(SimStore::Current().UnconfirmedOrders().size(), c.unconfirmed);
        std::vector<std::string> tracked;
        // Records start with the product id and a blank, so "gems_10 sim-..." is cut to "gems_10".
        // The order id after it is checked by its prefix below.
        for (const auto& p : analytics->purchases) tracked.push_back(p.substr(0, p.find(' ')));
        EXPECT_EQ(tracked, c.tracked);
        for (const auto& p : analytics->purchases) EXPECT_EQ(p.rfind("gems_10 sim-", 0), 0u) << "with the order's id";
        EXPECT_FALSE(loading->hud);
        if (c.name == "success") {
            EXPECT_EQ(menu->statusUpdates, updates + 1);
            ASSERT_TRUE(menu->lastUser);
            EXPECT_EQ(menu->lastUser->ruby, 99);
        }
    }
}

TEST_F(WiringTest, AStoreFailureAfterTheStartOnlyInstallsTheRetryAndTheSequenceGoesOnOnce) {
    auto app = StartWithShop();
    ASSERT_TRUE(menu->shop);
    ASSERT_EQ(service->Calls("DownloadResourcesList"), 1);
    // A store failure can arrive long after loading. The failure path is the one the start also
    // uses, but it must not continue the sequence a second time.
    SimStore::Current().Disconnect("the store went away");
    Pump();
    EXPECT_EQ(service->Calls("DownloadResourcesList"), 1) << "the rest of the sequence does not run again";
    EXPECT_FALSE(menu->shop);
    ASSERT_TRUE(menu->shopRetry);

    int done = 0;
    // The HUD covers the reload from the call until the store has answered, and the continuation
    // runs once so that the menu can open the shop.
    menu->shopRetry([&] { ++done; });
    EXPECT_TRUE(loading->hud);
    Pump();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(loading->hud);
    EXPECT_TRUE(menu->shop) << "the retry loaded the shop";
    EXPECT_EQ(service->Calls("DownloadResourcesList"), 1);
}

TEST_F(WiringTest, AFailedShopListContinuesTheSequenceAndRetriesWhenTheShopOpens) {
    auto app = Start([](FakeGameService& fake) { fake.Fail("GetShopProducts"); });
    // The shop is optional for the start: the sequence moves on to the resources although the
    // product list failed.
    EXPECT_EQ(service->Calls("DownloadResourcesList"), 1);
    EXPECT_FALSE(menu->shop);
    ASSERT_TRUE(menu->shopRetry);
    int done = 0;
    menu->shopRetry([&] { ++done; });
    Pump();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(service->Calls("GetShopProducts"), 2);
    EXPECT_FALSE(loading->hud);
}

TEST_F(WiringTest, AnOrderDeliveredAgainAfterARerunReachesTheServerOnce) {
    auto app = StartWithShop([](FakeGameService& fake) {
        fake.languages = {"English", "Deutsch"};
        // Fail holds for one call, so the redelivered order gets through later.
        fake.Fail("RequestPurchase");  // the first report fails: the order stays unconfirmed
    });
    loading->Answer(std::string("English"));
    Pump();
    Entry(ShopTab::Rubies).action();
    Pump();
    ASSERT_EQ(service->receipts.size(), 1u);
    ASSERT_EQ(SimStore::Current().UnconfirmedOrders().size(), 1u);

    menu->onLanguageSelected(std::string("Deutsch"));  // a re-run makes a new purchase service
    Pump(20);
    EXPECT_EQ(service->Calls("GetShopProducts"), 2);
    // One failed report plus one redelivery make 2. A count of 3 would mean that the purchase
    // service of the first run was still listening beside the new one.
    EXPECT_EQ(service->receipts.size(), 2u) << "the redelivered order is reported once";
    EXPECT_TRUE(SimStore::Current().UnconfirmedOrders().empty());
    EXPECT_EQ(menu->DialogTexts(), (std::vector<std::string>{"PURCHASE_FAILED", "PURCHASE_COMPLETE"}));
}

TEST_F(WiringTest, AnExchangeInPointsWithTooFewPointsSendsNothing) {
    auto app = StartWithShop();
    // One point short of the price of 100. The asset check runs, but neither HUD nor request
    // follows; with exactly 100 points the exchange goes out.
    menu->points = 99;
    Entry(ShopTab::Exchange).action();
    EXPECT_EQ(menu->assetChecks, 1);
    EXPECT_TRUE(service->exchanges.empty());
    EXPECT_EQ(loading->hudShows, 0);
    menu->points = 100;
    Entry(ShopTab::Exchange).action();
    EXPECT_EQ(service->exchanges, std::vector<std::string>{"ex1"});
}

// ---- minigame ----------------------------------------------------------------------------------------------------

TEST_F(WiringTest, TheMinigameBecomesAvailableWhenItsTimeComes) {
    struct Case {
        std::string name;
        std::int64_t availableIn;  // seconds from the start; kNone: 0 (no time)
        bool availableAtOnce;
        bool availableAfter100s;
    };
    // A marker far outside any real offset, turned into the timestamp 0 below. An offset of 0
    // could not serve, as it would mean "now".
    constexpr std::int64_t kNone = -1'000'000'000'000;
    const std::vector<Case> cases = {
        {"in 90 seconds", 90, false, true},
        {"in the past", -30, true, true},
        {"no time", kNone, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The game outlives each case's controller, and Available reads the last entry, which
        // could come from the case before.
        game.available.clear();
        auto app = Start([&](FakeGameService& fake) {
            fake.login.minigameName = "slot";
            fake.login.minigameBadge = 3;
            // The login says unavailable in each case, so any change to available comes from the
            // time alone.
            fake.login.minigameAvailable = false;
            fake.login.minigameAvailableAt =
                c.availableIn == kNone ? 0 : static_cast<std::int32_t>(Now() + c.availableIn);
        });
        EXPECT_EQ(menu->minigameBadge, 3);
        ASSERT_TRUE(menu->minigamePlay);
        EXPECT_EQ(game.Available(), c.availableAtOnce);
        if (c.availableIn == 90) {
            // Two seconds short of the 90, then 12 more. This case ends at 100 s like the others,
            // so the last column means the same for each row.
            Advance(88);
            EXPECT_FALSE(game.Available()) << "before its time";
        }
        Advance(c.availableIn == 90 ? 12 : 100);
        EXPECT_EQ(game.Available(), c.availableAfter100s);
        // No routine is left over, whether the time came, had already passed or was not given.
        EXPECT_FALSE(app->MinigameWaitPending());
    }
}

TEST_F(WiringTest, ARerunStopsTheAvailabilityWaitOfTheEarlierLogin) {
    auto app = Start([&](FakeGameService& fake) {
        fake.languages = {"English", "Deutsch"};
        fake.login.minigameName = "slot";
        fake.login.minigameAvailable = false;
        fake.login.minigameAvailableAt = static_cast<std::int32_t>(Now() + 90);
    });
    loading->Answer(std::string("English"));
    Pump();
    ASSERT_TRUE(app->MinigameWaitPending());
    // Changes the fake that the second run logs in to. With no time given, the new login starts no
    // wait of its own, so a pending wait could only be the old one.
    service->login.minigameAvailableAt = 0;  // the newer login: unavailable, no time given
    menu->onLanguageSelected(std::string("Deutsch"));
    Pump();
    EXPECT_FALSE(app->MinigameWaitPending());
    // Passes the 90 s of the first login, the moment at which a wait that was not stopped would
    // act.
    Advance(100);
    EXPECT_FALSE(game.Available()) << "the stale wait must not make it available";
}

TEST_F(WiringTest, TheEndOfATurnOffersTheDoubledBonusOnlyWithANetworkAndAnAdValue) {
    struct Case {
        std::string name;
        int ad;
        AdMediator network;
        bool watched;
        std::vector<std::string> dialogs;
        int finalPoints;  // the point balance the menu got last
    };
    // The bonus needs both an ad value and a ready network; without either, no question is asked.
    // A skipped video shows an error and falls back to the 30 points the turn itself had answered.
    const std::vector<Case> cases = {
        {"ad 1 with a network", 1, AdMediator::RewardedVideo, true, {"Watch for x2?"}, 77},
        {"ad 1 without a network", 1, AdMediator::None, true, {}, 30},
        {"ad 0", 0, AdMediator::RewardedVideo, true, {}, 30},
        {"ad 1, video skipped", 1, AdMediator::RewardedVideo, false, {"Watch for x2?", "NO_AD_ERROR"}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu = std::make_shared<RecordingMainMenu>();
        auto app = Start([&](FakeGameService& fake) {
            AddTexts(fake);
            fake.login.minigameName = "slot";
            fake.login.minigameAvailable = true;
            fake.spin.points = 10;
            fake.spin.symbol = "bell";
            fake.spin.ad = c.ad;
            fake.spin.available = true;
            fake.answerUser.point = 30;
        });
        ads->ready = c.network;
        ads->watched = c.watched;
        menu->minigamePlay();
        EXPECT_EQ(menu->hides, 1);
        EXPECT_EQ(platform::CrashReporter::Process().Get("ui"), "mg");
        // The engine is switched off while the minigame is up, not merely paused.
        EXPECT_FALSE(story::Engine::Instance().Enabled());
        game.Spin();
        EXPECT_EQ(game.results, (std::vector<std::pair<int, std::string>>{{10, "bell"}}));
        // Cleared because the same game object serves the next case, which compares the whole list
        // again.
        game.results.clear();
        // Changed after the turn was answered: 30 now marks the state kept from the turn and 77
        // the one answered to the ad bonus, so the final balance tells which was used.
        service->answerUser.point = 77;  // what the ad bonus answers
        game.onFinished();
        // Answers one dialog for each expected text, the error after a skipped video included.
        // With no dialog expected, nothing is answered.
        for (std::size_t i = 0; i < c.dialogs.size(); ++i) menu->AnswerLast(true);
        EXPECT_EQ(menu->DialogTexts(), c.dialogs);
        ASSERT_TRUE(menu->lastUser);
        EXPECT_EQ(menu->lastUser->point, c.finalPoints);
        EXPECT_EQ(game.points.back(), c.finalPoints) << "the minigame shows the new balance";
        EXPECT_FALSE(loading->hud);

        menu->answerAds = false;
        game.onExit();
        EXPECT_EQ(platform::CrashReporter::Process().Get("ui"), "");
        EXPECT_TRUE(story::Engine::Instance().Enabled());
        // The exit enables the engine at once but keeps it paused. The story is back in place and
        // goes on when the advert's continuation runs.
        EXPECT_TRUE(story::Engine::Instance().IsPaused()) << "until the slot advert is done";
        EXPECT_EQ(menu->ads.back(), server::BannerPlacement::AtSlot);
        menu->heldAd();
        EXPECT_FALSE(story::Engine::Instance().IsPaused());
    }
}

TEST_F(WiringTest, AFailedAdBonusRequestFinishesTheTurnWithTheKeptStateOnceConfirmed) {
    auto app = Start([&](FakeGameService& fake) {
        AddTexts(fake);
        fake.login.minigameName = "slot";
        fake.spin.ad = 1;
        fake.spin.available = true;
        fake.answerUser.point = 30;
        fake.Fail("RequestMinigameAdBonus");
    });
    ads->ready = AdMediator::RewardedVideo;
    menu->minigamePlay();
    game.Spin();
    // Taken after the turn, so the one update expected below is the one that finishes it.
    const int updates = menu->statusUpdates;
    game.onFinished();
    menu->AnswerLast(true);
    EXPECT_FALSE(loading->hud);
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_EQ(menu->statusUpdates, updates) << "until the error is confirmed";
    loading->Confirm();
    // The failed bonus must not cost the player the turn: the state answered to the spin, 30
    // points, is applied when the message is confirmed.
    EXPECT_EQ(menu->statusUpdates, updates + 1);
    EXPECT_EQ(menu->lastUser->point, 30);
}

TEST_F(WiringTest, ATurnThatMakesTheGameUnavailableWaitsForTheNotedTime) {
    auto app = Start([&](FakeGameService& fake) {
        fake.login.minigameName = "slot";
        fake.login.minigameAvailable = true;
        fake.spin.available = false;
        fake.spin.availableAt = static_cast<std::int32_t>(Now() + 30);
    });
    menu->minigamePlay();
    game.Spin();
    // The answer to a turn is kept and applied by onFinished. Until then the game still counts as
    // available.
    EXPECT_TRUE(game.Available()) << "the result alone changes nothing";
    game.onFinished();
    EXPECT_FALSE(game.Available());
    // Two seconds more than the 30 give the waiting routine time to notice.
    Advance(32);
    EXPECT_TRUE(game.Available());
}

TEST_F(WiringTest, AFailedTurnRequestShowsTheErrorAndDeliversNoResult) {
    auto app = Start([&](FakeGameService& fake) {
        fake.login.minigameName = "slot";
        // The second argument is the error's text key. The message looks it up in the server's
        // texts, so the player reads the sentence and not the key.
        fake.Fail("RequestMinigameStart", "MINIGAME_BUSY");
        fake.texts["MINIGAME_BUSY"] = "The machine is busy";
    });
    menu->minigamePlay();
    game.Spin();
    EXPECT_TRUE(game.results.empty());
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_EQ(loading->messages[0].text, "The machine is busy");
}

// ---- announcements -----------------------------------------------------------------------------------------------

server::AnnouncementView Announcement(int id, std::string trigger = "") {
    server::AnnouncementView view;
    view.id = id;
    view.title_key = "ANN_TITLE_" + std::to_string(id);
    view.text_key = "ANN_TEXT_" + std::to_string(id);
    // Texts and images are derived from the id. Id 1 gets an empty address, to cover an
    // announcement without a picture.
    view.image_url = id == 1 ? "" : "https://cdn.example.test/ann" + std::to_string(id) + ".png";
    view.trigger_type = std::move(trigger);
    return view;
}

TEST_F(WiringTest, AnnouncementsStackAndTheLastShownHoldsTheSequence) {
    auto app = Start([](FakeGameService& fake) {
        fake.texts["ANN_TITLE_1"] = "News";
        fake.login.announcements = std::vector<server::AnnouncementView>{Announcement(1), Announcement(2),
                                                                         Announcement(3)};
    });
    // The three dialogs open together, one on top of the other. The third, on top, carries the
    // continuation; the two below have none, so closing them cannot continue the sequence twice.
    ASSERT_EQ(loading->announcements.size(), 3u);
    EXPECT_EQ(loading->announcements[0].title, "News");
    EXPECT_EQ(loading->announcements[0].text, "ANN_TEXT_1") << "a missing key shows itself";
    EXPECT_FALSE(loading->announcements[0].image);
    EXPECT_EQ(loading->announcements[1].image, "https://cdn.example.test/ann2.png");
    EXPECT_FALSE(loading->announcements[0].onClose);
    EXPECT_FALSE(loading->announcements[1].onClose);
    EXPECT_EQ(service->Calls("GetShopProducts"), 0) << "waits for the topmost dialog";
    loading->CloseAnnouncements();
    Pump();
    EXPECT_EQ(service->Calls("GetShopProducts"), 1);
    EXPECT_EQ(service->Calls("DownloadResourcesList"), 1);
}

TEST_F(WiringTest, ASkippedLastAnnouncementLetsTheSequenceGoOnAtOnce) {
    // Marks announcement 3 as already seen. The continuation belongs to the last one in the list;
    // since that one is skipped, the sequence must go on by itself, with the other two dialogs
    // still open.
    platform::Settings::Current().SetInt("ann_3", 1);
    auto app = Start([](FakeGameService& fake) {
        fake.login.announcements = std::vector<server::AnnouncementView>{Announcement(1), Announcement(2),
                                                                         Announcement(3, "once")};
    });
    EXPECT_EQ(loading->announcements.size(), 2u);
    EXPECT_EQ(service->Calls("GetShopProducts"), 1);
}

TEST_F(WiringTest, AOnceAnnouncementIsStoredAtOnceAndNotShownAfterARestart) {
    auto once = [](FakeGameService& fake) {
        fake.login.announcements = std::vector<server::AnnouncementView>{Announcement(5, "once")};
    };
    {
        auto app = Start(once);
        ASSERT_EQ(loading->announcements.size(), 1u);
        // An abrupt end: nothing else is saved; the stored settings already know.
        platform::Settings stored(dir_.Path() / "settings.json");
        // The default of -1 tells a missing key from a stored value. A second Settings object
        // reads the file itself, so this shows what is on disk, not what the running app
        // remembers.
        EXPECT_EQ(stored.GetInt("ann_5", -1), 1);
    }
    loading = std::make_shared<RecordingLoadingScreen>();
    // Loads the settings from the file again, as a new process would. Otherwise the second start
    // could pass on the values still in memory.
    platform::Settings::Replace(std::make_shared<platform::Settings>(dir_.Path() / "settings.json"));
    auto app = Start(once);
    EXPECT_TRUE(loading->announcements.empty());
    EXPECT_EQ(service->Calls("GetShopProducts"), 1);
}

// ---- save upload -------------------------------------------------------------------------------------------------

TEST_F(WiringTest, AnUploadIsSentOnlyForANewPositionOrNicknameOfANamedSave) {
    struct Case {
        std::string name;
        std::function<void(storage::SaveData&)> change;
        bool sent;
    };
    // The rows change one and the same save, so each builds on those before it, and their order
    // matters. What counts is chapter, command and nickname, the last without regard to case:
    // "MIKA" is not new, "Rin" is. The last row also moves to "t9", so it is the missing name that
    // stops the upload.
    const std::vector<Case> cases = {
        {"the same position", [](storage::SaveData&) {}, false},
        {"only the variables", [](storage::SaveData& s) { (*s.variables)["flag"] = "1"; }, false},
        {"the nickname in another case", [](storage::SaveData& s) { s.nickName = "MIKA"; }, false},
        {"another command", [](storage::SaveData& s) { s.commandId = "w1"; }, true},
        {"another nickname", [](storage::SaveData& s) { s.nickName = "Rin"; }, true},
        {"another chapter", [](storage::SaveData& s) { s.chapterId = "e1c2"; }, true},
        {"no nickname", [](storage::SaveData& s) {
             s.nickName = std::nullopt;
             s.commandId = "t9";
         }, false},
    };
    auto app = Start();
    auto save = Save(*app);
    // The variables are optional and one row writes through them; this must happen first, because
    // dereferencing an empty optional is undefined.
    save->variables.emplace();
    int finished = 0;
    app->UploadSave([&] { ++finished; }, false);
    ASSERT_EQ(service->uploads.size(), 1u) << "the first upload of a named save";
    ASSERT_EQ(finished, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = service->uploads.size();
        c.change(*Save(*app));
        app->UploadSave([&] { ++finished; }, false);
        EXPECT_EQ(service->uploads.size() - before, c.sent ? 1u : 0u) << c.name;
        EXPECT_EQ(finished, 2) << "the continuation runs either way";
        // Back to 1, so that each round expects 2 and a continuation that is skipped or run twice
        // shows up in its own row.
        finished = 1;
    }
}

TEST_F(WiringTest, NoUploadFromALoginUntilPlayHasSetUpTheChapter) {
    auto app = Start([](FakeGameService& fake) { fake.languages = {"English", "Deutsch"}; });
    loading->Answer(std::string("English"));
    Pump();
    ASSERT_TRUE(app->UploadAllowed());
    // Replaces the call with one that does not answer, which leaves the second run hanging at this
    // step.
    service->instead["DownloadResourcesList"] = [] {};  // the re-run stops before the chapter
    menu->onLanguageSelected(std::string("Deutsch"));
    Pump();
    // The login closes the gate that the first run had opened. An upload in between could send the
    // save before the chapter is set up for the new run.
    EXPECT_FALSE(app->UploadAllowed());
    int finished = 0;
    app->UploadSave([&] { ++finished; }, true);
    EXPECT_TRUE(service->uploads.empty());
    // A refused upload still calls its continuation, at once and without an error, so a waiting
    // flow is not stuck.
    EXPECT_EQ(finished, 1);
}

TEST_F(WiringTest, ProgressMadeDuringAnUploadIsNeitherRolledBackNorCountedAsSent) {
    auto app = Start();
    service->holdUploads = true;
    app->UploadSave(nullptr, false);
    ASSERT_EQ(service->heldUploads.size(), 1u);
    EXPECT_TRUE(app->UploadInFlight());
    EXPECT_NE(service->uploads[0].get(), Save(*app).get()) << "a copy is sent";
    Save(*app)->commandId = "w1";  // the story moves on while the request runs
    // The reply echoes the position that was sent. The store has moved on to "w1" by now, so
    // taking the echo over would undo the player's progress.
    service->heldUploads[0]();
    EXPECT_FALSE(app->UploadInFlight());
    EXPECT_EQ(Save(*app)->commandId, "w1") << "the echo does not roll the store back";
    // What counts as sent is the position in the request, not the store's at the time of the
    // reply; otherwise "w1" would be taken for sent and skipped.
    app->UploadSave(nullptr, false);
    ASSERT_EQ(service->uploads.size(), 2u) << "the next call sends the new position";
    EXPECT_EQ(service->uploads[1]->commandId, "w1");
    service->heldUploads[1]();

    // With no progress meanwhile, the echo becomes the store's save, written at once, and no longer the sent copy.
    Save(*app)->commandId = "t1";
    app->UploadSave(nullptr, false);
    service->heldUploads[2]();
    EXPECT_EQ(Save(*app)->commandId, "t1");
    EXPECT_NE(Save(*app).get(), service->uploads[2].get());
    // If the store's save were still the sent copy, this would also change the remembered
    // position. The two would compare equal and the fourth upload would be missing.
    Save(*app)->commandId = "w1";
    app->UploadSave(nullptr, false);
    EXPECT_EQ(service->uploads.size(), 4u) << "changing the store's save never changes what counts as sent";
}

TEST_F(WiringTest, AFailedUploadShowsTheDialogOnlyWhenAsked) {
    auto app = Start();
    service->Fail("SaveGameProgress", "SAVE_FAILED");
    int finished = 0;
    app->UploadSave([&] { ++finished; }, false);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(loading->messages.empty());
    // Armed again, since a failure holds for one call. That the second upload is sent at all shows
    // that a failed one does not count as sent.
    service->Fail("SaveGameProgress", "SAVE_FAILED");
    app->UploadSave([&] { ++finished; }, true);
    EXPECT_EQ(finished, 1) << "until the dialog is confirmed";
    ASSERT_EQ(loading->messages.size(), 1u);
    loading->Confirm();
    EXPECT_EQ(finished, 2);
}

// ---- pause -------------------------------------------------------------------------------------------------------

TEST_F(WiringTest, APauseUploadsWhenTheLastUploadIsMoreThanFiveMinutesOld) {
    auto app = Start();
    app->ProcessApplicationPause(true);
    ASSERT_EQ(service->uploads.size(), 1u) << "the first pause after start uploads";
    app->ProcessApplicationPause(false);

    // A new position, so that from here on it is the age of the last upload that decides.
    Save(*app)->commandId = "w1";
    jump += 4 * 60;
    app->ProcessApplicationPause(true);
    EXPECT_EQ(service->uploads.size(), 1u) << "4 minutes after the last upload";
    app->ProcessApplicationPause(false);
    // 4 + 61 = 65 minutes since the first upload. The pause in between sent nothing and so must
    // not have restarted the count.
    jump += 61 * 60;
    app->ProcessApplicationPause(true);
    EXPECT_EQ(service->uploads.size(), 2u) << "65 minutes after it";
}

TEST_F(WiringTest, PauseAndResumeSetTheSuspendMarkersInOrder) {
    service = nullptr;
    // Stops the sequence before the save store is made, which is the state of a user who leaves
    // during loading.
    auto parts = Parts([](FakeGameService& fake) { fake.instead["DownloadResourcesList"] = [] {}; });
    auto early = std::make_unique<AppController>(std::move(parts));
    Pump();
    early->ProcessApplicationPause(true);
    early->ProcessApplicationPause(false);
    // Without a store the pause sets a single marker and has nothing to save, and the resume does
    // no more than clear it; no user state is requested.
    EXPECT_EQ(suspend, (std::vector<std::string>{"pn", ""})) << "before the save store exists";
    EXPECT_EQ(service->Calls("GetUserStatus"), 0);
    // The first controller goes before the second is made, so the log, emptied next, holds the
    // markers of one controller.
    early.reset();

    suspend.clear();
    menu = std::make_shared<RecordingMainMenu>();
    auto app = Start();
    app->SaveStore()->RequestSave();
    app->ProcessApplicationPause(true);
    EXPECT_FALSE(app->SaveStore()->IsSavePending()) << "a pause writes the deferred save";
    story::Engine::Instance().SetPaused(false);
    app->ProcessApplicationPause(false);
    // The empty value at the end takes the marker back once the resume is through, so later crash
    // reports do not carry a suspend state.
    EXPECT_EQ(suspend, (std::vector<std::string>{"ps", "pe", "us", ""}));
    EXPECT_EQ(menu->appPaused, (std::vector<bool>{true, false}));
    EXPECT_EQ(service->Calls("GetUserStatus"), 1);
    EXPECT_EQ(menu->ads, std::vector<server::BannerPlacement>{server::BannerPlacement::AtBack});
}

TEST_F(WiringTest, AResumeBeforeTheFirstChapterRefreshesTheStateWithoutAnAdvert) {
    // The save is not answered: the store exists, but the game has not started. This lies between
    // the two states of the test before.
    auto app = Start([](FakeGameService& fake) { fake.instead["LoadGameProgress"] = [] {}; });
    ASSERT_TRUE(app->SaveStore());
    ASSERT_FALSE(app->GameStarted());
    // A refill time that occurs in the refreshed state and not in the login, so a pending timer
    // shows that the answer was applied.
    service->answerUser.freeTicketTimeStamp = static_cast<std::int32_t>(Now() + 500);
    app->ProcessApplicationPause(true);
    app->ProcessApplicationPause(false);
    EXPECT_EQ(service->Calls("GetUserStatus"), 1);
    EXPECT_TRUE(app->RefillPending()) << "the refreshed state set the timers";
    EXPECT_TRUE(menu->ads.empty());
    EXPECT_TRUE(service->uploads.empty()) << "no upload before the chapter is set up";
}

// ---- refill timers and notifications -------------------------------------------------------------------------------

const platform::Notification* Pending(int id) {
    for (const auto& n : platform::NotificationCenter::Current().Pending())
        if (n.id == id) return &n;
    // Null means that no such notification is scheduled; the tests use the result as a yes or no.
    return nullptr;
}

TEST_F(WiringTest, ARefillTwoHundredFiftySecondsAwayIsAskedForOnceWhenDue) {
    auto app = Start(AddTexts);
    service->answerUser.freeTicketTimeStamp = 0;  // the refill's answer: nothing pending
    server::UserState user;
    const std::int64_t due = Now() + 250;
    user.freeTicketTimeStamp = static_cast<std::int32_t>(due);
    app->UpdateRefillTimers(user);
    const platform::Notification* note = Pending(AppController::kTicketRefillNotification);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "A ticket is ready") << "the _TITLE text is the body";
    EXPECT_EQ(note->title, "Tickets");
    std::int64_t askedAt = 0;
    // Frame by frame, to catch the second in which the request goes out. The bound of 5 s ends the
    // loop if none is sent, and askedAt then stays 0 and fails the check.
    while (Now() < due + 5 && askedAt == 0) {
        Advance(0.1);
        if (service->Calls("RequestTicketRefill") > 0) askedAt = Now();
    }
    EXPECT_EQ(askedAt, due) << "asked for within the half-second polls of the last 100 s";
    // The answer named no next time, so 30 s more must not bring a second request.
    Advance(30);
    EXPECT_EQ(service->Calls("RequestTicketRefill"), 1);
    EXPECT_FALSE(app->RefillPending());
}

TEST_F(WiringTest, RefillTimesZeroPastAndAFailedRequest) {
    auto app = Start(AddTexts);
    server::UserState user;
    user.freeTicketTimeStamp = static_cast<std::int32_t>(Now() + 600);
    app->UpdateRefillTimers(user);
    ASSERT_TRUE(app->RefillPending());
    ASSERT_TRUE(Pending(AppController::kTicketRefillNotification));

    // Zero means no refill is due, unlike a past time, which asks at once.
    user.freeTicketTimeStamp = 0;
    app->UpdateRefillTimers(user);
    EXPECT_FALSE(app->RefillPending()) << "no next time: the routine stops";
    EXPECT_TRUE(Pending(AppController::kTicketRefillNotification)) << "and the notification stays";

    // Removed by hand, since it was still there from the first update; otherwise the check below
    // could not tell whether the past time had scheduled one.
    platform::NotificationCenter::Current().Cancel(AppController::kTicketRefillNotification);
    service->Fail("RequestTicketRefill");
    user.freeTicketTimeStamp = static_cast<std::int32_t>(Now() - 10);
    app->UpdateRefillTimers(user);
    EXPECT_EQ(service->Calls("RequestTicketRefill"), 1) << "a past time asks at once";
    EXPECT_FALSE(Pending(AppController::kTicketRefillNotification)) << "and schedules nothing";
    // Long enough for several half-second polls: a failed request must not be repeated by the
    // routine.
    Advance(5);
    EXPECT_FALSE(app->RefillPending()) << "a failed request ends the routine";
    EXPECT_EQ(service->Calls("RequestTicketRefill"), 1);
}

TEST_F(WiringTest, NotificationsNeedBothTextsAndAreCancelledEitherWay) {
    auto app = Start(AddTexts);
    const platform::Notification* weekly = Pending(AppController::kWeeklyReminderNotification);
    ASSERT_TRUE(weekly) << "every login moves the weekly reminder";
    EXPECT_EQ(weekly->text, "Your story waits");
    EXPECT_EQ(weekly->title, "Plotwave");

    // A copy, so the fake keeps its texts. One of the two texts is removed for each notification
    // while its title key remains, which shows that one alone is not enough.
    auto texts = service->texts;
    texts.Erase("REMIND_USER_IN_A_WEEK");
    texts.Erase("TICKET_REFILL_MESSAGE");
    LocalizedText::SetI18N(AppController::ToTextTable(texts));
    // The old reminder is cancelled before the texts are looked at, so the one from the login is
    // gone although no new one can be scheduled.
    app->ScheduleWeeklyReminder();
    EXPECT_FALSE(Pending(AppController::kWeeklyReminderNotification)) << "cancelled, not scheduled again";
    app->ScheduleTicketRefillNotification(100);
    EXPECT_FALSE(Pending(AppController::kTicketRefillNotification));
}

}  // namespace
}  // namespace plotwave::app::testing
