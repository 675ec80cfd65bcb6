// A paid choice of a chapter played by the real engine on the real story UI, priced and bought by the story HUD
// through the real presenter and game service against the stand-in server: bought once, its fixed variable set,
// the choice taken.
#include <gtest/gtest.h>

#include "platform/render/RecordingDevice.h"
#include "server/api/GameServiceHarness.h"
#include "story/Content.h"
#include "story/EngineTestSupport.h"
#include "story/EngineHost.h"
#include "story/InputPointerSource.h"
#include "ui/hud/HudFixture.h"
#include "ui/story/StoryLayouts.h"

namespace plotwave::ui::hud {
namespace {

using story::test::MakeChapter;
using story::test::State;
using story::test::TextAt;
using story::test::With;

// A choice without a purchase keeps its purchaseID unset instead of holding an empty string, as
// the free choice of a chapter would.
std::shared_ptr<story::commands::ui::Choice> Option(std::string id, std::string text, std::string next,
                                                    std::string purchase) {
    auto choice = With<story::commands::ui::Choice>(std::move(id), 0);
    choice->text = std::move(text);
    choice->nextID = std::move(next);
    if (!purchase.empty()) choice->purchaseID = std::move(purchase);
    return choice;
}

// Runs in three stages: a logged-in server session with known balances, then the UI, HUD and
// engine on top of it, then two taps on the paid choice and a look at the account, the engine, the
// save and the screen. The HUD's effects are gathered in `app`, whose order is part of what is
// checked.
TEST(PaidChoiceAgainstServer, APaidChoiceIsBoughtOnceItsVariableSetAndTheChoiceTaken) {
    // The harness's world is the one everything below lives in.
    server::testing::ServiceHarness harness([](tools::sim::SimFixture& f) { f = server::testing::SampleFixture(); });
    ASSERT_FALSE(harness.SelectAndLogin().failure);
    server::GameService& service = harness.Service();
    // Progress has to be loaded before the products are asked for. The save that comes with it is
    // ignored, because the test puts its own record into the save store further down.
    ASSERT_FALSE(harness.Run([&](auto ok, auto fail) {
        service.LoadGameProgress("ep1", [ok](server::SavePtr) { ok(); }, fail);
    }));
    std::string productId;
    // The id of the first product is copied out in the callback and checked right afterwards, so
    // the answer is expected within the call. at(0) throws on an empty list instead of reading
    // past it.
    service.GetLocalProducts([&](std::vector<server::LocalProduct> p) { productId = p.at(0).id; },
                             [](std::string text) { FAIL() << text; });
    ASSERT_FALSE(productId.empty());
    // The 500 rubies are the base of the later sum: one purchase at 30 leaves 470, two would leave
    // 440.
    harness.Server().SetBalances(tools::sim::testing::kUuid, 5, 500, 0);

    // The device, engine, input, metrics and texts are scoped locals set up before the UI is
    // built, and they are undone in reverse order when the test ends.
    platform::RecordingDevice device{{1080, 1920}};
    platform::ScopedDevice scopedDevice{device};
    story::Engine::Scoped engine;
    platform::Input::Scoped input{std::make_shared<platform::Input>()};
    ui::test::MetricsScope metrics{std::make_shared<platform::MonospaceMetrics>()};
    app::LocalizedText::Scoped texts;
    platform::Input::Current().SetScreenSize(1080, 1920);
    platform::World::Current().CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
    GameUIView* view = StoryLayouts::BuildStoryUI(ui::test::UiFolder());
    ASSERT_NE(view, nullptr);
    if (auto* fx = view->GetComponent<GraphicRaycasterFX>()) fx->effectEnabled = false;
    platform::ui::UiTestDriver driver;
    driver.Frame();

    plotwave::testing::RecordingAnalytics analytics;
    StoryHud hud(&analytics);
    auto menu = std::make_shared<test::RecordingMenu>();
    // The recording menu judges the price by its own amounts and knows nothing of the server
    // account, so it is given the same 500.
    menu->rubies = 500;
    auto save = std::make_shared<storage::SaveStore>(&story::Engine::Instance());
    save->Load("user", "");
    auto record = std::make_shared<storage::SaveData>();
    record->episodeId = "ep1";
    record->chapterId = "ch1";
    save->SetSaveData(record);
    auto transcript = std::make_shared<story::Transcript>();
    // Both the success and the error action write here, so a non-empty list also serves as the
    // sign that the purchase was answered.
    std::vector<std::string> app;
    hud.Init(
        test::TwoEpisodes(), [&] { app.push_back("upload"); }, [&] { app.push_back("play"); },
        GameServiceHud::Over(&service), menu, save, transcript,
        [&](const server::UserState& user) { app.push_back("status(" + std::to_string(user.ruby) + ")"); },
        [&](std::string text, std::function<void()>) { app.push_back("error(" + text + ")"); });

    story::Engine::Instance().SetPointerSource(story::InputPointerSource());
    platform::World::Current().CreateObject("Story")->AddComponent<story::EngineHost>();
    platform::World::Current().CreateObject("Content")->AddComponent<story::Content>();
    // Ask offers a free way to Walk and a priced way to Sail. Each target has its own text, so the
    // text box at the end shows which one was taken.
    story::Engine::Instance().SetChapter(
        MakeChapter("ch1", {State("Ask", {TextAt("t1", 0, "Which way?"), Option("c1", "Walk", "Walk", ""),
                                          Option("c2", "Sail", "Sail", productId)}),
                            State("Walk", {TextAt("w1", 0, "On foot, then.")}),
                            State("Sail", {TextAt("s1", 0, "Worth every ruby.")})}),
        nullptr);
    story::Engine::Instance().LoadAt(std::nullopt);
    // The question needs some frames to come up; the size check after it guards the indexing of
    // Choices()[1].
    driver.Frames(4);
    QuestionUI& questions = *view->Questions();
    ASSERT_EQ(questions.Choices().size(), 2u);
    EXPECT_EQ(questions.Choices()[1]->_priceText->GetText(), "30");

    // Canvases are brought up to date first so that the rectangle is current, then its centre is
    // turned from canvas into screen coordinates. Index 0 is Walk and 1 is Sail.
    const auto tapChoice = [&](size_t n) {
        platform::ui::Canvas::ForceUpdateCanvases();
        const platform::Rect r = questions.Choices()[n]->Owner().GetComponent<platform::ui::RectTransform>()->WorldRect();
        driver.TapAt(view->_canvas->CanvasToScreenPoint({r.x + r.width / 2, r.y + r.height / 2}));
    };
    tapChoice(1);
    tapChoice(1);  // a second tap while the purchase runs
    // The answer comes through the harness, so the harness is run until the HUD has reported
    // something, be it success or error.
    ASSERT_TRUE(harness.RunUntil([&] { return !app.empty(); })) << "no purchase answer";
    driver.Frames(4);
    // Typing gets at most 60 frames, so text that does not finish ends in a failed check instead
    // of an endless loop.
    for (int i = 0; i < 60 && !hud.Presenter().IsTypingDone(); ++i) driver.Frame();

    const auto account = harness.Server().Account(tools::sim::testing::kUuid);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->bought.at(productId), 1) << "bought once";
    EXPECT_EQ(account->status.ruby, 470);
    EXPECT_EQ(harness.CallsWith("080002"), 1);
    EXPECT_EQ(story::Engine::Instance().GetFixedVariables()[productId], "1");
    // The status comes from the purchase answer and the upload from taking the choice, so this
    // order shows that the choice waited for the purchase.
    EXPECT_EQ(app, (std::vector<std::string>{"status(470)", "upload"})) << "the choice was taken and saved";
    // The saved command is the choice's target, not its own id c2, which goes to the analytics
    // instead.
    EXPECT_EQ(save->GetSaveData()->commandId, "Sail");
    EXPECT_EQ(analytics.Events(), std::vector<std::string>{"metric choice c2"});
    EXPECT_EQ(view->TextBox()->CurrentText()->GetText(), "Worth every ruby.");
    EXPECT_FALSE(hud.Presenter().PurchaseRunning());
}

}  // namespace
}  // namespace plotwave::ui::hud
