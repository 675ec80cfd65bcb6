// The sample drama as the build made it, served by the stand-in server to the real game service: the resource list
// it answers after the login holds every chapter's story and scene file, and the player's manifest download
// provider, set up over that list as the app sets it up, fetches each chapter's assets into its cache and serves
// the story and scene files readable through the story file loader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "resources/ManifestResourceProvider.h"
#include "scene2d/SceneRecords.h"
#include "server/api/GameServiceHarness.h"
#include "story/Commands.h"
#include "story/StoryFileLoader.h"
#include "support/TempDir.h"
#include "tools/storybuild/StoredLists.h"

namespace plotwave::tools::storybuild {
namespace {

using server::testing::SampleFixture;
using server::testing::ServiceHarness;

// The entries the app gives its provider: the list's name, hash, address, key and size.
std::vector<resources::ManifestEntry> EntriesOf(const std::vector<server::ResourceFile>& files) {
    std::vector<resources::ManifestEntry> entries;
    for (const auto& file : files) entries.push_back(server::ToManifestEntry(file));
    return entries;
}

// The description ids the chapter's objects are added from.
std::set<std::string> AddedDescriptions(const story::Chapter& chapter) {
    std::set<std::string> ids;
    for (const auto& state : Items(chapter.states))
        for (const auto& command : Items(state->commands))
            if (auto* add = dynamic_cast<story::commands::scene::AddObject*>(command.get()))
                ids.insert(add->descriptionID.value_or(""));
    return ids;
}

TEST(SampleOverTheStandInServer, EveryChaptersStoryAndSceneFileIsListedFetchedAndReadable) {
    scene2d::RegisterSceneRecords();
    ServiceHarness harness([](sim::SimFixture& f) { f = SampleFixture(); });
    server::testing::LoginOutcome login = harness.SelectAndLogin();
    ASSERT_TRUE(login.drama) << login.failure.value_or("no drama");

    std::vector<server::ResourceFile> files;
    ASSERT_FALSE(harness.Run([&](auto ok, auto fail) {
        harness.Service().DownloadResourcesList(
            [&files, ok](std::vector<server::ResourceFile> list) {
                files = std::move(list);
                ok();
            },
            fail);
    }));
    std::set<std::string> listed;
    for (const auto& file : files) listed.insert(file.name);

    plotwave::testing::TempDir cacheFolder("sample-cache");
    auto provider = std::make_shared<resources::ManifestResourceProvider>(EntriesOf(files), true,
                                                                          cacheFolder.Path().string(), std::nullopt);
    resources::ResourceProvider::Scoped current(provider);

    size_t chapters = 0;
    for (const auto& episode : Items(login.drama->episodes)) {
        for (const auto& chapter : Items(episode->chapters)) {
            SCOPED_TRACE(chapter->id.value_or(""));
            ++chapters;
            ASSERT_TRUE(chapter->path);
            const std::string* sceneFile = chapter->modules.Find("Scene2D");
            ASSERT_TRUE(sceneFile);
            EXPECT_TRUE(listed.contains(*chapter->path)) << "the story file is in the resource list";
            EXPECT_TRUE(listed.contains(*sceneFile)) << "the scene file is in the resource list";

            // The chapter's download, as the app runs it before the chapter starts.
            const std::vector<std::string> assets(Items(chapter->assets).begin(), Items(chapter->assets).end());
            EXPECT_THAT(assets, ::testing::IsSupersetOf({*chapter->path, *sceneFile}));
            bool finished = false;
            int doneKb = -1, totalKb = -1;
            provider->Download(
                assets,
                [&](int done, int total, bool, bool end) {
                    doneKb = done, totalKb = total;
                    finished = finished || end;
                },
                0);
            ASSERT_TRUE(harness.RunUntil([&] { return finished; }));
            EXPECT_EQ(doneKb, totalKb);
            EXPECT_TRUE(provider->GetMissingEntries(assets).empty()) << "every asset is in the cache";

            std::shared_ptr<story::Chapter> story;
            std::shared_ptr<story::Scene2DData> scene;
            int answers = 0;
            story::StoryFileLoader::LoadChapter(*chapter->path, [&](std::shared_ptr<story::Chapter> c) {
                story = std::move(c);
                ++answers;
            });
            story::StoryFileLoader::LoadScene2DData(*sceneFile, [&](std::shared_ptr<story::Scene2DData> s) {
                scene = std::move(s);
                ++answers;
            });
            ASSERT_TRUE(harness.RunUntil([&] { return answers == 2; }));
            ASSERT_TRUE(story);
            ASSERT_TRUE(scene && scene->descriptions);
            EXPECT_EQ(story->id, chapter->id);
            EXPECT_FALSE(Items(story->states).empty());
            std::set<std::string> described;
            for (const auto& description : *scene->descriptions)
                if (description && description->id) described.insert(*description->id);
            const std::set<std::string> added = AddedDescriptions(*story);
            EXPECT_FALSE(added.empty());
            for (const std::string& id : added) EXPECT_TRUE(described.contains(id)) << "the scene describes " << id;
        }
    }
    EXPECT_EQ(chapters, 5u);

    // The story files came from the content store once each and are served from the cache from then on.
    for (const auto& file : files) {
        if (!file.name.starts_with("chapters/") && !file.name.starts_with("scenes/")) continue;
        if (file.name.ends_with(".remap")) continue;
        EXPECT_EQ(harness.Server().ContentRequests(file.hash), 1) << file.name;
    }
}

}  // namespace
}  // namespace plotwave::tools::storybuild
