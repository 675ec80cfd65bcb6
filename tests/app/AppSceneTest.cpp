// The production app scene built headless into a test world: the story world objects, the screens, the
// minigame, the controller with its real fronts and menu adapter, and the quit handshake.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppController.h"
#include "app/AppScene.h"
#include "app/MainMenuAdapter.h"
#include "app/StoryHudAdapter.h"
#include "app/services/AnalyticsService.h"
#include "app/services/GameServiceAnalytics.h"
#include "app/core/BuildConfig.h"
#include "app/core/MinigameRegistry.h"
#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "platform/prefs/Settings.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneTransitions.h"
#include "scene2d/nodes/BreathNode.h"
#include "scene2d/nodes/DragonbonesNode.h"
#include "scene2d/nodes/ImageNode.h"
#include "scene2d/nodes/ImageScrollNode.h"
#include "scene2d/nodes/SpineNode.h"
#include "scene2d/nodes/VideoNode.h"
#include "storage/UserDataStore.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/Transcript.h"
#include "storage/SaveStore.h"
#include "support/TempDir.h"
#include "ui/dialogs/LoadingUI.h"
#include "ui/menu/MenuUI.h"
#include "ui/story/GameUIView.h"

namespace plotwave::app {
namespace {

// Builds the production scene inside a private world and checks what the build leaves behind, then
// exercises the menu, story HUD and analytics adapters. Each test gets fresh process-wide
// instances of the world, folders, user data, settings, texts, engine and 2D scene. Members are
// built from top to bottom and destroyed in reverse, so the temp directory that the paths point
// into comes first and goes last. A test's scene is a local variable and dies before the fixture's
// world.
class AppSceneTest : public ::testing::Test {
protected:
    // The registry is static and building a scene adds a minigame to it, so it is reset on both
    // sides of a test. Otherwise a name left by one test would satisfy the next one's check for
    // "slot".
    AppSceneTest() { MinigameRegistry::ResetForTests(); }
    ~AppSceneTest() override { MinigameRegistry::ResetForTests(); }

    plotwave::testing::TempDir dir_{"appscene"};
    platform::ScopedWorld world_;
    platform::Folders::Scoped folders_{platform::Folders::RootedIn(dir_.Path())};
    storage::UserDataStore::Scoped store_{storage::UserDataStore(dir_.Path() / "data")};
    platform::Settings::Scoped prefs_{std::make_shared<platform::Settings>(dir_.Path() / "settings.json")};
    BuildConfig::Scoped config_{std::make_shared<BuildConfig>()};
    LocalizedText::Scoped texts_;
    story::Engine::Scoped engine_;
    scene2d::Scene2D::Scoped scene2d_;
};

TEST_F(AppSceneTest, BuildsTheStoryWorldTheScreensAndTheControllerAndQuitsWhenNoUploadRuns) {
    AppSceneOptions options;
    // Neither audio nor the start sequence is switched on. The null main menu checked further down
    // relies on the sequence not having taken its first menu step.
    options.openAudio = false;
    options.startAtOnce = false;
    std::unique_ptr<AppScene> scene = BuildAppScene(platform::World::Current(), options);
    ASSERT_TRUE(scene);
    auto& world = platform::World::Current();
    EXPECT_TRUE(world.FindObject("Story"));
    EXPECT_TRUE(world.FindComponent<scene2d::Scene2D>());
    EXPECT_TRUE(world.FindComponent<scene2d::DragonbonesNode>());
    EXPECT_TRUE(world.FindComponent<scene2d::VideoNode>());
    {
        // A handler without its shader makes materials that draw nothing: the pictures would not show.
        auto* image = world.FindComponent<scene2d::ImageNode>();
        auto* scroll = world.FindComponent<scene2d::ImageScrollNode>();
        ASSERT_TRUE(image && scroll);
        ASSERT_TRUE(image->_shader);
        EXPECT_EQ(image->_shader->Name(), "Scene2D/Image");
        ASSERT_TRUE(scroll->_shader);
        EXPECT_EQ(scroll->_shader->Name(), "Scene2D/ImageScroll");
        // Identity, not equal content: the scroll node must refer to the one image node found in
        // this world.
        EXPECT_EQ(scroll->_imageNode.Get(), image);
        EXPECT_TRUE(world.FindComponent<scene2d::VideoNode>()->_shader);
        EXPECT_TRUE(world.FindComponent<scene2d::SpineNode>()->_shader);
        EXPECT_TRUE(world.FindComponent<scene2d::DragonbonesNode>()->_shader);
        EXPECT_TRUE(world.FindComponent<scene2d::BreathNode>()->_shader);
    }
    auto* transitions = world.FindComponent<scene2d::SceneTransitions>();
    ASSERT_TRUE(transitions);
    // Addresses are listed so that the overlay references are not copied; the braced list needs
    // the four members to have one type.
    for (const auto* overlay : {&transitions->_fadeTransition, &transitions->_maskTransition,
                                &transitions->_blendTransition, &transitions->_shaderTransition}) {
        ASSERT_TRUE(overlay->Get()) << "every kind of scene transition has its overlay";
        EXPECT_TRUE(overlay->Get()->_shader) << "with its shader";
    }
    EXPECT_TRUE(transitions->_overlayCamera.Get());
    EXPECT_TRUE(ui::MenuUI::Instance()) << "the menu hub";
    EXPECT_TRUE(ui::LoadingUI::Instance()) << "the loading screen";
    EXPECT_TRUE(ui::GameUIView::Instance()) << "the story UI";
    const auto names = MinigameRegistry::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "slot"), names.end()) << "the jackpot registered";
    EXPECT_TRUE(scene->Controller().GameServiceFront().Service()) << "the real game service";
    EXPECT_FALSE(scene->Controller().MainMenu()) << "made by the first menu step";

    IStoryHud& hud = scene->Controller().StoryHudFront();
    EXPECT_TRUE(dynamic_cast<StoryHudAdapter*>(&hud)) << "the story HUD of the user interface";
    // The language goes in under its display name, and the mode is switched on and off again to
    // show that it follows the latest call.
    hud.SetLanguage("日本語");
    EXPECT_TRUE(hud.IsJapaneseMode());
    hud.SetLanguage("English");
    EXPECT_FALSE(hud.IsJapaneseMode());

    world.Loop().Step(1.0 / 30);
    // ReadyToExit needs a quit request as well as no upload running: with nothing in flight it is
    // still false here, and it turns true after the request.
    EXPECT_FALSE(scene->QuitRequested());
    EXPECT_FALSE(scene->ReadyToExit());
    scene->RequestQuit();
    scene->RequestQuit();
    EXPECT_TRUE(scene->QuitRequested());
    EXPECT_TRUE(scene->ReadyToExit()) << "nothing in flight";
}

// The adapter hands the app's values and hooks to the menu controller's fields in the menu's own terms.
TEST_F(AppSceneTest, TheMenuAdapterFillsTheMenuControllersFieldsAndHooks) {
    AppSceneOptions options;
    options.openAudio = false;
    options.startAtOnce = false;
    std::unique_ptr<AppScene> scene = BuildAppScene(platform::World::Current(), options);
    // A second adapter over the scene's menu hub, apart from the controller's, which has none yet.
    // The scene is kept in its variable because the hub comes from it.
    MainMenuAdapter adapter(nullptr, ui::MenuUI::Instance());
    ui::MainMenuController& menu = adapter.Controller();

    auto settings = std::make_shared<storage::LocalUserSettings>();
    adapter.SetSettings(settings);
    adapter.SetLanguages({"English", "日本語"});
    adapter.SetPlayerName("Mika");
    adapter.SetOpenAppDelay(2.5f);
    adapter.SetAppPaused(true);
    // An empty list is a known answer with no banners, unlike an unset one: the menu's field must
    // be engaged afterwards, and ShowAd below then has nothing to pick.
    adapter.SetBanners(std::vector<server::AdBannerView>{});
    // Shared pointers compare by address, so this demands the very same settings object: a change
    // made in the menu is then a change to the app's settings.
    EXPECT_EQ(menu.settings, settings);
    EXPECT_EQ(menu.languages, (std::vector<std::string>{"English", "日本語"}));
    EXPECT_EQ(menu.playerName, "Mika");
    EXPECT_FLOAT_EQ(menu.openAppDelay, 2.5f);
    EXPECT_TRUE(menu.appPaused);
    ASSERT_TRUE(menu.banners);

    std::vector<std::string> events;
    adapter.SetOnLanguageSelected([&](const std::optional<std::string>& language) {
        events.push_back("language " + language.value_or("<none>"));
    });
    adapter.SetOnSettingsChanged([&](storage::LocalUserSettings&) { events.push_back("settings"); });
    adapter.SetOnEarnPoints([&] { events.push_back("earn"); });
    adapter.SetOnNameEntered([&](const storage::Text& name) { events.push_back("name " + name.value_or("<none>")); });
    menu.onLanguageSelected(std::string("日本語"));
    // A missing choice is passed on as nullopt rather than dropped in the adapter; what to do with
    // it is left to the hook.
    menu.onLanguageSelected(std::nullopt);
    menu.onSettingsChanged(*settings);
    menu.onEarnPoints();
    menu.onNameEntered(std::string("Rin"));
    EXPECT_EQ(events, (std::vector<std::string>{"language 日本語", "language <none>", "settings", "earn", "name Rin"}));

    int done = 0;
    // The continuation must run even without an advert, since a caller may resume the story from
    // it.
    adapter.ShowAd(server::BannerPlacement::AtMenu, [&] { ++done; });
    EXPECT_EQ(done, 1) << "no banner to show: answered at once";
}

// A play context reaches the story HUD in its own terms and makes it the engine's app callbacks.
TEST_F(AppSceneTest, TheStoryHudAdapterStartsAPlayContextOverTheMenuAdapter) {
    AppSceneOptions options;
    options.openAudio = false;
    options.startAtOnce = false;
    std::unique_ptr<AppScene> scene = BuildAppScene(platform::World::Current(), options);
    auto menu = std::make_shared<MainMenuAdapter>(nullptr, ui::MenuUI::Instance());
    auto save = std::make_shared<storage::SaveStore>();
    save->Load("user-1", "English");
    // Cleared first so that the check at the end can succeed through Init alone, not through
    // callbacks left over from before.
    story::Content::SetCallbacks(nullptr);
    scene->Controller().StoryHudFront().Init(std::make_shared<story::DramaData>(), [] {}, [] {}, nullptr, menu, save,
                                             std::make_shared<story::Transcript>(), [](const server::UserState&) {},
                                             [](std::string, std::function<void()>) {});
    EXPECT_TRUE(story::Content::Callbacks());
}

// The game service tells the analytics front which chapter plays through the source it was given.
TEST_F(AppSceneTest, TheGameServicesChapterContextReachesTheAnalyticsFront) {
    auto analytics = std::make_shared<AnalyticsService>();
    auto source = MakeGameServiceAnalytics(analytics);
    storage::OrderedMap<std::string, std::string> choices;
    // The metric below names the choice as "c7" and carries no text. "Go left" can reach the
    // payload only by way of the context set through the source, so finding it shows that the two
    // objects are connected.
    choices["c7"] = "Go left";
    source->SetChapterContext(2, 3, choices);
    analytics->TrackMetric("choice", {"c7"});
    const std::string payload = analytics->TakePayload();
    EXPECT_NE(payload.find("Go left"), std::string::npos) << payload;
}

}  // namespace
}  // namespace plotwave::app
