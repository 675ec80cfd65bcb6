#include "storage/SaveStore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ContainerBuilder.h"
#include "DataFolder.h"
#include "platform/core/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"

using namespace plotwave::storage;
using namespace plotwave::storage::testing;

namespace {

// The story engine's variables, as a test controls them.
struct FakeVariables : IStoryVariables {
    VariableMap live;
    int copies = 0;
    VariableMap CopyVariables() override {
        ++copies;
        return live;
    }
};

std::shared_ptr<SaveData> MakeSave(std::string episode, std::string chapter, std::string command) {
    auto s = std::make_shared<SaveData>();
    s->nickName = "Mia";
    s->episodeId = std::move(episode);
    s->chapterId = std::move(chapter);
    s->commandId = std::move(command);
    return s;
}

// The uncompressed body of a stored "save.data".
std::vector<uint8_t> StoredBody(std::string_view name) {
    auto container = UserDataStore::Read(name);
    EXPECT_TRUE(container);
    if (!container) return {};
    EXPECT_EQ((*container)[5], 2) << "save.data is written with raw DEFLATE";
    auto stream = BinarySerializer::CreateReadStream(*container);
    return std::vector<uint8_t>(stream->body.begin(), stream->body.end());
}

std::shared_ptr<LocalSaveData> Stored(std::string_view name) {
    return BinarySerializer::Deserialize<LocalSaveData>(UserDataStore::Read(name));
}

class SaveStoreTest : public ::testing::Test {
protected:
    TempDataFolder folder;
    FakeVariables engine;
    int writes = 0;
    SaveStore store{&engine, [this](std::string_view name, std::span<const uint8_t> bytes) {
                        ++writes;
                        return UserDataStore::Write(name, bytes);
                    }};
};

}  // namespace

// "save.data" byte for byte, built from its class-table order.
TEST_F(SaveStoreTest, GoldenSaveFile) {
    store.Load("u1", "en");
    auto save = MakeSave("e1", "c1", "1");
    save->variables = VariableMap{{"a", "1"}, {"player", "Mia"}};
    store.SetSaveData(save);

    Bytes body;
    body.i32(2);
    body.Class("Data.LocalSaveData", {"data", "userId"});
    body.Class("Plotwave.Player.StoryHost.SaveData",
               {"chapterId", "commandId", "episodeId", "nickName", "variables", "variablesInit"});
    body.i32(1).str("1");  // "1" occurs twice: pooled
    body.u8(0);
    body.u8(1).Str("c1").Pooled(0).Str("e1").Str("Mia").Dict(1).Str("a").Pooled(0).Null();
    body.Str("u1");
    EXPECT_EQ(StoredBody("en/save.data"), body.b);
    EXPECT_EQ(store.Path(), "en/save.data");
}

TEST_F(SaveStoreTest, PlayerNameStaysInMemoryButNeverReachesTheFile) {
    store.Load("u1", "en");
    store.SetSaveData(MakeSave("e1", "c1", "x"));
    engine.live = {{"player", "Mia"}, {"met_kai", "1"}};
    store.GetSaveData()->variablesInit = VariableMap{{"player", "Mia"}, {"start", "1"}};
    store.SetCommandId("y", false);
    auto tree = BinarySerializer::Deserialize(*UserDataStore::Read("en/save.data"));
    const BinaryValue* data = tree->Get("data");
    EXPECT_FALSE(data->Get("variables")->Get("player"));
    EXPECT_EQ(data->Get("variables")->Get("met_kai")->text, "1");
    EXPECT_FALSE(data->Get("variablesInit")->Get("player"));
    EXPECT_EQ(engine.live.Find("player") != nullptr, true);
}

// A save received from the server must keep its variables when installed, whatever the engine holds.
TEST_F(SaveStoreTest, InstalledServerSaveKeepsItsVariables) {
    store.Load("u1", "en");  // new device: nothing stored, the engine has no variables yet
    auto server = MakeSave("e2", "c7", "cmd-40");
    server->variables = VariableMap{{"met_kai", "1"}, {"trust", "12"}};
    store.SetChapterSaveData(server);
    auto stored = Stored("en/save.data");
    ASSERT_TRUE(stored && stored->data && stored->data->variables);
    EXPECT_EQ(*stored->data->variables, (VariableMap{{"met_kai", "1"}, {"trust", "12"}}));
    EXPECT_EQ(engine.copies, 0);

    // The app copies the save's variables into the engine and plays; progress saves take the engine's.
    engine.live = *store.GetSaveData()->variables;
    engine.live["trust"] = "13";
    store.SetCommandId("cmd-41", false);
    EXPECT_EQ(Stored("en/save.data")->data->variables->Find("trust")->compare("13"), 0);

    // Moving to the next chapter installs the server's save over the old chapter's engine variables.
    auto next = MakeSave("e2", "c8", "");
    next->variables = VariableMap{{"trust", "20"}};
    store.SetSaveData(next);
    EXPECT_EQ(*Stored("en/save.data")->data->variables, (VariableMap{{"trust", "20"}}));
}

TEST_F(SaveStoreTest, ChapterSaveReplacesOnlyAnotherChapter) {
    store.Load("u1", "en");
    store.SetChapterSaveData(MakeSave("e1", "c1", "local-position"));
    store.SetChapterSaveData(MakeSave("e1", "c1", "server-position"));
    EXPECT_EQ(store.GetSaveData()->commandId, "local-position");
    store.SetChapterSaveData(MakeSave("e1", "c2", "server-position"));
    EXPECT_EQ(store.GetSaveData()->commandId, "server-position");
    EXPECT_EQ(writes, 2);
}

TEST_F(SaveStoreTest, DeferredSavesMergeIntoOneWrite) {
    struct Step {
        enum Kind { Deferred, Immediate, Frame } kind;
        std::string id;
        float frame = 0;
        int frames = 1;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int writes;
        std::vector<std::string> callbacks;
    };
    auto frames = [](float dt, int n) { return Step{Step::Frame, "", dt, n}; };
    std::vector<Case> cases = {
        {"five requests 0.5 s apart: one save 2 s after the last",
         {{Step::Deferred, "a"}, frames(0.1f, 5), {Step::Deferred, "b"}, frames(0.1f, 5), {Step::Deferred, "c"},
          frames(0.1f, 5), {Step::Deferred, "d"}, frames(0.1f, 5), {Step::Deferred, "e"}, frames(0.1f, 19)},
         0, {}},
        {"... and it is written on the 20th frame after it",
         {{Step::Deferred, "a"}, frames(0.1f, 5), {Step::Deferred, "b"}, frames(0.1f, 5), {Step::Deferred, "c"},
          frames(0.1f, 5), {Step::Deferred, "d"}, frames(0.1f, 5), {Step::Deferred, "e"}, frames(0.1f, 21)},
         1, {"e"}},
        {"six quick requests: written at the sixth, nothing later",
         {{Step::Deferred, "1"}, {Step::Deferred, "2"}, {Step::Deferred, "3"}, {Step::Deferred, "4"},
          {Step::Deferred, "5"}, {Step::Deferred, "6"}, frames(0.2f, 30)},
         1, {"6"}},
        {"deferred request with the stored id does nothing", {{Step::Deferred, "start"}, frames(0.2f, 30)}, 0, {}},
        {"immediate request with the stored id saves", {{Step::Immediate, "start"}}, 1, {"start"}},
        {"one long frame counts 0.2 s", {{Step::Deferred, "a"}, frames(5.0f, 9)}, 0, {}},
        {"ten long frames save", {{Step::Deferred, "a"}, frames(5.0f, 10)}, 1, {"a"}},
        {"a frame of NaN does not stop the countdown",
         {{Step::Deferred, "a"}, frames(std::nanf(""), 1), frames(-1.0f, 1), frames(0.2f, 10)},
         1, {"a"}},
    };
    for (const Case& c : cases) {
        SaveStore s(&engine, [this](std::string_view name, std::span<const uint8_t> bytes) {
            ++writes;
            return UserDataStore::Write(name, bytes);
        });
        s.Load("u1", "en");
        s.SetSaveData(MakeSave("e1", "c1", "start"));
        writes = 0;
        std::vector<std::string> ran;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Frame) {
                for (int i = 0; i < step.frames; ++i) s.Tick(step.frame);
            } else {
                std::string id = step.id;
                s.SetCommandId(id, step.kind == Step::Deferred, [&ran, id] { ran.push_back(id); });
            }
        }
        EXPECT_EQ(writes, c.writes) << c.name;
        EXPECT_EQ(ran, c.callbacks) << c.name;
    }
}

// A write that fails (a full or briefly unavailable disk) is logged once and tried again after each deferral
// until it succeeds; the save is not held back until the story next changes.
TEST_F(SaveStoreTest, FailedWriteIsLoggedOnceAndTriedAgainAfterTheDeferral) {
    int attempts = 0;
    int failuresLeft = 2;
    SaveStore s(&engine, [&](std::string_view name, std::span<const uint8_t> bytes) {
        ++attempts;
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        return UserDataStore::Write(name, bytes);
    });
    s.Load("u1", "en");
    plotwave::platform::LogCapture log;
    s.SetSaveData(MakeSave("e1", "c1", "a"));
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(s.IsSavePending());
    for (int i = 0; i < 9; ++i) s.Tick(0.2f);
    EXPECT_EQ(attempts, 1) << "not before the deferral has run out";
    s.Tick(0.2f);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(s.IsSavePending());
    for (int i = 0; i < 10; ++i) s.Tick(0.2f);
    EXPECT_EQ(attempts, 3);
    EXPECT_FALSE(s.IsSavePending());
    EXPECT_EQ(Stored("en/save.data")->data->commandId, "a");
    EXPECT_EQ(log.Count(plotwave::platform::LogLevel::Error, "SaveStore: could not write 'en/save.data'"), 1u);
    for (int i = 0; i < 30; ++i) s.Tick(0.2f);
    EXPECT_EQ(attempts, 3) << "nothing more once written";

    failuresLeft = 1;  // a later failure is a new run of them: logged again
    s.SetCommandId("b", false);
    EXPECT_EQ(log.Count(plotwave::platform::LogLevel::Error, "SaveStore: could not write"), 2u);
    for (int i = 0; i < 10; ++i) s.Tick(0.2f);
    EXPECT_EQ(Stored("en/save.data")->data->commandId, "b");
}

TEST_F(SaveStoreTest, LoadWritesAPendingSaveToTheOldPathFirst) {
    store.Load("u1", "en");
    store.SetSaveData(MakeSave("e1", "c1", "a"));
    bool ran = false;
    store.SetCommandId("b", true, [&] { ran = true; });
    ASSERT_TRUE(store.IsSavePending());
    store.Load("u1", "fr");
    EXPECT_EQ(Stored("en/save.data")->data->commandId, "b");
    EXPECT_FALSE(ran);
    EXPECT_EQ(store.Path(), "fr/save.data");
    for (int i = 0; i < 20; ++i) store.Tick(0.2f);
    EXPECT_FALSE(ran);
}

TEST_F(SaveStoreTest, RootSaveIsAdoptedByItsOwnUserOnly) {
    LocalSaveData legacy;
    legacy.userId = "u1";
    legacy.data = MakeSave("e1", "c3", "x");
    ASSERT_TRUE(UserDataStore::Write("save.data", *BinarySerializer::Serialize(legacy)));

    store.Load("u1", "en");
    ASSERT_TRUE(store.GetSaveData());
    EXPECT_EQ(store.GetSaveData()->chapterId, "c3");
    store.SetCommandId("y", false);
    EXPECT_EQ(Stored("en/save.data")->data->commandId, "y");

    SaveStore other;
    other.Load("u2", "de");
    EXPECT_FALSE(other.GetSaveData());
    EXPECT_EQ(other.GetLocalSave()->userId, "u2");
}

TEST_F(SaveStoreTest, UnreadableSaveStartsEmptyWithOneError) {
    ASSERT_TRUE(UserDataStore::Write("en/save.data", std::vector<uint8_t>{'T', 'B', 'S', 'D', 2, 0, 0, 0, 0, 0, 0, 0,
                                                                          0, 0, 5, 0, 0}));
    plotwave::platform::LogCapture log;
    store.Load("u9", "en");
    EXPECT_EQ(log.Count(plotwave::platform::LogLevel::Error, "Unable to load save data "), 1u);
    EXPECT_FALSE(store.GetSaveData());
    EXPECT_EQ(store.GetLocalSave()->userId, "u9");
    EXPECT_FALSE(store.HasNickName());
    store.Save();  // nothing installed: nothing written
    EXPECT_EQ(writes, 0);
}

TEST_F(SaveStoreTest, NothingIsWrittenBeforeLoad) {
    store.SetSaveData(MakeSave("e", "c", "x"));
    store.SetCommandId("y", false);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(store.Path().empty());
}

TEST(SaveData, CompareIgnoresCaseAndVariables) {
    SaveData a;
    a.commandId = "Cmd";
    a.chapterId = "c";
    a.variables = VariableMap{{"x", "1"}};
    SaveData b = a;
    b.commandId = "cMD";
    b.variables = VariableMap{{"x", "2"}};
    EXPECT_TRUE(a.Compare(&b));
    b.nickName = "";
    EXPECT_FALSE(a.Compare(&b));  // absent and present differ
    EXPECT_FALSE(a.Compare(nullptr));
}

TEST(SaveData, CompareIgnoresCaseBeyondAscii) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Élise", "éLISE", true},     // Latin-1 letters
        {"Ωμέγα", "ΩΜΈΓΑ", true},     // Greek
        {"Мария", "мАРИЯ", true},     // Cyrillic
        {"さくら", "さくら", true},   // no case
        {"Élise", "Elise", false},    // accents still count
        {"ab", "abc", false},
        {"a\xff", "A\xff", true},     // bytes that are not UTF-8 match themselves
        {"a\xff", "a\xfe", false},
    };
    for (const Case& c : cases) {
        SaveData a;
        a.nickName = c.a;
        SaveData b;
        b.nickName = c.b;
        EXPECT_EQ(a.Compare(&b), c.equal) << c.a << " / " << c.b;
    }
}

TEST_F(SaveStoreTest, EmptyNicknameCountsAsChosen) {
    store.Load("u1", "");
    EXPECT_EQ(store.Path(), "save.data");
    EXPECT_FALSE(store.HasNickName());
    auto s = MakeSave("e", "c", "x");
    s->nickName = "";
    store.SetSaveData(s);
    EXPECT_TRUE(store.HasNickName());
}
