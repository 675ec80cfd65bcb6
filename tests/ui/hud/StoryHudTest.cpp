// The story HUD's controller half: Init, progress saves, choices and paid choices, the visibility reports, pause
// and the back key, and play contexts that replace each other.
#include "ui/hud/StoryHud.h"

#include <gtest/gtest.h>

#include "app/core/IMinigame.h"
#include "app/core/MinigameRegistry.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/EngineHost.h"
#include "ui/hud/HudFixture.h"

namespace plotwave::ui::hud {
namespace {

using test::HudFixture;

// Adds nothing to the fixture; it gives the tests here a suite name of their own.
struct StoryHudTest : HudFixture {};

TEST_F(StoryHudTest, InitInstallsTheContextsCallbacksAndStartsWithEverythingHidden) {
    // One bought and one unbought product, so that the checks below can show Init setting a fixed
    // variable for the first and leaving the second without one.
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 1), Product("key", 5, 0, 0)};
    Init();
    EXPECT_EQ(story::Content::Callbacks(), hud->Callbacks());
    EXPECT_EQ(hud->Presenter().listener, hud->Callbacks().get());
    EXPECT_EQ(story::Content::View().get(), &hud->Presenter()) << "the HUD's presenter is the engine's view";
    EXPECT_EQ(menu->Joined(), "Ruby(off) Ticket(off)");
    // As `buttons` starts out empty, false here means that Init really hid the buttons and did not
    // just leave them alone.
    EXPECT_EQ(menu->buttons, false);
    EXPECT_TRUE(menu->backHandler && menu->onRestart);
    EXPECT_EQ(Fixed("gem"), "1") << "a bought product's fixed variable";
    EXPECT_EQ(Fixed("key"), std::nullopt);
    EXPECT_FALSE(Shown("StoryUI/TextBox"));

    // The mode follows the latest language name, so the second call has to switch it off again.
    hud->SetLanguage("日本語");
    EXPECT_TRUE(hud->IsJapaneseMode());
    hud->SetLanguage("English");
    EXPECT_FALSE(hud->IsJapaneseMode());

    // Destroyed inside the test to see what it leaves behind; the reset in TearDown then finds an
    // empty pointer and does nothing.
    hud.reset();
    EXPECT_EQ(story::Content::Callbacks(), nullptr) << "the HUD takes its callbacks along when it goes";
}

TEST_F(StoryHudTest, ATapSavesTheProgressDeferredAndTheTranscriptWithIt) {
    Init();
    Callbacks().OnInput("t2");
    EXPECT_EQ(save->GetSaveData()->commandId, "t2");
    EXPECT_TRUE(save->IsSavePending());
    // One step of 0.2 leaves the save waiting, and ten more bring the total to 2.2, by which time
    // it must be written. The test thus bounds the deferral without fixing its exact length.
    save->Tick(0.2f);
    EXPECT_TRUE(save->IsSavePending()) << "written only after the deferral";
    for (int i = 0; i < 10; ++i) save->Tick(0.2f);
    EXPECT_FALSE(save->IsSavePending());
    EXPECT_TRUE(storage::UserDataStore::ReadText("backlog")) << "the transcript is written with the save";
}

// A false result means that the choice is not taken and nothing else happens: no save, no upload,
// no tracking. Having no ruby price, being bought already, or not being a product at all each let
// the choice through.
TEST_F(StoryHudTest, OnChoiceRefusesOnlyAnUnboughtRubyPricedProduct) {
    struct Case {
        const char* name;
        std::string purchaseId;
        bool taken;
    };
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 0), Product("bought", 30, 0, 1),
                                                           Product("tickets", 0, 2, 0)};
    const Case cases[] = {
        {"unbought ruby price", "gem", false},
        {"bought", "bought", true},
        {"ticket price only", "tickets", true},
        {"not a product", "other", true},
        {"free", "", true},
    };
    for (const Case& c : cases) {
        // A new context per case, so no case sees what an earlier one left in it. The logs are
        // cleared after Init because Init writes to them, and At puts the command id back to
        // "start", which the refused case relies on.
        Init(app);
        app.log.clear();
        analytics.Clear();
        menu->log.clear();
        At("e1", "c11");
        const bool taken = Callbacks().OnChoice("cmd", "next", c.purchaseId);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(save->GetSaveData()->commandId, "next") << c.name;
            EXPECT_FALSE(save->IsSavePending()) << "written at once: " << c.name;
            EXPECT_EQ(app.Joined(), "upload") << c.name;
            EXPECT_EQ(analytics.Events(), std::vector<std::string>{"metric choice cmd"}) << c.name;
            // Taking a choice hides the ruby header again and leaves the ticket header untouched.
            EXPECT_EQ(menu->Joined(), "Ruby(off)") << c.name;
        } else {
            EXPECT_EQ(save->GetSaveData()->commandId, "start") << "nothing saved: " << c.name;
            EXPECT_EQ(app.Joined(), "") << "nothing uploaded: " << c.name;
            EXPECT_TRUE(analytics.Events().empty()) << "nothing tracked: " << c.name;
        }
    }
}

// PriceOf is more than a lookup, as it also sets the menu's headers, so each result is checked
// together with the calls it caused.
TEST_F(StoryHudTest, PricesAreTheRubyPriceOfAnUnboughtProductAndShowTheRubyHeader) {
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 0), Product("bought", 30, 0, 1),
                                                          Product("tickets", 0, 2, 0)};
    Init();
    menu->log.clear();
    // The gem costs 30 rubies and 0 tickets, hence one header on and the other off.
    EXPECT_EQ(Callbacks().PriceOf("gem"), 30);
    EXPECT_EQ(menu->Joined(), "Ruby(on) Ticket(off)");
    menu->log.clear();
    // A bought product, an unknown id and an empty id all cost 0 and leave the headers as they
    // were.
    EXPECT_EQ(Callbacks().PriceOf("bought"), 0);
    EXPECT_EQ(Callbacks().PriceOf("other"), 0);
    EXPECT_EQ(Callbacks().PriceOf(""), 0);
    EXPECT_EQ(menu->Joined(), "");
    // An unbought product with no ruby price still gets as far as the headers: the ruby one is
    // left alone and the ticket one is hidden.
    EXPECT_EQ(Callbacks().PriceOf("tickets"), 0) << "only the ruby price makes a choice paid";
    EXPECT_EQ(menu->Joined(), "Ticket(off)");

    service->products.reset();  // the game service has no progress: every choice is free
    Init();
    EXPECT_EQ(Callbacks().PriceOf("gem"), 0);
    EXPECT_TRUE(Callbacks().OnChoice("cmd", "next", "gem"));
    // One error for the whole context: it is not repeated by the PriceOf and OnChoice calls that
    // follow Init.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "no in-story products"), 1u);
}

// Follows one purchase through its three ends. The gem costs 30 rubies and 2 tickets: with 10
// rubies the menu's check fails and no request is sent, while with 100 rubies it passes and the
// server's answer decides.
TEST_F(StoryHudTest, RunPurchaseEndsInExactlyOneOfItsActions) {
    struct Case {
        const char* name;
        int rubies;
        bool answer;  // how the server answers (when asked)
        const char* menuLog;
        const char* serviceLog;
        const char* appLog;
        const char* loading;
        const char* outcome;
    };
    const Case cases[] = {
        {"short balance", 10, true, "Check(30|2|0|NOT_ENOUGH_RUBY_TO_CHOICE) NotEnoughDialog", "", "", "", "failure"},
        {"success", 100, true, "Check(30|2|0|NOT_ENOUGH_RUBY_TO_CHOICE)", "Purchase(gem|1)", "status(70)",
         "Hud(on) Hud(off)", "success"},
        {"failure", 100, false, "Check(30|2|0|NOT_ENOUGH_RUBY_TO_CHOICE)", "Purchase(gem|1)", "error(SERVER_DOWN)",
         "Hud(on) Hud(off)", "failure"},
    };
    for (const Case& c : cases) {
        // The service's list is read by Init, so it is set before Init in each round, with the gem
        // unbought again.
        service->products = std::vector<server::LocalProduct>{Product("gem", 30, 2, 0)};
        service->boughtProducts = {Product("gem", 30, 2, 1)};
        service->user.ruby = 70;
        service->log.clear();
        // The success round sets the gem's fixed variable in the shared engine; clearing it keeps
        // a value from an earlier round from passing for a new one.
        story::Engine::Instance().GetFixedVariables().clear();
        Init();
        menu->log.clear();
        app.log.clear();
        loadingLog.clear();
        menu->rubies = c.rubies;
        std::vector<std::string> outcome;
        std::vector<std::string> order;  // the success's place among the other effects
        // The success action notes the state at the moment it runs. "1|0" means that the gem's
        // variable already reads 1 and the loading indicator is already off; a story that goes on
        // from here can rely on both.
        Callbacks().RunPurchase(
            "gem", [&] { outcome.push_back("success"), order.push_back(Fixed("gem").value_or("-") + "|" + std::to_string(hudOn)); },
            [&] { outcome.push_back("failure"); });
        // In the short balance case nothing waits, and calling Ok there would fail the test.
        if (!service->pending.empty()) {
            EXPECT_TRUE(hudOn) << "the indicator covers the request: " << c.name;
            if (c.answer) service->Ok();
            else service->Fail("SERVER_DOWN");
        }
        EXPECT_EQ(menu->Joined(), c.menuLog) << c.name;
        EXPECT_EQ(service->Joined(), c.serviceLog) << "no retry: " << c.name;
        EXPECT_EQ(app.Joined(), c.appLog) << c.name;
        EXPECT_EQ(test::Join(loadingLog), c.loading) << c.name;
        EXPECT_EQ(test::Join(outcome), c.outcome) << c.name;
        if (std::string(c.outcome) == "success") {
            EXPECT_EQ(order, std::vector<std::string>{"1|0"}) << "products, variables and indicator before the success";
            EXPECT_EQ(Callbacks().PriceOf("gem"), 0) << "the bought product is free now";
        }
    }
}

// A purchase that cannot be sent still has to report back, or its caller would wait forever. Four
// calls fail at once here: the repeat of a running one, a bought product, an unknown id and an
// empty id.
TEST_F(StoryHudTest, APurchaseInFlightIsNotSentTwiceAndNothingToBuyReportsAFailure) {
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 0), Product("bought", 30, 0, 1)};
    service->boughtProducts = {Product("gem", 30, 0, 1)};
    Init();
    std::vector<std::string> outcome;
    // `what` is captured by value because it is gone once note returns, while `outcome` outlives
    // the callbacks and is taken by reference.
    auto note = [&](std::string what) { return [&outcome, what] { outcome.push_back(what); }; };
    Callbacks().RunPurchase("gem", note("first ok"), note("first failed"));
    Callbacks().RunPurchase("gem", note("second ok"), note("second failed"));
    Callbacks().RunPurchase("bought", note("bought ok"), note("bought failed"));
    Callbacks().RunPurchase("other", note("other ok"), note("other failed"));
    Callbacks().RunPurchase("", note("none ok"), note("none failed"));
    EXPECT_EQ(service->Joined(), "Purchase(gem|1)") << "one request for the product";
    // All four failures arrive before the server answers, and the first purchase is still open:
    // the repeated call neither ended it nor took its place.
    EXPECT_EQ(test::Join(outcome), "second failed bought failed other failed none failed");
    service->Ok();
    EXPECT_EQ(test::Join(outcome), "second failed bought failed other failed none failed first ok");
}

TEST_F(StoryHudTest, ALatePurchaseAnswerActsOnTheContextThatAskedOnly) {
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 0)};
    service->boughtProducts = {Product("gem", 30, 0, 1), Product("extra", 5, 0, 0)};
    service->user.ruby = 70;
    test::AppActions first;
    Init(first);
    // Keeps the first context within reach after the second Init, so its products can be checked
    // once the answer has arrived.
    const ContextPtr old = hud->Context();
    bool succeeded = false;
    Callbacks().RunPurchase("gem", [&] { succeeded = true; }, [] {});

    // The second context starts with the gem alone. "extra" appears just in the purchase answer,
    // so wherever it turns up, the answer was applied.
    service->products = std::vector<server::LocalProduct>{Product("gem", 30, 0, 0)};
    test::AppActions second;
    Init(second);
    // The answer arrives while the second context is the current one, yet it goes through the
    // callbacks of the first.
    service->Ok();
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(first.Joined(), "status(70)") << "the user state went to the context that asked";
    EXPECT_EQ(second.Joined(), "");
    ASSERT_TRUE(old->localProducts);
    // The answer's list, gem and extra, has replaced the single product the first context began
    // with.
    EXPECT_EQ(old->localProducts->size(), 2u);
    ASSERT_TRUE(Context().localProducts);
    EXPECT_EQ(Context().localProducts->size(), 1u) << "the new context keeps its own products";
    EXPECT_EQ(Callbacks().PriceOf("extra"), 0);
}

// Walks through all sixteen combinations, one bit per condition. Bits 5 is text and chapter end,
// so the buttons show; bits 13 is the same with the backlog open, so they hide.
TEST_F(StoryHudTest, TheFloatingButtonsShowWithTextChoicesOrTheChapterEndUnlessTheBacklogIsOpen) {
    Init();
    for (int bits = 0; bits < 16; ++bits) {
        const bool text = bits & 1, choices = bits & 2, end = bits & 4, backlog = bits & 8;
        // Written straight into the context, which tells nobody, so it is set before the callbacks
        // that make the HUD work out the buttons again.
        Context().chapterEndVisible = end;
        Callbacks().ChoicesVisible(choices);
        Callbacks().OnBacklogVisible(backlog);
        Callbacks().TextBoxVisible(text);
        const bool expected = (text || choices || end) && !backlog;
        EXPECT_EQ(menu->buttons, expected) << "text " << text << " choices " << choices << " end " << end
                                           << " backlog " << backlog;
        // The pause follows the backlog alone, whatever the other three conditions are.
        EXPECT_EQ(story::Engine::Instance().IsPaused(), backlog) << "the backlog holds the story";
    }
}

TEST_F(StoryHudTest, PausingHidesTheMenuHubAndAHeldTextBoxRefusesToHide) {
    Init();
    Callbacks().OnPause(true);
    Callbacks().OnPause(false);
    // The two header entries come from Init, as the log was not cleared; the pause adds the last
    // two.
    EXPECT_EQ(menu->Joined(), "Ruby(off) Ticket(off) Menu(off) Menu(on)");

    // The request to hide comes through the presenter, as it would from the story, and the refusal
    // has to show in three places: the widget, the context's flag and the floating buttons.
    Context().overrideTextBoxVisible = true;
    hud->Presenter().SetTextBoxVisible(false);
    EXPECT_TRUE(Shown("StoryUI/TextBox")) << "a chat holds the text box";
    EXPECT_TRUE(Context().textboxVisible);
    EXPECT_EQ(menu->buttons, true);
    Callbacks().OnEpisodeEnd("end");  // does nothing
}

// StartGame ignores its callbacks, so the game does not end by itself and stays running until it
// is left through Exit, which is counted.
struct FakeMinigame final : app::IMinigame {
    int exits = 0;
    std::string Name() const override { return "slots"; }
    void StartGame(app::MinigameRequestResult, std::function<void()>, std::function<void()>) override {}
    void Exit() override { ++exits; }
    void SetAvailable(bool) override {}
    void SetPoints(int) override {}
};

// One press deals with one thing, in the order of the test's name, and the handler returns true
// for the first three. Each is opened and closed in turn, while auto mode is on from the start.
TEST_F(StoryHudTest, TheBackKeyLeavesAMinigameThenClosesTheBacklogThenADialogThenStopsAutoMode) {
    // The registry is static and outlives a single test, so it is emptied before the fake game is
    // put in.
    app::MinigameRegistry::ResetForTests();
    FakeMinigame game;
    app::MinigameRegistry::Register(game);
    transcript->Clear();
    Init();
    // Auto mode is read from a Content component, so this test needs the engine's host and content
    // objects in the world.
    platform::World::Current().CreateObject("Story")->AddComponent<story::EngineHost>();
    auto& content = *platform::World::Current().CreateObject("Content")->AddComponent<story::Content>();
    story::Engine::Instance().SetAutoMode(true);
    ASSERT_TRUE(content.AutoMode());

    app::MinigameRegistry::StartGame("slots", nullptr, nullptr, nullptr);
    ASSERT_TRUE(app::MinigameRegistry::IsRunning());
    EXPECT_TRUE(menu->backHandler());
    EXPECT_EQ(game.exits, 1);
    EXPECT_FALSE(app::MinigameRegistry::IsRunning());

    // The backlog is only reported as open here. The back key then has to bring both the context's
    // flag and the engine's pause back, which the next two checks look at.
    Callbacks().OnBacklogVisible(true);
    EXPECT_TRUE(menu->backHandler());
    EXPECT_FALSE(Context().backlogVisible) << "the backlog's close reports back";
    EXPECT_FALSE(story::Engine::Instance().IsPaused()) << "and the story goes on";

    bool answered = false;
    hud->Presenter().ShowMessage("", "A story message", [&] { answered = true; });
    EXPECT_TRUE(menu->backHandler());
    EXPECT_TRUE(answered) << "the topmost story dialog went";

    // Auto mode is stopped by this press, but that does not count as using the key, so the result
    // is false and the caller may still act on it.
    EXPECT_FALSE(menu->backHandler()) << "nothing left: the key is not used";
    EXPECT_FALSE(content.AutoMode());
    // The game is a local of this test, so the registry must let go of it before it is destroyed.
    app::MinigameRegistry::Unregister(game);
}

}  // namespace
}  // namespace plotwave::ui::hud
