// The sample drama as CMake built it: the manifest's hashes match the content files, the built files read back
// as what their sources say, the fixture prices the paid choice and serves through the stand-in server; and a
// source with a fault stops the build with its path and writes nothing.

#include "tools/storybuild/StoryBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/codec/Md5.h"
#include "resources/ResourceManifest.h"
#include "storage/BinarySerializer.h"
#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/DramaData.h"
#include "story/ExpressionEvaluator.h"
#include "story/Scene2DData.h"
#include "scene2d/SceneRecords.h"
#include "tools/sim-server/SimWorld.h"
#include "tools/storybuild/RecordJsonCompare.h"
#include "tools/storybuild/StoredLists.h"

namespace plotwave::tools::storybuild {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// Both folders come from macros the build has to define. The tests set the sample's sources beside
// what was built from them.
const fs::path kSource = fs::path(PLOTWAVE_SAMPLES_SOURCE) / "harbor-lights";
const fs::path kBuilt = fs::path(PLOTWAVE_SAMPLES_BUILT) / "harbor-lights";

// A file that cannot be opened gives an empty vector and no error, so callers must notice
// emptiness themselves.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Parsing empty input throws, so a missing source file fails the test instead of comparing
// nothing.
json Json(const fs::path& path) {
    auto bytes = Bytes(path);
    return json::parse(bytes.begin(), bytes.end());
}

// Loads the built manifest before each test and flattens it into one map from resource name to
// content hash. The tests then ask for files by name through Content, though on disk they are
// named by hash.
class BuiltSample : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the tests read scene files back as typed records. It runs for each test, so
        // the registration has to bear being repeated.
        scene2d::RegisterSceneRecords();
        auto xml = Bytes(kBuilt / "manifest.xml");
        manifest = resources::ResourceManifest::Parse(std::string(xml.begin(), xml.end()));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use manifest
        // without checking it again.
        ASSERT_TRUE(manifest) << "the sample was not built into " << kBuilt;
        for (const auto& episode : manifest->episodes) {
            // A file listed by several chapters takes one entry, so the map counts distinct names
            // and not mentions.
            for (const auto& file : episode.assets) hashes[file.path] = file.hash;
            for (const auto& chapter : episode.chapters)
                for (const auto& file : chapter.assets) hashes[file.path] = file.hash;
        }
    }
    // A name the manifest does not list throws from at(), while a listed file that is gone from
    // disk comes back empty.
    std::vector<std::uint8_t> Content(const std::string& name) { return Bytes(kBuilt / "content" / hashes.at(name)); }

    std::optional<resources::ResourceManifest> manifest;
    std::map<std::string, std::string> hashes;  // resource name -> content name
};

// Checks both directions: from the manifest's names to the files, and from the files in the folder
// back to their names.
TEST_F(BuiltSample, TheManifestsHashesMatchTheContentFiles) {
    ASSERT_EQ(manifest->data, "drama.bytes");
    ASSERT_EQ(manifest->episodes.size(), 2u);
    EXPECT_EQ(manifest->episodes[0].chapters.size(), 3u);
    EXPECT_EQ(manifest->episodes[1].chapters.size(), 2u);
    size_t files = 0;
    for (const auto& [name, hash] : hashes) {
        SCOPED_TRACE(name);
        auto bytes = Bytes(kBuilt / "content" / hash);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(platform::Md5::HexOf(bytes), hash);
        ++files;
    }
    // Also covers content files that the manifest does not mention, which the loop above cannot
    // reach.
    for (const auto& entry : fs::directory_iterator(kBuilt / "content"))
        EXPECT_EQ(platform::Md5::HexOf(Bytes(entry.path())), entry.path().filename().string());
    // Distinct names: 1 + 2 + 5 + 2 + 1 + 2 + 1 = 14. A new asset in the sample changes this
    // number.
    EXPECT_EQ(files, 14u);  // drama file, 2 thumbnails, 5 chapters, 2 scenes, a remap, 2 pictures, a sound
    const auto& first = manifest->episodes[0].chapters[0];
    // The manifest's path and canvas keep the source names ending in .json, while the built files
    // are listed and read under names ending in .bytes.
    EXPECT_EQ(first.path, "chapters/ep1-ch1.json");
    EXPECT_EQ(first.canvas, "scenes/ep1-ch1.json");
    ASSERT_EQ(first.metrics.size(), 1u);
    EXPECT_EQ(first.metrics[0].k, "first-choice");
}

// Reads each built file in two ways: as an untyped tree, to compare it with the source member by
// member, and as typed records, to check that the commands and scene data come out as the classes
// the player uses.
TEST_F(BuiltSample, TheBuiltChapterReadsBackEqualToItsSource) {
    auto stored = storage::BinarySerializer::Deserialize(Content("chapters/ep1-ch1.bytes"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(testing::SameAsSource(Json(kSource / "chapters/ep1-ch1.json"), *stored));
    auto chapter = storage::BinarySerializer::Deserialize<story::Chapter>(Content("chapters/ep1-ch1.bytes"));
    ASSERT_TRUE(chapter);
    size_t premium = 0, sounds = 0, ends = 0;
    for (const auto& state : Items(chapter->states))
        for (const auto& command : Items(state->commands)) {
            // Each comparison adds 1 when the command is of that type and 0 otherwise, so one pass
            // counts all three kinds.
            premium += dynamic_cast<story::commands::ui::PremiumChoice*>(command.get()) != nullptr;
            sounds += dynamic_cast<story::commands::audio::PlaySFX*>(command.get()) != nullptr;
            ends += dynamic_cast<story::commands::ui::ChapterEnd*>(command.get()) != nullptr;
        }
    EXPECT_EQ(premium, 1u);
    EXPECT_EQ(sounds, 1u);
    EXPECT_EQ(ends, 1u);
    auto scene = storage::BinarySerializer::Deserialize<story::Scene2DData>(Content("scenes/ep1-ch1.bytes"));
    ASSERT_TRUE(scene && scene->layers && scene->descriptions);
    EXPECT_EQ(scene->width, 1080);
    EXPECT_EQ(scene->layers->size(), 2u);
    ASSERT_EQ(scene->descriptions->size(), 1u);
    EXPECT_EQ(*scene->descriptions->front()->id, "stage");
    auto storedScene = storage::BinarySerializer::Deserialize(Content("scenes/ep1-ch1.bytes"));
    ASSERT_TRUE(storedScene);
    EXPECT_TRUE(testing::SameAsSource(Json(kSource / "scenes/ep1-ch1.json"), *storedScene));
}

// Each route choice stores its own name as text: the chapter's assignments quote what they assign.
TEST_F(BuiltSample, TheRouteChoicesAssignTheirNames) {
    auto chapter = storage::BinarySerializer::Deserialize<story::Chapter>(Content("chapters/ep1-ch1.bytes"));
    ASSERT_TRUE(chapter);
    std::vector<std::string> routes;
    for (const auto& state : Items(chapter->states))
        for (const auto& command : Items(state->commands)) {
            auto* expression = dynamic_cast<story::commands::Expression*>(command.get());
            if (!expression || !expression->expression) continue;
            // A fresh evaluator for each command, so that "route" can come from this expression
            // alone. With a shared one, an expression that set nothing would show the value left
            // by the one before.
            story::ExpressionEvaluator evaluator;
            EXPECT_TRUE(evaluator.Execute(*expression->expression)) << *expression->expression;
            routes.push_back(evaluator.GetValue("route"));
        }
    // Order does not matter, but the number does: a further expression command anywhere in the
    // chapter would add a fourth element and fail here.
    EXPECT_THAT(routes, ::testing::UnorderedElementsAre("lighthouse", "market", "boat"));
}

TEST_F(BuiltSample, TheDramaFileAndTheRemapReadBack) {
    auto drama = storage::BinarySerializer::Deserialize<story::DramaData>(Content("drama.bytes"));
    ASSERT_TRUE(drama);
    EXPECT_EQ(*drama->package, "com.plotwave.sample");
    EXPECT_EQ(*drama->defaultPlayerName, "Alex");
    const auto& episodes = Items(drama->episodes);
    ASSERT_EQ(episodes.size(), 2u);
    // at(0) throws on an empty list, where [0] would be undefined behaviour.
    const auto& first = *Items(episodes[0]->chapters).at(0);
    EXPECT_EQ(*first.id, "ep1-ch1");
    EXPECT_EQ(*first.path, "chapters/ep1-ch1.bytes");
    EXPECT_EQ(*first.modules.Find("Scene2D"), "scenes/ep1-ch1.bytes");
    // ElementsAre fixes the order as well: the story file, the scene file, then the chapter's own
    // pictures and sound.
    EXPECT_THAT(Items(first.assets), ::testing::ElementsAre("chapters/ep1-ch1.bytes", "scenes/ep1-ch1.bytes",
                                                            "pictures/harbor.png", "pictures/mia.png",
                                                            "sounds/gulls.wav"));
    EXPECT_EQ(*episodes[1]->thumbnail, "pictures/ep2-thumb.png");

    // The remap is a bare map and not a record, hence DeserializeValue with the map type spelled
    // out.
    auto remap = storage::BinarySerializer::DeserializeValue<storage::OrderedMap<std::int32_t, std::string>>(
        Content("chapters/ep1-ch1.bytes.remap"));
    ASSERT_TRUE(remap);
    // Copied into plain pairs so that the matcher compares keys, values and their order in one go.
    std::vector<std::pair<std::int32_t, std::string>> entries(remap->begin(), remap->end());
    EXPECT_THAT(entries, ::testing::ElementsAre(std::pair<std::int32_t, std::string>{3, "line-3"},
                                                std::pair<std::int32_t, std::string>{6, "lighthouse-1"},
                                                std::pair<std::int32_t, std::string>{9, "ending-1"}));
}

// The player's file list leaves out every chapter folder's "path" and "canvas"; what it plays must still be in it.
TEST_F(BuiltSample, ThePlayersFileListHoldsEveryFileAChapterNeeds) {
    std::set<std::string> listed;
    for (const auto& file : manifest->GetFiles()) listed.insert(file.path);
    auto drama = storage::BinarySerializer::Deserialize<story::DramaData>(Content("drama.bytes"));
    ASSERT_TRUE(drama);
    size_t chapters = 0;
    for (const auto& episode : Items(drama->episodes)) {
        for (const auto& chapter : Items(episode->chapters)) {
            SCOPED_TRACE(*chapter->id);
            ++chapters;
            ASSERT_TRUE(chapter->path);
            // Find gives a pointer that is null when the chapter has no such module, so it is
            // checked before the loop below reads through it.
            const std::string* scene = chapter->modules.Find("Scene2D");
            ASSERT_TRUE(scene) << "a chapter without a scene file cannot start";
            const auto& assets = Items(chapter->assets);
            for (const std::string& name : {*chapter->path, *scene}) {
                EXPECT_TRUE(listed.contains(name)) << name;
                EXPECT_THAT(assets, ::testing::Contains(name)) << "fetched before the chapter starts";
            }
            for (const std::string& name : assets) EXPECT_TRUE(listed.contains(name)) << name;
            // Compares two yes-or-no answers: a remap must be listed for ep1-ch1 and must not be
            // for any other chapter. For ep1-ch2 both sides are false, which passes.
            EXPECT_TRUE(listed.contains(*chapter->path + ".remap") == (*chapter->id == "ep1-ch1"));
        }
    }
    // 3 chapters in the first episode and 2 in the second. Without this count, a drama with no
    // episodes would pass the loops unchecked.
    EXPECT_EQ(chapters, 5u);
    EXPECT_TRUE(listed.contains("drama.bytes"));
}

TEST_F(BuiltSample, TheFixturePricesThePaidChoiceAndServesThroughTheStandInServer) {
    std::string error;
    auto fixture = sim::SimFixture::Load(kBuilt / "fixture.json", error);
    ASSERT_TRUE(fixture) << error;
    ASSERT_EQ(fixture->localProducts.size(), 1u);
    // The fixture's key must equal the id the builder generates from the chapter id and two
    // positions. For these arguments that is choice_ep1-ch1_0_2, the text expected at the end of
    // this test.
    EXPECT_EQ(*fixture->localProducts[0]->key, StoryBuilder::GeneratedPurchaseId("ep1-ch1", 0, 2));
    EXPECT_EQ(fixture->localProducts[0]->rubyPrice, 30);
    // Content is looked up by hash, so the name goes through hashes first. The pointer leads into
    // the fixture and must not be used after the fixture is moved into the server below.
    const sim::SimContentFile* keyed = fixture->FindContent(hashes.at("pictures/ep2-thumb.png"));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->key.size(), 32u);

    sim::SimServerOptions options = sim::testing::SimWorld::DefaultOptions();
    // Switched on for the progress load further down, which expects a save in the answer.
    options.sampleSaves = true;
    sim::SimServer server(std::move(*fixture), options);
    ASSERT_TRUE(server.Start(error)) << error;
    // Declared between the server and the client, so that on leaving the test the client goes
    // first, then the world, then the server, as in SimWorld's destructor.
    platform::ScopedWorld world;
    server::ApiClient client("com.plotwave.sample", server.ApiUrl(), server.TokenUrl(), "2",
                             sim::testing::kSecret, sim::testing::kUuid, sim::testing::kGuid, "1.0.0", nullptr,
                             server::ClientAppKind{0});
    std::optional<server::LoginResponse> login;
    std::optional<server::ProgressLoadResponse> load;
    std::string failure;
    // Steps until the answer is there, a request has failed, or 3000 steps are used up, which
    // takes at least three seconds with the sleeps. A failure text left from an earlier request
    // would end the wait at once, so each answer is asserted before the next request is sent.
    auto run = [&](auto&& done) {
        for (int i = 0; i < 3000 && !done() && failure.empty(); ++i) {
            world->Loop().Step(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    client.SendLogin(std::nullopt, "com.plotwave.sample", std::nullopt, "0", "Pixel", "JP",
                     [&](server::LoginResponse r) { login = std::move(r); }, [&](std::string t) { failure = t; });
    run([&] { return login.has_value(); });
    // The message is the server's or transport's failure text, and is empty when the steps simply
    // ran out.
    ASSERT_TRUE(login) << failure;
    const auto& manifestInfo = *login->dramaInfo->manifest_list->front();
    // The login must give an address on this very server for the manifest's hash.
    EXPECT_EQ(*manifestInfo.url, server.ContentUrl(*manifestInfo.hash));
    EXPECT_EQ(login->dramaInfo->episode_list->size(), 2u);

    // The fixture comes from fixture.json here, so 12 and 345 mean the sample's drama and episode,
    // even though kDrama and kEpisode1 hold the same numbers.
    client.SendProgressLoad(12, 345, 1, 1, [&](server::ProgressLoadResponse r) { load = std::move(r); },
                            [&](std::string t) { failure = t; });
    run([&] { return load.has_value(); });
    ASSERT_TRUE(load && load->saves && !load->saves->empty()) << failure;
    EXPECT_EQ(load->saves->front()->command_id, 4);
    EXPECT_THAT(*load->saves->front()->data, HasSubstr("\"svar\""));
    ASSERT_TRUE(load->purchases && !load->purchases->empty());
    EXPECT_EQ(*load->purchases->front()->key, "choice_ep1-ch1_0_2");
    server::WebRequestSender::Configure({});
}

// ---- a faulty source -------------------------------------------------------------------------------------------

TEST(StoryBuilder, ASourceWithAnUnknownMemberStopsTheBuildWithItsPathAndWritesNothing) {
    sim::testing::ScratchFolder folder;
    fs::path source = folder.Path() / "source";
    fs::path out = folder.Path() / "out";
    fs::create_directories(source / "chapters");
    // The source has two faults in two files: an asset path leading out of the folder here, and
    // the unknown member "colour" in the story. Both are expected in the result, so the build has
    // to go on collecting after the first one.
    std::ofstream(source / "drama.json") << R"({"package_name": "p", "drama_id": 1, "server": {},
        "episodes": [{"id": "e", "server_id": 1, "chapters": [
          {"id": "c", "server_id": 1, "story": "chapters/c.json", "assets": ["../outside.png"]}]}]})";
    std::ofstream(source / "chapters/c.json") << R"({"states": [{"commands": [
        {"$type": "Plotwave.Player.Commands.Content", "speaker": "Mia", "colour": "red"}]}]})";
    BuildResult result = StoryBuilder::Build(source, out);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.errors,
                ::testing::Contains(HasSubstr("chapters/c.json: $.states[0].commands[0].colour: unknown member")));
    EXPECT_THAT(result.errors, ::testing::Contains(HasSubstr("\"../outside.png\" is not a path inside")));
    // The output folder itself may exist; what counts is that neither the fixture nor any content
    // was written.
    EXPECT_FALSE(fs::exists(out / "fixture.json"));
    EXPECT_FALSE(fs::exists(out / "content"));
}

TEST(StoryBuilder, AnAssetNamedLikeAChaptersSourceStopsTheBuild) {
    sim::testing::ScratchFolder folder;
    fs::path source = folder.Path() / "source";
    fs::create_directories(source / "chapters");
    // The asset list names the chapter's own story source, which is the fault under test; the
    // story itself is kept empty.
    std::ofstream(source / "drama.json") << R"({"package_name": "p", "drama_id": 1, "server": {},
        "episodes": [{"id": "e", "server_id": 1, "chapters": [
          {"id": "c", "server_id": 1, "story": "chapters/c.json", "assets": ["chapters/c.json"]}]}]})";
    std::ofstream(source / "chapters/c.json") << R"({"states": []})";
    BuildResult result = StoryBuilder::Build(source, folder.Path() / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.errors, ::testing::Contains(HasSubstr("\"chapters/c.json\" is a chapter's story or scene source")));
}

TEST(StoryBuilder, BuildingTwiceGivesTheSameFiles) {
    sim::testing::ScratchFolder folder;
    // The same source goes into two separate folders, so the second build cannot pick up files
    // from the first.
    BuildResult first = StoryBuilder::Build(kSource, folder.Path() / "a");
    BuildResult second = StoryBuilder::Build(kSource, folder.Path() / "b");
    ASSERT_TRUE(first.ok && second.ok) << ::testing::PrintToString(first.errors);
    // The manifest lists content by hash, so equal manifests mean equal listed files. The fixture
    // is compared byte for byte, which would show a random or time-based value in it.
    EXPECT_EQ(first.manifestMd5, second.manifestMd5);
    EXPECT_EQ(Bytes(folder.Path() / "a/fixture.json"), Bytes(folder.Path() / "b/fixture.json"));
}

// The English texts the stand-in server hands out cover what the player sees: the menu, the dialogs' buttons, the
// exit question, the network error, and both lines of each local notification.
TEST_F(BuiltSample, TheEnglishTextsHoldTheKeysThePlayerShows) {
    std::string error;
    auto fixture = sim::SimFixture::Load(kBuilt / "fixture.json", error);
    ASSERT_TRUE(fixture) << error;
    std::map<std::string, std::string> english;
    // Entries without a key or text are skipped and so turn up as missing below. Id 1 is English,
    // as in SmallFixture.
    for (const auto& entry : fixture->texts[1])
        if (entry && entry->key && entry->text) english[*entry->key] = *entry->text;
    for (const char* key : {"MAIN_MENU_TITLE", "BUTTON_OK", "BUTTON_CANCEL", "TXT_CONFIRM_EXIT", "NETWORK_DEFAULT_ERROR",
                            "LOGIN_BONUS_TITLE", "LOGIN_BONUS_RUBIES_MESSAGE", "TICKET_REFILL_TITLE",
                            "TICKET_REFILL_MESSAGE", "REMIND_USER_IN_A_WEEK_TITLE", "REMIND_USER_IN_A_WEEK"}) {
        // find leaves the map alone, where english[key] would add an empty entry. An empty text
        // counts as missing too.
        auto it = english.find(key);
        EXPECT_TRUE(it != english.end() && !it->second.empty()) << "no English text for " << key;
    }
    // The message must keep its {0} placeholder. If the key is absent, [] gives an empty text and
    // the check fails without throwing.
    EXPECT_THAT(english["LOGIN_BONUS_RUBIES_MESSAGE"], HasSubstr("{0}"));
}

}  // namespace
}  // namespace plotwave::tools::storybuild
