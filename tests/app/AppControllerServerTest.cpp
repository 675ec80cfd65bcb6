// The start sequence against the in-process stand-in server with the sample drama as the build made it, headless:
// the real game service, resource provider (downloads over loopback into the data folder), save store, story files
// and engine with its dialogue module; the menu, the story HUD and the loading screen are recording stand-ins, and
// the story UI is a recording view. From launch to the first line, then a second launch that downloads nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "app/AppController.h"
#include "app/AppControllerFakes.h"
#include "server/api/GameServiceHarness.h"
#include "story/Content.h"
#include "story/EngineHost.h"
#include "story/StoryFileLoader.h"
#include "story/StoryUIFakes.h"

namespace plotwave::app::testing {
namespace {

namespace fs = std::filesystem;
using server::testing::SampleFixture;
using tools::sim::testing::kGuid;
using tools::sim::testing::kSecret;
using tools::sim::testing::kUuid;
using tools::sim::testing::SimWorld;

class DeviceSignIn final : public ISignInFront {
public:
    std::string Uuid() const override { return kUuid; }
    std::string Guid() const override { return kGuid; }
    void AuthGPG(std::function<void(const std::optional<std::string>&)> onFinished) override { onFinished(std::nullopt); }
};

// The chapters' story and scene files as the build made them. The resource list leaves them out (the manifest's
// file list drops every chapter's "path" and "canvas"), so the current provider cannot serve them; until it can,
// the launches read them from the built sample's content store.
StoryFiles SampleStoryFiles(std::shared_ptr<std::vector<std::string>> loaded) {
    // Held by shared_ptr because both loaders below keep a copy of `read`, and they live on after
    // this function has returned.
    auto byName = std::make_shared<std::map<std::string, std::string>>();
    for (const auto& file : SampleFixture().content) (*byName)[file.name] = file.md5;
    auto read = [byName, loaded](std::string_view name) {
        // Logged before the lookup, so a name the sample doesn't have still shows up in the list
        // the test compares.
        loaded->emplace_back(name);
        std::vector<std::uint8_t> bytes;
        auto it = byName->find(std::string(name));
        if (it == byName->end()) return bytes;
        // The content folder names its files by md5, so the story path has to go through the map
        // first. A file that can't be opened gives no bytes, the same result as an unknown name,
        // and both loaders turn that into a null pointer.
        std::ifstream in(server::testing::SampleFolder() / "content" / it->second, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return bytes;
    };
    StoryFiles files;
    // `done` is called before loadScene returns; loadChapter does the same. The caller gets its
    // answer inside its own call, not on a later frame.
    files.loadScene = [read](std::string_view path, std::function<void(std::shared_ptr<story::Scene2DData>)> done) {
        auto bytes = read(path);
        done(bytes.empty() ? nullptr : story::StoryFileLoader::ReadScene2DData(bytes));
    };
    files.loadChapter = [read](std::string_view path, std::function<void(std::shared_ptr<story::Chapter>)> done) {
        auto bytes = read(path);
        done(bytes.empty() ? nullptr : story::StoryFileLoader::ReadChapter(bytes));
    };
    return files;
}

// One device: its data folder, settings and texts outlive the launches; each launch has its own engine, dialogue
// module, stand-ins and controller.
class ServerLaunchTest : public ::testing::Test {
protected:
    // Declared first because the members below build their paths from it. Members are destroyed in
    // reverse order, so the folder also outlasts the store and settings that point into it.
    plotwave::testing::TempDir device_{"appctl-device"};
    platform::Folders::Scoped folders_{platform::Folders::RootedIn(device_.Path())};
    storage::UserDataStore::Scoped store_{storage::UserDataStore(device_.Path() / "data")};
    platform::Settings::Scoped prefs_{std::make_shared<platform::Settings>(device_.Path() / "settings.json")};
    LocalizedText::Scoped texts_;
    resources::ResourceProvider::Scoped provider_;
    platform::UrlOpener::Scoped opener_{std::make_shared<platform::RecordingUrlOpener>()};
    // The callback replaces the default fixture with the built sample. The server lives as long as
    // the test, so its call log and request counts run on across both launches.
    SimWorld sim_{SimWorld::DefaultOptions(), [](tools::sim::SimFixture& f) { f = SampleFixture(); }};

    struct Launch {
        story::Engine::Scoped engine;
        std::shared_ptr<story::test::RecordingStoryUI> view = std::make_shared<story::test::RecordingStoryUI>();
        std::shared_ptr<RecordingLoadingScreen> loading = std::make_shared<RecordingLoadingScreen>();
        std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
        // Not owned: `hud` and `analytics` are set when the controller runs the matching factory,
        // which hands the object itself over. They are null until then and must not be used once
        // `app` is gone.
        RecordingStoryHud* hud = nullptr;
        FakeAnalytics* analytics = nullptr;
        std::unique_ptr<AppController> app;
        platform::SceneObject* story = nullptr;

        // The controller goes first, while the view, the story object and the engine it works with
        // still exist. The view is set through a static call, so it is cleared here or it would
        // carry over into the next launch. The engine, as the first member, is destroyed last.
        ~Launch() {
            app.reset();
            story::Content::SetView(nullptr);
            if (story) story->Destroy();
        }
    };

    // Returns a pointer rather than a value because the factories capture the launch's address,
    // which must not change.
    std::unique_ptr<Launch> StartLaunch() {
        auto launch = std::make_unique<Launch>();
        launch->story = platform::World::Current().CreateObject("Story");
        launch->story->AddComponent<story::EngineHost>();
        launch->story->AddComponent<story::Content>();
        story::Content::SetView(launch->view);

        AppControllerParts parts;
        parts.packageName = tools::sim::testing::kPackage;
        parts.storeDetailsHost = "store.example.test";
        parts.makeSignIn = [] { return std::make_unique<DeviceSignIn>(); };
        parts.makeAds = [](const std::string&) { return nullptr; };
        parts.makeAnalytics = [l = launch.get()] {
            auto front = std::make_unique<FakeAnalytics>();
            // The raw pointer is taken before ownership passes to the caller, so the test can read
            // the recordings later.
            l->analytics = front.get();
            return front;
        };
        parts.makeGameService = [this](const std::string& package, const std::string& uuid, const std::string& guid,
                                       IAnalyticsFront&) {
            server::GameServiceConfig config;
            config.apiUrl = sim_.Server().ApiUrl();
            config.tokenUrl = sim_.Server().TokenUrl();
            config.clientSecret = kSecret;
            config.appVersion = "1.0.0";
            config.deviceName = "Desk";
            config.countryCode = "JP";
            return MakeGameServiceFront(
                std::make_unique<server::GameService>(package, uuid, guid, nullptr, std::move(config)));
        };
        parts.makeStoryHud = [l = launch.get()](IAnalyticsFront&) {
            auto hud = std::make_unique<RecordingStoryHud>();
            l->hud = hud.get();
            return hud;
        };
        parts.makeMainMenu = [l = launch.get()](IAnalyticsFront&) { return l->menu; };
        parts.loading = launch->loading;
        // Replaces the previous launch's screen instead of adding to it. These are plain pointers,
        // so RunUntil may only be called while the latest launch is alive.
        loadings_ = {launch->loading.get()};
        parts.files = SampleStoryFiles(storyFiles_);
        launch->app = std::make_unique<AppController>(std::move(parts));
        return launch;
    }

    // Frames until `done`; the player closes every announcement that shows meanwhile.
    bool RunUntil(const std::function<bool()>& done) {
        return sim_.RunUntil([&] {
            // Closed before `done` is asked, so the condition sees the state after the closing.
            for (auto* loading : loadings_) loading->CloseAnnouncements();
            return done();
        });
    }
    std::vector<RecordingLoadingScreen*> loadings_;

    // Shared by all launches and never cleared, so an exact comparison holds only for the first
    // launch; a second one appends its own loads.
    std::shared_ptr<std::vector<std::string>> storyFiles_ = std::make_shared<std::vector<std::string>>();

    // Names only, without descending into subfolders. A folder that doesn't exist sets the error
    // code and gives an empty set instead of throwing.
    std::set<std::string> CachedFiles() const {
        std::set<std::string> names;
        const fs::path folder = device_.Path() / "data" / "data" / tools::sim::testing::kPackage;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            names.insert(it->path().filename().string());
        return names;
    }

    // A running total over both launches, so only the difference between two readings has a
    // meaning.
    int ContentRequests() {
        int count = 0;
        for (const auto& file : SampleFixture().content) count += sim_.Server().ContentRequests(file.md5);
        return count;
    }
};

TEST_F(ServerLaunchTest, FromLaunchToTheFirstLineAndASecondLaunchThatDownloadsNothing) {
    std::string firstLine;
    {
        auto launch = StartLaunch();
        // Two seasons and no "ep_count" yet: the season selection opens on a first run.
        ASSERT_TRUE(RunUntil([&] { return launch->menu->seasonSelections > 0 || !launch->loading->messages.empty(); }));
        ASSERT_TRUE(launch->loading->messages.empty()) << launch->loading->messages[0].text;
        ASSERT_TRUE(launch->menu->seasons);
        ASSERT_EQ(launch->menu->seasons->size(), 2u);
        EXPECT_EQ(launch->menu->languages, std::vector<std::string>{"English"});
        EXPECT_EQ(storage::LocalUserSettings::Read("cfg.dat")->language, "English");
        EXPECT_TRUE(storage::UserDataStore::Read("lang.dat")) << "the texts are kept for the next run";
        EXPECT_EQ(LocalizedText::Resolve(LocalizedText("DEFAULT_FEMALE_NAME")), "Alex");
        // A copy, so the callback stays valid even if selecting a season makes the menu replace
        // its list.
        auto first = (*launch->menu->seasons)[0];
        first.select();

        // A new player has no nickname: the name input, answered with a name.
        ASSERT_TRUE(RunUntil([&] { return launch->menu->nameInputs > 0 || !launch->loading->messages.empty(); }));
        ASSERT_TRUE(launch->loading->messages.empty()) << launch->loading->messages[0].text;
        EXPECT_EQ(launch->hud->inits, 1);
        EXPECT_FALSE(launch->analytics->downloads.empty()) << "the chapter's files were fetched";
        EXPECT_FALSE(CachedFiles().empty());
        launch->menu->onNameEntered(std::string("Kai"));

        ASSERT_TRUE(RunUntil([&] { return launch->view->Count("SetText(") > 0; })) << launch->view->Joined();
        EXPECT_FALSE(launch->loading->visible);
        EXPECT_EQ(story::Engine::Instance().Variables().at("player"), "Kai");
        EXPECT_EQ(launch->app->SaveStore()->GetSaveData()->nickName, "Kai");
        // The fallback of -1 makes a key that was never written fail the check.
        EXPECT_EQ(platform::Settings::Current().GetInt("ep_count", -1), 2);
        // An entry that matches is never empty, so an empty `firstLine` means none was found yet
        // and later lines can't overwrite it.
        for (const auto& entry : launch->view->log)
            if (entry.starts_with("SetText(") && firstLine.empty()) firstLine = entry;
        // Checks order as well as content: the scene is loaded before the chapter, each exactly
        // once.
        EXPECT_EQ(*storyFiles_, (std::vector<std::string>{"scenes/ep1-ch1.bytes", "chapters/ep1-ch1.bytes"}));
        // Saved explicitly before the launch is torn down, so the second launch doesn't depend on
        // teardown to write the progress.
        launch->app->SaveStore()->Save();
    }

    ASSERT_FALSE(firstLine.empty());
    const int contentBefore = ContentRequests();
    const auto cached = CachedFiles();
    // One call can carry several operations, hence the inner loop. The log is never reset, so this
    // is the baseline for the recount at the end.
    const int i18nBefore = [&] {
        int n = 0;
        for (const auto& call : sim_.Server().Calls())
            for (const auto& op : call.operations) n += op == "070002" ? 1 : 0;
        return n;
    }();
    {
        auto launch = StartLaunch();
        // The wait also ends on the prompts and messages that must not appear, so a wrong turn is
        // reported by the matching check below rather than as a timeout.
        ASSERT_TRUE(RunUntil([&] {
            return launch->view->Count("SetText(") > 0 || !launch->loading->messages.empty() ||
                   launch->menu->nameInputs > 0 || launch->menu->seasonSelections > 0;
        }));
        EXPECT_TRUE(launch->loading->messages.empty());
        EXPECT_EQ(launch->menu->seasonSelections, 0) << "the stored season is taken";
        EXPECT_EQ(launch->menu->nameInputs, 0) << "the nickname is known";
        std::string again;
        for (const auto& entry : launch->view->log)
            if (entry.starts_with("SetText(") && again.empty()) again = entry;
        EXPECT_EQ(again, firstLine) << "the second launch starts where the first one stood";
        EXPECT_TRUE(launch->analytics->downloads.empty()) << "nothing to download";
        EXPECT_TRUE(launch->loading->sizes.empty());
    }
    EXPECT_EQ(ContentRequests(), contentBefore) << "no content was fetched again";
    // Compares names, so it catches files added or removed; a file fetched again under the same
    // name would show in the request count above.
    EXPECT_EQ(CachedFiles(), cached);
    int i18nAfter = 0;
    // Counts the whole log again, first launch included, so the totals match only if the second
    // launch sent no such operation.
    for (const auto& call : sim_.Server().Calls())
        for (const auto& op : call.operations) i18nAfter += op == "070002" ? 1 : 0;
    EXPECT_EQ(i18nAfter, i18nBefore) << "the kept texts are current";
}

}  // namespace
}  // namespace plotwave::app::testing
