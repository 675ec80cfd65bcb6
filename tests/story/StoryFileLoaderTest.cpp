/*
 * Feeds story files, built byte by byte or serialized from records, to StoryFileLoader and checks
 * the records, nulls and callbacks that come out. A hand-built file is written with Bytes as a
 * class count, the classes with their member names, a string pool and then the record tree, and
 * Container wraps it for the read functions. The load tests at the end make a PooledProvider the
 * current provider and share one log between its dispose action and the result callbacks, so the
 * log shows their order.
 */
#include "story/StoryFileLoader.h"

#include <gtest/gtest.h>

#include "resources/ResourceProvider.h"
#include "storage/BinarySerializer.h"
#include "storage/ContainerBuilder.h"
#include "story/Commands.h"
#include "story/DramaData.h"
#include "story/StoryRecords.h"

using namespace plotwave;
using namespace plotwave::story;
using storage::testing::Bytes;
using storage::testing::Container;

namespace {

// A chapter file whose one state holds a Text, a command of a type that no longer exists, a record
// outside the commands namespace, and a Jump.
std::vector<uint8_t> ChapterWithUnknownRecords() {
    // Values carry no member names in the file: each record starts with a u8 index into the class
    // table below, and its values follow in the order in which that class lists its members.
    Bytes b;
    b.i32(6);
    b.Class("Plotwave.Player.Chapter", {"id", "states"});
    b.Class("Plotwave.Player.Chapter+CommandState", {"commands", "id"});
    b.Class("Plotwave.Player.Commands.UI.Text", {"disableTyping", "id", "speaker", "startTime", "text"});
    b.Class("Plotwave.Player.Commands.UI.Sparkle", {"glitter", "id", "startTime", "zz"});
    b.Class("Plotwave.Player.Other", {"id"});
    b.Class("Plotwave.Player.Commands.Jump", {"id", "nextID", "startTime"});
    // One pooled string, so Pooled(0) further down stands for "t1", both as the id of the Text and
    // as the nextID of the Jump.
    b.i32(1).str("t1");
    b.u8(0).Str("ch1").List(1);
    // Class 1 lists commands before id, so the four commands come first and the state's own id,
    // "s1", is written only after the last of them.
    b.u8(1).List(4);
    b.u8(2).Int(0).Pooled(0).Str("Mia").Float(0).Str("hello");
    // The id and startTime sit between two members that UnknownCommand does not have, a list of
    // two ints and the string "z". A reader has to step over both exactly, or the records after
    // this one are read from the wrong offset.
    b.u8(3).List(2).Int(1).Int(2).Str("sp1").Float(1.5f).Str("z");
    b.u8(4).Str("o1");
    b.u8(5).Str("j1").Pooled(0).Float(2);
    b.Str("s1");
    return Container(b.b, 2);
}

}  // namespace

TEST(StoryFileLoader, UnknownCommandsBecomePlaceholdersAndTheRestStaysReadable) {
    auto chapter = StoryFileLoader::ReadChapter(ChapterWithUnknownRecords());
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->id, "ch1");
    ASSERT_EQ(chapter->states.size(), 1u);
    const auto& commands = chapter->states[0]->commands;
    EXPECT_EQ(chapter->states[0]->id, "s1");
    // Four slots even though one record could not be used: indexes in commands match positions in
    // the file, so the Jump is still at 3.
    ASSERT_EQ(commands.size(), 4u);

    auto text = std::dynamic_pointer_cast<commands::ui::Text>(commands[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->id, "t1");
    EXPECT_EQ(text->text, "hello");
    auto unknown = std::dynamic_pointer_cast<UnknownCommand>(commands[1]);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->id, "sp1");
    EXPECT_EQ(unknown->startTime, 1.5f);
    EXPECT_FALSE(commands[2]);  // not a command: skipped, its slot left empty
    auto jump = std::dynamic_pointer_cast<commands::Jump>(commands[3]);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->nextID, "t1");
    EXPECT_EQ(jump->startTime, 2.0f);
}

TEST(StoryFileLoader, ChapterOfEveryCommandKindRoundTrips) {
    Chapter chapter;
    auto state = std::make_shared<Chapter::CommandState>();
    auto choice = std::make_shared<commands::ui::PremiumChoice>();
    choice->text = "Buy the ring";
    choice->purchaseID = "choice_1_0_0";
    auto arrow = std::make_shared<commands::ui::TextArrow>();
    arrow->characters.push_back(std::make_shared<commands::ui::TextArrow::Kvp>());
    arrow->characters[0]->Key = "Mia";
    auto vars = std::make_shared<commands::scene::SetObjectVars>();
    vars->variables["pose"] = "sit";
    auto shake = std::make_shared<commands::scene::ShakeCamera>();
    shake->layers = {"bg", "fg"};
    auto rythm = std::make_shared<commands::qte::Rythm>();
    // The colours start at 1, so this 0 marks the one colour record that was changed and shows up
    // if the three are mixed up or shared when read.
    rythm->frameFailColor->g = 0;
    auto transition = std::make_shared<commands::scene::ObjectTransition>();
    transition->type = commands::scene::ObjectTransitionType::PopLeft;
    state->commands = {std::make_shared<commands::Content>(), choice, arrow, vars, shake, rythm, transition,
                       std::make_shared<commands::transition::Fade>(), std::make_shared<commands::audio::PlayBGM>(),
                       std::make_shared<commands::experimental::TextBoxLeftMargin>(), nullptr};
    chapter.states = {state, std::make_shared<Chapter::CommandState>()};

    auto bytes = storage::BinarySerializer::Serialize(chapter, {false, storage::BinaryCompression::Deflate});
    ASSERT_TRUE(bytes);
    auto back = StoryFileLoader::ReadChapter(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->states.size(), 2u);
    const auto& commands = back->states[0]->commands;
    ASSERT_EQ(commands.size(), state->commands.size());
    // The last slot is the null one and is left out here: of the 11 commands the loop checks 0 to
    // 9.
    for (size_t i = 0; i + 1 < commands.size(); ++i) {
        ASSERT_TRUE(commands[i]) << i;
        // Type() gives one shared description per record type, so equal addresses mean the same
        // concrete type. A PremiumChoice read back as a plain Choice would fail here, although the
        // cast to Choice below would accept it.
        EXPECT_EQ(&commands[i]->Type(), &state->commands[i]->Type()) << i;
        EXPECT_EQ(commands[i]->id, state->commands[i]->id) << i;
    }
    EXPECT_FALSE(commands.back());
    auto readChoice = std::dynamic_pointer_cast<commands::ui::Choice>(commands[1]);
    EXPECT_EQ(readChoice->text, "Buy the ring");
    EXPECT_EQ(readChoice->purchaseID, "choice_1_0_0");
    EXPECT_EQ(std::dynamic_pointer_cast<commands::ui::TextArrow>(commands[2])->characters[0]->Key, "Mia");
    EXPECT_EQ(*std::dynamic_pointer_cast<commands::scene::SetObjectVars>(commands[3])->variables.Find("pose"), "sit");
    EXPECT_EQ(std::dynamic_pointer_cast<commands::scene::ShakeCamera>(commands[4])->layers,
              (std::vector<std::string>{"bg", "fg"}));
    auto readRythm = std::dynamic_pointer_cast<commands::qte::Rythm>(commands[5]);
    EXPECT_EQ(readRythm->frameFailColor->g, 0);
    EXPECT_EQ(readRythm->frameColor->g, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<commands::scene::ObjectTransition>(commands[6])->type,
              commands::scene::ObjectTransitionType::PopLeft);
    EXPECT_EQ(*storage::BinarySerializer::Serialize(*back, {false, storage::BinaryCompression::Deflate}), *bytes);
}

// The class table in the file decides which members are read: here the chapter stores only states,
// the state only commands and the transitions only an id. The rest keep what construction gave
// them.
TEST(StoryFileLoader, MembersMissingFromTheFileKeepTheirDefaults) {
    Bytes b;
    b.i32(3);
    b.Class("Plotwave.Player.Chapter", {"states"});
    b.Class("Plotwave.Player.Chapter+CommandState", {"commands"});
    b.Class("Plotwave.Player.Commands.Scene2D.ObjectTransition", {"id"});
    b.i32(0);
    b.u8(0).List(1).u8(1).List(2).u8(2).Str("a").u8(2).Str("b");
    auto chapter = StoryFileLoader::ReadChapter(Container(b.b));
    ASSERT_TRUE(chapter && chapter->id);  // a fresh id
    auto t = std::dynamic_pointer_cast<commands::scene::ObjectTransition>(chapter->states[0]->commands[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, commands::scene::ObjectTransitionType::Fade);
    EXPECT_FALSE(t->outTransition);
    EXPECT_TRUE(chapter->states[0]->id);
    EXPECT_NE(chapter->states[0]->id, chapter->id);

    Bytes vars;
    vars.i32(1).Class("Plotwave.Player.Commands.Scene2D.SetObjectVars", {"objectID"}).i32(0).u8(0).Str("o");
    auto read = storage::BinarySerializer::Deserialize<commands::scene::SetObjectVars>(Container(vars.b));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->variables.empty());

    // A Rythm that stores none of its colours has three separate (1, 1, 1, 1) colour records.
    Bytes rythm;
    rythm.i32(1).Class("Plotwave.Player.Commands.QTE.Rythm", {"id"}).i32(0).u8(0).Str("r1");
    auto readRythm = storage::BinarySerializer::Deserialize<commands::qte::Rythm>(Container(rythm.b));
    ASSERT_TRUE(readRythm && readRythm->frameColor && readRythm->framePassColor && readRythm->frameFailColor);
    EXPECT_EQ(readRythm->id, "r1");
    for (const auto* color : {readRythm->frameColor.get(), readRythm->framePassColor.get(),
                              readRythm->frameFailColor.get()}) {
        EXPECT_TRUE(color->r == 1 && color->g == 1 && color->b == 1 && color->a == 1);
    }
    // Changing one colour and finding the other two at 1 shows that the defaults are separate
    // objects, which equal values alone could not tell.
    readRythm->framePassColor->a = 0;
    EXPECT_EQ(readRythm->frameColor->a, 1);
    EXPECT_EQ(readRythm->frameFailColor->a, 1);
}

TEST(StoryFileLoader, SceneFileUnderItsOldName) {
    Bytes b;
    b.i32(2);
    b.Class("Plotwave.Player.StoryHost.Scene2DData", {"descriptions", "height", "layers", "width"});
    b.Class("Plotwave.Player.Scene2D.LayerDescription", {"influence", "name"});
    b.i32(0);
    // Read against the class table: descriptions has 0 elements, height is 1080, layers holds one
    // class 1 record with influence 0.5 and name "bg", and width, 1920, comes after that nested
    // record.
    b.u8(0).List(0).Int(1080).List(1).u8(1).Float(0.5f).Str("bg").Int(1920);
    auto scene = StoryFileLoader::ReadScene2DData(Container(b.b, 1));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->width, 1920);
    EXPECT_EQ(scene->height, 1080);
    ASSERT_TRUE(scene->layers);
    ASSERT_EQ(scene->layers->size(), 1u);
    EXPECT_EQ((*scene->layers)[0]->name, "bg");
    EXPECT_EQ((*scene->layers)[0]->influence, 0.5f);
    ASSERT_TRUE(scene->descriptions);
    EXPECT_TRUE(scene->descriptions->empty());

    Bytes bare;
    bare.i32(1).Class("Plotwave.Player.Drama.Scene2DData", {"width"}).i32(0).u8(0).Int(5);
    scene = StoryFileLoader::ReadScene2DData(Container(bare.b));
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->layers);  // absent unless stored
    EXPECT_FALSE(scene->descriptions);
}

TEST(StoryFileLoader, ResolversMapOldAndUnknownNames) {
    // A resolver takes a stored type name and returns an object of the matching type, or null. The
    // old StoryHost names lead to DramaData and its nested records, and an unknown name under
    // Plotwave.Player.Commands gives a placeholder. The two names after that fall outside the
    // prefix, the second by its letter case, and give null.
    EXPECT_TRUE(std::dynamic_pointer_cast<DramaData>(StoryFileLoader::ResolveChapterType("Plotwave.Player.StoryHost.Drama")));
    EXPECT_TRUE(std::dynamic_pointer_cast<DramaData::Episode>(
        StoryFileLoader::ResolveChapterType("Plotwave.Player.StoryHost.Drama+Episode")));
    EXPECT_TRUE(std::dynamic_pointer_cast<DramaData::Chapter>(
        StoryFileLoader::ResolveChapterType("Plotwave.Player.StoryHost.Drama+Chapter")));
    EXPECT_TRUE(std::dynamic_pointer_cast<UnknownCommand>(
        StoryFileLoader::ResolveChapterType("Plotwave.Player.Commands.Audio.PlayJingle")));
    EXPECT_FALSE(StoryFileLoader::ResolveChapterType("Plotwave.Player.Other"));
    EXPECT_FALSE(StoryFileLoader::ResolveChapterType("plotwave.player.commands.X"));
    EXPECT_FALSE(StoryFileLoader::ResolveSceneType("Plotwave.Player.StoryHost.Drama"));
}

TEST(StoryFileLoader, UnreadableFilesGiveNothing) {
    auto good = ChapterWithUnknownRecords();
    EXPECT_FALSE(StoryFileLoader::ReadChapter({}));
    EXPECT_FALSE(StoryFileLoader::ReadScene2DData({}));
    // Drops 1, 8, 15 and so on bytes from the end, and the bound keeps at least one byte. Each cut
    // must give null as a whole, not a chapter with the records read so far.
    for (size_t cut = 1; cut < good.size(); cut += 7) {
        std::vector<uint8_t> truncated(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(StoryFileLoader::ReadChapter(truncated)) << cut;
    }
    // A scene file is not a chapter.
    Bytes scene;
    scene.i32(1).Class("Plotwave.Player.Drama.Scene2DData", {}).i32(0).u8(0);
    EXPECT_FALSE(StoryFileLoader::ReadChapter(Container(scene.b)));
}

TEST(StoryFileLoader, CachedDramaPackageRoundTrips) {
    // data::DramaData is the package, and the unqualified DramaData is the story's own record that
    // the package holds; they share a short name but are stored under different full names.
    data::DramaData package;
    package.hash = "abc";
    package.drama = std::make_shared<DramaData>();
    package.drama->orientation = Orientation::Landscape;
    auto episode = std::make_shared<DramaData::Episode>();
    auto entry = std::make_shared<DramaData::Chapter>();
    entry->path = "ep1/ch1.bin";
    entry->modules["Scene2D"] = "ep1/ch1.scene";
    entry->assets = {"a.png"};
    episode->chapters.push_back(entry);
    package.drama->episodes.push_back(episode);
    package.choiceMetrics["ch1"]["choice_ch1_0_0"] = "42";
    RegisterStoryRecords();
    auto bytes = storage::BinarySerializer::Serialize(package, {true, storage::BinaryCompression::Deflate});
    auto back = storage::BinarySerializer::Deserialize<data::DramaData>(*bytes);
    ASSERT_TRUE(back && back->drama);
    EXPECT_EQ(back->drama->orientation, Orientation::Landscape);
    EXPECT_EQ(*back->drama->episodes[0]->chapters[0]->modules.Find("Scene2D"), "ep1/ch1.scene");
    EXPECT_EQ(*back->choiceMetrics.Find("ch1")->Find("choice_ch1_0_0"), "42");
}

namespace {

// Hands out one file from a pooled buffer that is longer than the file (junk after it), with a dispose action
// that logs when the buffer goes back to the pool.
class PooledProvider : public resources::ResourceProvider {
public:
    std::string name;
    std::vector<uint8_t> file;
    std::vector<std::string>* log = nullptr;

    void LoadDataImplementation(const std::string&, resources::OnBytes onLoaded) override { onLoaded(std::nullopt); }
    void LoadDataImplementation(const std::string& wanted, resources::OnSizedBytes onLoaded) override {
        if (wanted != name) {
            // An unknown name is reported with null and size 0, yet still with a dispose action,
            // which is why the log expects a dispose before "none".
            onLoaded(nullptr, 0, [this] { log->push_back("dispose"); });
            return;
        }
        // The buffer is a member because the pointer handed out has to stay valid until the
        // dispose action runs. The 64 extra bytes lie past the reported size, so a reader that
        // goes by the vector's own size takes in junk.
        pool_ = file;
        pool_.resize(file.size() + 64, 0xEE);
        onLoaded(&pool_, file.size(), [this] {
            log->push_back("dispose");
            std::fill(pool_.begin(), pool_.end(), uint8_t{0});  // the buffer is reused from here on
        });
    }

private:
    resources::ByteArray pool_;
};

}  // namespace

// The bytes go back to the provider once they are read, before the result is handed on; a loader reads only the
// delivered size of a longer pooled buffer; a missing file gives null once.
TEST(StoryFileLoader, LoadsReleaseTheProviderBufferBeforeTheResult) {
    // Declared before the provider, so the log outlives the raw pointer stored in it.
    std::vector<std::string> log;
    auto provider = std::make_shared<PooledProvider>();
    provider->log = &log;
    provider->name = "ch1.bin";
    provider->file = ChapterWithUnknownRecords();
    resources::ResourceProvider::Scoped scopedProvider(provider);

    // The callbacks capture log by reference and must have run by the time the test compares it;
    // the provider reports during the call, so there is nothing to wait for.
    StoryFileLoader::LoadChapter("ch1.bin", [&](std::shared_ptr<Chapter> chapter) {
        log.push_back(chapter && chapter->id == "ch1" && chapter->states.size() == 1 ? "chapter" : "no chapter");
    });
    StoryFileLoader::LoadChapter("other.bin", [&](std::shared_ptr<Chapter> chapter) {
        log.push_back(chapter ? "chapter" : "none");
    });
    StoryFileLoader::ReadBin<Chapter>(
        "ch1.bin", [&](std::shared_ptr<Chapter> chapter) { log.push_back(chapter ? "bin" : "no bin"); },
        &StoryFileLoader::ResolveChapterType);

    Bytes scene;
    scene.i32(1).Class("Plotwave.Player.StoryHost.Scene2DData", {"width"}).i32(0).u8(0).Int(7);
    provider->name = "ch1.scene";
    provider->file = Container(scene.b);
    StoryFileLoader::LoadScene2DData("ch1.scene", [&](std::shared_ptr<Scene2DData> data) {
        log.push_back(data && data->width == 7 ? "scene" : "no scene");
    });

    // Two entries per load, dispose first. A load that reported twice or skipped its dispose would
    // shift the rest of the list.
    EXPECT_EQ(log, (std::vector<std::string>{"dispose", "chapter", "dispose", "none", "dispose", "bin", "dispose",
                                             "scene"}));
}
