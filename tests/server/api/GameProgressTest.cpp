// Progress and chapters against the in-process stand-in server serving the sample drama (two episodes of three
// and two chapters; the first chapter's remap table maps 3, 6 and 9), and the server save conversion on its own.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <random>

#include "resources/ResourceManifest.h"
#include "server/api/GameServiceHarness.h"
#include "storage/BinarySerializer.h"
#include "storage/SaveDataJson.h"
#include "story/StoryRecords.h"

namespace plotwave::server {
namespace {

using storage::SaveData;
using storage::VariableMap;
using testing::SampleFixture;
using testing::SampleFolder;
using testing::ServiceHarness;
using tools::sim::SimFault;
using tools::sim::SimFixture;
using tools::sim::SimServerOptions;
using tools::sim::testing::SimWorld;

// Server-side ids, unlike the 1-based places in story_id and chapter_id: "ep1" is episode 345 at
// story place 1 and "ep2" is 346 at story place 2. Swapping an id for a place in a record
// addresses a different save.
constexpr std::int32_t kDrama = 12;
constexpr std::int32_t kEpisode1 = 345;
constexpr std::int32_t kEpisode2 = 346;

// ---- fixtures -------------------------------------------------------------------------------------------------

SavePtr MakeSave(std::string episode, std::string chapter, std::optional<VariableMap> variables = std::nullopt,
                 std::optional<VariableMap> initial = std::nullopt, storage::Text nickname = "Mia") {
    // The command id is left empty, and the nickname defaults to "Mia", so an upload made from
    // this save can also give the account that nickname. Tests that need an account without one
    // must not upload first.
    auto save = std::make_shared<SaveData>();
    save->nickName = std::move(nickname);
    save->episodeId = std::move(episode);
    save->chapterId = std::move(chapter);
    save->variables = std::move(variables);
    save->variablesInit = std::move(initial);
    return save;
}

// Story and chapter are places counted from 1, and out-of-range values go through unchanged
// because the conversion tests rely on them. Drama and slot are fixed, and the default language 1
// is the one the fixture's account uses after login.
ServerSaveRecord Record(std::int32_t episode, std::int32_t story, std::int32_t chapter, std::int32_t command,
                        std::string data, std::int32_t language = 1) {
    ServerSaveRecord record;
    record.drama_id = kDrama;
    record.episode_id = episode;
    record.story_id = story;
    record.chapter_id = chapter;
    record.command_id = command;
    record.language_id = language;
    record.save_slot = 1;
    record.data = std::move(data);
    return record;
}

// One captured SetChapterContext call. Episode and chapter hold places such as 1 and 1, not server
// ids such as 345.
struct ContextSeen {
    std::int32_t episode = 0;
    std::int32_t chapter = 0;
    std::optional<storage::OrderedMap<std::string, std::string>> metrics;
};

// Reports no pending events, so the only thing it contributes to a test is the list of context
// calls. They are kept in call order, which makes contexts.back() the latest one.
struct RecordingAnalytics : IAnalyticsSource {
    bool HasPendingEvents() override { return false; }
    std::string PendingEventsJson() override { return "[]"; }
    void Acknowledge(std::optional<std::set<std::string>>) override {}
    void Reset() override {}
    void SetChapterContext(std::int32_t episode, std::int32_t chapter,
                           std::optional<storage::OrderedMap<std::string, std::string>> choiceMap) override {
        contexts.push_back(ContextSeen{episode, chapter, std::move(choiceMap)});
    }
    std::vector<ContextSeen> contexts;
};

// The sample drama's server, logged in with English, the game service ready for progress operations.
class Progress : public ServiceHarness {
public:
    explicit Progress(std::function<void(SimFixture&)> adjust = nullptr, bool secondLanguage = false,
                      std::shared_ptr<IAnalyticsSource> analytics = nullptr)
        : ServiceHarness(
              [adjust](SimFixture& fixture) {
                  // The sample is assigned first and adjust runs on top of it; in the other order
                  // the assignment would wipe out the test's changes.
                  fixture = SampleFixture();
                  if (adjust) adjust(fixture);
              },
              Options(secondLanguage), testing::ServiceOptions{testing::kPackage, analytics, std::nullopt}) {
        // Login happens in the constructor, so each test starts with a drama selected. The check
        // has to be an EXPECT because ASSERT macros return from the function, which a constructor
        // does not allow. The message dereferences failure only when the check has failed, so an
        // empty optional is not read.
        testing::LoginOutcome login = SelectAndLogin();
        EXPECT_FALSE(login.failure) << *login.failure;
    }

    // Static because the base class initializer calls it, before the Progress object itself
    // exists.
    static SimServerOptions Options(bool secondLanguage) {
        SimServerOptions options = SimWorld::DefaultOptions();
        options.secondLanguage = secondLanguage;
        return options;
    }

    // The outcome of a chapter move. On failure only the failure text is set; user can also stay
    // empty on success, as when a refused restart turns into an episode reset.
    struct Moved {
        SavePtr save;
        std::optional<UserState> user;
        std::optional<std::string> failure;
    };

    // Returns null and records a test failure when the load fails, so callers check the pointer
    // before reading it.
    SavePtr Load(const std::string& episode) {
        SavePtr result;
        auto failure = Run([&](auto ok, auto fail) {
            // The comma operator stores the save before ok() reports completion; the other order
            // could let Run finish with result still unset.
            Service().LoadGameProgress(episode, [&, ok](SavePtr save) { result = save, ok(); }, fail);
        });
        EXPECT_FALSE(failure) << *failure;
        return result;
    }
    // Gives the failure text, or nothing on success, so ASSERT_FALSE(p.Upload(save)) means that
    // the upload went through.
    std::optional<std::string> Upload(SavePtr save) {
        return Run([&](auto ok, auto fail) { Service().SaveGameProgress(save, [ok](SavePtr) { ok(); }, fail); });
    }
    // Runs a move (next, jump, restarts) to its end.
    template <class Start>
    Moved Move(Start start) {
        Moved moved;
        // The move receives both callbacks and must call one of them for Run to end. As in Load,
        // the results are stored before ok() is called.
        moved.failure = Run([&](auto ok, auto fail) {
            start([&, ok](SavePtr save, auto user) { moved.save = save, moved.user = user, ok(); }, fail);
        });
        return moved;
    }
    // The server's stored save of an episode in the account's language.
    std::optional<ServerSaveRecord> Stored(std::int32_t episode) {
        // The account is asked for anew on each call, so the result shows the server's state at
        // that moment. The language is compared as well as the episode, since one episode can have
        // a save per language. An unknown account and an absent save both give nullopt.
        auto account = Server().Account(testing::kUuid);
        if (!account) return std::nullopt;
        for (const auto& save : account->saves)
            if (save.episode_id == episode && save.language_id == account->status.lang) return save;
        return std::nullopt;
    }
    // Writes straight to the server and past the service, whose upload counter therefore takes the
    // record's command_id only with a following Load.
    void Put(ServerSaveRecord record) { Server().PutSave(testing::kUuid, std::move(record)); }
    // A language change drops the held resource list, so the next remap asks for it again.
    void DropResourceList() { EXPECT_FALSE(SelectLanguage(Service())); }
};

// The sample's story drama, read from the built content store.
std::shared_ptr<story::DramaData> SampleDrama() {
    // A file that cannot be opened gives an empty vector, because the stream iterator then equals
    // the end iterator at once. Binary mode keeps the bytes unchanged on platforms that translate
    // line ends.
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto xml = read(SampleFolder() / "manifest.xml");
    auto manifest = resources::ResourceManifest::Parse(std::string(xml.begin(), xml.end()));
    if (!manifest) return nullptr;
    // The story record types are registered before Deserialize has to build a DramaData from them.
    story::RegisterStoryRecords();
    // The manifest names the drama file by its path, but the content folder stores it under its
    // hash, so the entry has to be looked up first. Without a matching entry the result is null,
    // which the callers assert against.
    for (const auto& file : manifest->GetFiles())
        if (file.path == manifest->data)
            return storage::BinarySerializer::Deserialize<story::DramaData>(read(SampleFolder() / "content" / file.hash));
    return nullptr;
}

// ---- progress load ----------------------------------------------------------------------------------------------

TEST(GameProgressLoad, WithoutAServerSaveStartsTheEpisodeWithTheAnswersNicknameAndTheCounterAtZero) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    Progress p(nullptr, false, analytics);
    // A nickname the server keeps, and no save of the episode.
    ASSERT_FALSE(p.Upload(MakeSave("ep1", "ep1-ch2", VariableMap{{"x", "1"}})));
    // The reset removes the episode's save but leaves the nickname on the account, which is the
    // state this test needs: an account known as "Mia" with nothing to resume.
    ASSERT_FALSE(p.Run([&](auto ok, auto fail) {
        p.Service().ResetGameProgress(MakeSave("ep1", "ep1-ch2"), [ok](SavePtr) { ok(); }, fail);
    }));
    ASSERT_FALSE(p.Stored(kEpisode1));

    SavePtr save = p.Load("ep1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->nickName, "Mia");
    EXPECT_EQ(save->episodeId, "ep1");
    EXPECT_EQ(save->chapterId, "ep1-ch1");
    EXPECT_FALSE(save->commandId);
    // The counter holds the last command number known for the save, and an upload sends the number
    // after it. Zero here is what makes the upload further down carry 1.
    EXPECT_EQ(p.Service().UploadCounter(), 0);
    ASSERT_FALSE(analytics->contexts.empty());
    // The load must report the starting place to analytics together with the drama's choice map,
    // which is checked through its "first-choice" entry.
    EXPECT_EQ(analytics->contexts.back().episode, 1);
    EXPECT_EQ(analytics->contexts.back().chapter, 1);
    ASSERT_TRUE(analytics->contexts.back().metrics);
    EXPECT_EQ(*analytics->contexts.back().metrics->Find("first-choice"), "route");

    // The local products came with the answer; the next upload carries "command_id" 1.
    std::vector<LocalProduct> products;
    ASSERT_FALSE(p.Run([&](auto ok, auto fail) {
        p.Service().GetLocalProducts([&, ok](std::vector<LocalProduct> list) { products = list, ok(); }, fail);
    }));
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].rubyPrice, 30);
    ASSERT_FALSE(p.Upload(save));
    ASSERT_TRUE(p.Stored(kEpisode1));
    EXPECT_EQ(p.Stored(kEpisode1)->command_id, 1);
    EXPECT_EQ(p.Stored(kEpisode1)->chapter_id, 1);

    // An episode id the drama does not know loads the first episode.
    SavePtr fallback = p.Load("no-such-episode");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->episodeId, "ep1");
}

// The JSON text names ep2-ch1 in both rows, and the record's place decides. Place 2/1 is that same
// chapter, so the command id "c-9" survives. Place 2/2 moves the save to ep2-ch2 and drops the
// command id, while nickname and both variable maps are kept.
TEST(GameProgressLoad, AJsonSaveIsKeptAtItsPlaceOrMovedToTheServersPlace) {
    struct Case {
        const char* name;
        std::int32_t story, chapter;  // the record's place
        const char* chapterId;        // where the result is
        storage::Text commandId;
    };
    const Case cases[] = {
        {"same place", 2, 1, "ep2-ch1", std::string("c-9")},
        {"other place", 2, 2, "ep2-ch2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Progress p;
        SaveData json = *MakeSave("ep2", "ep2-ch1", VariableMap{{"a", "1"}}, VariableMap{{"a", "0"}}, "Kai");
        json.commandId = "c-9";
        p.Put(Record(kEpisode2, c.story, c.chapter, 7, storage::SaveDataToJson(json)));
        SavePtr save = p.Load("ep2");
        ASSERT_TRUE(save);
        EXPECT_EQ(save->episodeId, "ep2");
        EXPECT_EQ(save->chapterId, c.chapterId);
        EXPECT_EQ(save->commandId, c.commandId);
        EXPECT_EQ(save->nickName, "Kai");
        EXPECT_EQ(save->variables, (VariableMap{{"a", "1"}}));
        EXPECT_EQ(save->variablesInit, (VariableMap{{"a", "0"}}));
        // The record's number 7 becomes the counter and the next upload carries 8. It is
        // independent of the save's own textual command id "c-9".
        EXPECT_EQ(p.Service().UploadCounter(), 7);
        EXPECT_EQ(p.Service().MakeSaveUpload(*save).commandId, 8);
    }
}

TEST(GameProgressLoad, TheOlderFormTakesItsVariablesAndItsCommandFromTheRemapTable) {
    struct Case {
        std::int32_t command;
        storage::Text commandId;
        int resourceLists;  // resource list requests the conversion makes
    };
    // With keys 3, 6 and 9, command 5 takes the entry of key 6, 9 takes its own, and 10 lies past
    // the last key and gets no id. Command 1 gets none either, and the service decides that
    // without asking for a resource list, hence the count of 0.
    for (const Case& c : {Case{1, std::nullopt, 0}, Case{5, std::string("lighthouse-1"), 1},
                          Case{9, std::string("ending-1"), 1}, Case{10, std::nullopt, 1}}) {
        SCOPED_TRACE(c.command);
        Progress p;
        // A list still held from login would answer the remap without a request, and the expected
        // count of 1 could not be met.
        p.DropResourceList();
        // Earlier steps may already have asked for resource lists, so only the difference from
        // this count is compared.
        int before = p.CallsWith("020002");
        p.Put(Record(kEpisode1, 1, 1, c.command, R"({"svar":{"route":"market"},"fvar":{"trust":2.5,"n":2}})"));
        SavePtr save = p.Load("ep1");
        ASSERT_TRUE(save);
        EXPECT_EQ(save->chapterId, "ep1-ch1");
        EXPECT_EQ(save->commandId, c.commandId);
        EXPECT_EQ(save->nickName, std::nullopt);  // the account has no nickname yet
        // Text variables from svar and numbers from fvar end up in one map of texts. 2.5 becomes
        // "2.5" and the whole number 2 becomes "2", without a decimal part. The same map also
        // serves as the starting variables, as older data holds only one set.
        VariableMap expected{{"route", "market"}, {"trust", "2.5"}, {"n", "2"}};
        EXPECT_EQ(save->variables, expected);
        EXPECT_EQ(save->variablesInit, expected);
        EXPECT_EQ(p.CallsWith("020002") - before, c.resourceLists);
    }
}

TEST(GameProgressLoad, WithoutAResourceListTheOlderFormKeepsItsPlace) {
    Progress p;
    p.DropResourceList();
    // The held list is dropped before the fault is added, so the service cannot fall back on a
    // copy it already has. The load must still succeed: chapter and variables come from the record
    // itself, and only the command id stays empty.
    SimFault fault = SimFault::Of(tools::sim::SimFaultKind::Http500, "020002").Times(0);
    p.Server().AddFault(fault);
    p.Put(Record(kEpisode1, 1, 2, 6, R"({"svar":{"route":"market"}})"));
    SavePtr save = p.Load("ep1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "ep1-ch2");
    EXPECT_FALSE(save->commandId);
    EXPECT_EQ(*save->variables->Find("route"), "market");
}

TEST(GameProgressLoad, OnlyASaveInTheCurrentLanguageIsTaken) {
    Progress p(nullptr, /*secondLanguage=*/true);
    // The two records differ in each checked value: chapter 3 against 2, text "ja" against "en"
    // and command 4 against 1. Taking any one of these from the wrong record therefore fails a
    // check.
    p.Put(Record(kEpisode1, 1, 3, 4, R"({"svar":{"lang":"ja"}})", 2));
    p.Put(Record(kEpisode1, 1, 2, 1, R"({"svar":{"lang":"en"}})", 1));
    SavePtr save = p.Load("ep1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "ep1-ch2");
    EXPECT_EQ(*save->variables->Find("lang"), "en");
    EXPECT_EQ(p.Service().UploadCounter(), 1);
}

TEST(GameProgressLoad, NeedsTheDramaAndTheEpisodeList) {
    // The plain harness is used because Progress would log in and select the drama, and these
    // failures could then not occur.
    ServiceHarness h([](SimFixture& fixture) { fixture = SampleFixture(); });
    EXPECT_EQ(h.Run([&](auto ok, auto fail) {
        h.Service().LoadGameProgress("ep1", [ok](SavePtr) { ok(); }, fail);
    }),
              std::string(GameService::kFailureLoadNoDrama));
    EXPECT_EQ(h.Run([&](auto ok, auto fail) {
        h.Service().SaveGameProgress(MakeSave("ep1", "ep1-ch1"), [ok](SavePtr) { ok(); }, fail);
    }),
              std::string(GameService::kFailureSaveNoDrama));
    // No drama is selected here either, yet the failure is the one for the missing save, so the
    // null check has to come before the drama check.
    EXPECT_EQ(h.Run([&](auto ok, auto fail) { h.Service().SaveGameProgress(nullptr, [ok](SavePtr) { ok(); }, fail); }),
              std::string(GameService::kFailureNoSave));
    EXPECT_EQ(h.CallsWith("050008") + h.CallsWith("050004"), 0);
}

// ---- uploads ----------------------------------------------------------------------------------------------------

TEST(GameProgressUpload, TheSaveTravelsAsOrderedJsonAndTheCounterStopsAtTheMaximum) {
    Progress p;
    SavePtr save = MakeSave("ep1", "ep1-ch1", VariableMap{{"x", "1"}});
    SaveUpload upload = p.Service().MakeSaveUpload(*save);
    // The text is compared whole, which fixes the member order as well as the values. Absent
    // members are written as null instead of being left out, as for commandId and variablesInit.
    EXPECT_EQ(upload.data, R"({"nickName":"Mia","episodeId":"ep1","chapterId":"ep1-ch1","commandId":null,)"
                           R"("variables":{"x":"1"},"variablesInit":null})");
    EXPECT_EQ(upload.dramaId, kDrama);
    EXPECT_EQ(upload.episodeId, kEpisode1);
    EXPECT_EQ(upload.storyId, 1);
    EXPECT_EQ(upload.chapterId, 1);
    EXPECT_EQ(upload.saveSlot, 1);
    EXPECT_EQ(upload.commandId, 1);
    EXPECT_EQ(p.Service().MakeSaveUpload(*MakeSave("ep2", "ep2-ch2")).episodeId, kEpisode2);

    // A nickname or variable that is no UTF-8 is written with replacement characters.
    SavePtr odd = MakeSave("ep1", "ep1-ch1", VariableMap{{"v", "\xC3"}}, std::nullopt, std::string("Mi\xFF"));
    // The upload text is parsed back so that the check sees the decoded values. A lone C3 is the
    // start of a two-byte sequence that never ends, and FF does not occur in UTF-8; each becomes
    // one U+FFFD, the bytes EF BF BD.
    auto written = storage::SaveDataFromJson(p.Service().MakeSaveUpload(*odd).data);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->nickName, "Mi\xEF\xBF\xBD");
    EXPECT_EQ(*written->variables->Find("v"), "\xEF\xBF\xBD");

    // Empty data is enough here: the load takes the chapter from place 1/1 and the counter from
    // the command number.
    p.Put(Record(kEpisode1, 1, 1, std::numeric_limits<std::int32_t>::max(), ""));
    ASSERT_TRUE(p.Load("ep1"));
    // Adding one to the largest 32-bit value, 2147483647, would overflow a signed integer, so the
    // number has to stay there. The second call checks that it also holds on repetition.
    EXPECT_EQ(p.Service().MakeSaveUpload(*save).commandId, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(p.Service().MakeSaveUpload(*save).commandId, std::numeric_limits<std::int32_t>::max());
}

TEST(GameProgressUpload, AChapterEndUploadsAndGrantsItsBonus) {
    Progress p;
    std::optional<ChapterReward> reward;
    std::optional<UserState> user;
    ASSERT_FALSE(p.Run([&](auto ok, auto fail) {
        p.Service().EndChapter(
            MakeSave("ep1", "ep1-ch2"), [&, ok](ChapterReward r, UserState u) { reward = r, user = u, ok(); }, fail);
    }));
    EXPECT_EQ(reward->ticket, 1);
    EXPECT_EQ(reward->ruby, 2);
    // The account is read after the call has ended, so its ruby count includes the bonus and must
    // agree with the user state handed to the callback.
    auto account = p.Server().Account(testing::kUuid);
    EXPECT_EQ(user->ruby, account->status.ruby);
    ASSERT_TRUE(p.Stored(kEpisode1));
    // The stored save stays at the chapter that ended, 2; ending a chapter does not advance the
    // progress to chapter 3.
    EXPECT_EQ(p.Stored(kEpisode1)->chapter_id, 2);
}

// ---- chapter moves ----------------------------------------------------------------------------------------------

TEST(GameProgressMoves, NextChapterCarriesTheCurrentVariablesAndTheProgressAnswersUserState) {
    Progress p;
    auto moved = p.Move([&](auto ok, auto fail) {
        p.Service().NextChapter(MakeSave("ep1", "ep1-ch1", VariableMap{{"x", "now"}}, VariableMap{{"x", "init"}}),
                                ok, fail);
    });
    ASSERT_FALSE(moved.failure) << *moved.failure;
    EXPECT_EQ(moved.save->chapterId, "ep1-ch2");
    EXPECT_EQ(moved.save->episodeId, "ep1");
    EXPECT_FALSE(moved.save->commandId);
    // The values reached so far become the next chapter's starting values, so both maps read "now"
    // and the old "init" is gone. A later restart of ep1-ch2 then returns to the state in which it
    // was entered.
    EXPECT_EQ(moved.save->variables, (VariableMap{{"x", "now"}}));
    EXPECT_EQ(moved.save->variablesInit, (VariableMap{{"x", "now"}}));
    ASSERT_TRUE(moved.user);
    EXPECT_EQ(moved.user->ticket, p.Server().Account(testing::kUuid)->status.ticket);
    EXPECT_EQ(p.Stored(kEpisode1)->chapter_id, 2);
}

TEST(GameProgressMoves, MovesToNoChapterFailWithoutARequest) {
    Progress p;
    struct Case {
        const char* name;
        std::function<void(GameService&, GameService::MoveResult, GameService::Failure)> start;
        std::string failure;
    };
    // ep1 has three chapters, so the next one after ep1-ch3 does not exist; the move does not run
    // on into ep2. The other rows fail on an unknown current chapter, an unknown target and a null
    // save, each with its own text.
    const Case cases[] = {
        {"next after the episode's last chapter",
         [](GameService& s, auto ok, auto fail) { s.NextChapter(MakeSave("ep1", "ep1-ch3"), ok, fail); },
         "Next chapter not found"},
        {"next from a chapter the drama lost",
         [](GameService& s, auto ok, auto fail) { s.NextChapter(MakeSave("ep1", "gone"), ok, fail); },
         "Chapter gone not found"},
        {"jump to an unknown chapter",
         [](GameService& s, auto ok, auto fail) { s.JumpToChapter("nowhere", MakeSave("ep1", "ep1-ch1"), ok, fail); },
         "Chapter nowhere not found"},
        {"next without a save", [](GameService& s, auto ok, auto fail) { s.NextChapter(nullptr, ok, fail); },
         "data is null"},
    };
    // Login has already made calls, so the total is taken here and must be the same after all the
    // rows.
    int calls = static_cast<int>(p.Server().Calls().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto moved = p.Move([&](auto ok, auto fail) { c.start(p.Service(), ok, fail); });
        EXPECT_EQ(moved.failure, c.failure);
    }
    EXPECT_EQ(static_cast<int>(p.Server().Calls().size()), calls);
}

TEST(GameProgressMoves, AJumpTakesTheTargetsEpisodeAndTheChaptersStartingVariables) {
    Progress p;
    // The save is in ep1 and only the target chapter is named, so the episode ep2 has to be
    // derived from the chapter.
    auto moved = p.Move([&](auto ok, auto fail) {
        p.Service().JumpToChapter(
            "ep2-ch1", MakeSave("ep1", "ep1-ch2", VariableMap{{"k", "now"}}, VariableMap{{"k", "init"}}), ok, fail);
    });
    ASSERT_FALSE(moved.failure) << *moved.failure;
    EXPECT_EQ(moved.save->episodeId, "ep2");
    EXPECT_EQ(moved.save->chapterId, "ep2-ch1");
    // Unlike NextChapter, a jump discards the current values: both maps take "init", the values
    // the chapter being left started with.
    EXPECT_EQ(moved.save->variables, (VariableMap{{"k", "init"}}));
    EXPECT_EQ(moved.save->variablesInit, (VariableMap{{"k", "init"}}));
    ASSERT_TRUE(p.Stored(kEpisode2));
    EXPECT_EQ(p.Stored(kEpisode2)->chapter_id, 1);
    // The record carries the episode both ways, as id 346 and as story place 2, and the two must
    // agree for the later load to find ep2-ch1.
    EXPECT_EQ(p.Stored(kEpisode2)->story_id, 2);
    // The next load of that episode resumes there.
    SavePtr loaded = p.Load("ep2");
    EXPECT_EQ(loaded->chapterId, "ep2-ch1");
    EXPECT_EQ(loaded->variables, (VariableMap{{"k", "init"}}));
}

TEST(GameProgressMoves, RestartsAndTheRefusedFirstChapterBecomingAnEpisodeReset) {
    Progress p;
    // The two maps differ so that the restart shows which one it uses: "now" is thrown away and
    // "init" comes back as the current values.
    SavePtr save = MakeSave("ep1", "ep1-ch2", VariableMap{{"k", "now"}}, VariableMap{{"k", "init"}});
    auto restarted = p.Move([&](auto ok, auto fail) { p.Service().RestartChapter(save, ok, fail); });
    ASSERT_FALSE(restarted.failure) << *restarted.failure;
    EXPECT_EQ(restarted.save->chapterId, "ep1-ch2");
    EXPECT_EQ(restarted.save->variables, (VariableMap{{"k", "init"}}));
    ASSERT_TRUE(restarted.user);

    auto episode = p.Move([&](auto ok, auto fail) { p.Service().RestartEpisode(MakeSave("ep2", "ep2-ch2"), ok, fail); });
    ASSERT_FALSE(episode.failure) << *episode.failure;
    // The save passed in is at ep2-ch2, but the result is the drama's first chapter, ep1-ch1.
    EXPECT_EQ(episode.save->episodeId, "ep1");
    EXPECT_EQ(episode.save->chapterId, "ep1-ch1");
    EXPECT_EQ(episode.save->nickName, "Mia");

    // The server refuses restarts: the drama's first chapter resets its episode, any other reports the failure.
    p.Server().AddFault(SimFault::Status("2", "050009").Times(0));
    // This puts a save of episode 1 on the server, so that its absence after the refused restart
    // proves that the reset really took place.
    ASSERT_FALSE(p.Upload(MakeSave("ep1", "ep1-ch1")));
    int resets = p.CallsWith("050006");
    auto first = p.Move([&](auto ok, auto fail) { p.Service().RestartChapter(MakeSave("ep1", "ep1-ch1"), ok, fail); });
    ASSERT_FALSE(first.failure) << *first.failure;
    EXPECT_EQ(first.save->chapterId, "ep1-ch1");
    // The reset path yields a save but no user state, so callers of RestartChapter must cope with
    // an empty user on success.
    EXPECT_FALSE(first.user);
    EXPECT_EQ(p.CallsWith("050006"), resets + 1);
    EXPECT_FALSE(p.Stored(kEpisode1));

    auto other = p.Move([&](auto ok, auto fail) { p.Service().RestartChapter(MakeSave("ep1", "ep1-ch3"), ok, fail); });
    EXPECT_TRUE(other.failure);
    // The reset count has not moved since the previous restart, so a refusal at ep1-ch3 leaves the
    // player's progress alone.
    EXPECT_EQ(p.CallsWith("050006"), resets + 1);
}

// ---- chapter cost -----------------------------------------------------------------------------------------------

TEST(GameProgressCost, PricesComeFromTheEpisodesEntriesInOrder) {
    // Episode 1's entries out of list order, two of episode 2 with the same "order", none for a third place.
    Progress p([](SimFixture& fixture) {
        // The list is out of order and has an empty entry, which must be skipped. Sorted by the
        // fourth value, the order, episode 1 costs 0, 4 and 7 tickets in its last values.
        fixture.drama.chapter_list = ListOf<ChapterInfo>{
            ChapterInfo{3, "ep1-ch3", kEpisode1, 3, 7}, std::nullopt, ChapterInfo{1, "ep1-ch1", kEpisode1, 1, 0},
            ChapterInfo{2, "ep1-ch2", kEpisode1, 2, 4}, ChapterInfo{4, "ep2-ch1", kEpisode2, 1, 5}};
    });
    struct Case {
        const char* chapter;
        std::int32_t tickets;
    };
    // A chapter's place in its episode selects the entry at that place. ep2-ch1 finds the single
    // entry of episode 2 and costs 5; ep2-ch2 would need a second one and gets the fallback of 1,
    // as do an empty and an unknown chapter id.
    for (const Case& c : {Case{"", 1}, Case{"ep1-ch1", 0}, Case{"ep1-ch2", 4}, Case{"ep1-ch3", 7},
                          Case{"ep2-ch1", 5}, Case{"ep2-ch2", 1}, Case{"not-in-drama", 1}}) {
        SCOPED_TRACE(c.chapter);
        EXPECT_EQ(p.Service().GetChapterCost(c.chapter), c.tickets);
    }
}

TEST(GameProgressCost, EqualOrdersKeepListOrderAndNoListGivesTheFallback) {
    // The entries are named "a" and "b", unlike any chapter id, so prices can only be found by
    // episode and place. Both have order 1, so sorting must be stable: the first listed, 3, goes
    // to ep2-ch1 and the second, 6, to ep2-ch2.
    Progress p([](SimFixture& fixture) {
        fixture.drama.chapter_list =
            ListOf<ChapterInfo>{ChapterInfo{4, "a", kEpisode2, 1, 3}, ChapterInfo{5, "b", kEpisode2, 1, 6}};
    });
    EXPECT_EQ(p.Service().GetChapterCost("ep2-ch1"), 3);
    EXPECT_EQ(p.Service().GetChapterCost("ep2-ch2"), 6);
    // Episode 1 has no entries here. Its first chapter then falls back to 0 tickets, while ep1-ch3
    // falls back to 1.
    EXPECT_EQ(p.Service().GetChapterCost("ep1-ch1"), 0);
    EXPECT_EQ(p.Service().GetChapterCost("ep1-ch3"), 1);
}

// ---- server save conversion -------------------------------------------------------------------------------------

TEST(GameProgressConvert, HostileDataTextsFallThroughToTheOlderFormOrNone) {
    auto drama = SampleDrama();
    ASSERT_TRUE(drama);
    // A parser that recurses once per bracket without a depth limit could exhaust the stack on
    // this text, which would end the whole test program instead of failing one case.
    std::string deep(200000, '[');
    // The value alone is as long as the text limit, so the surrounding JSON takes the whole over
    // it.
    std::string huge = R"({"svar":{"a":")" + std::string(kMaxSaveText, 'x') + R"("}})";
    std::string crowded = R"({"svar":{)";
    // The loop includes the limit itself and so writes kMaxSaveKeys + 1 members, one too many. The
    // comma goes before each member but the first.
    for (std::size_t i = 0; i <= kMaxSaveKeys; ++i) crowded += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    crowded += "}}";
    struct Case {
        const char* name;
        std::int32_t story, chapter;
        std::string data;
        const char* chapterId;  // none expected when null
        bool older;
        // No map and an empty map are different results: a JSON save whose variables are
        // unreadable has none, while the older form has a map even when nothing could be read.
        std::optional<VariableMap> variables;
    };
    // Unusable text does not lose the progress as long as the record's place is in the drama: "not
    // JSON" at 1/2 still gives ep1-ch2, with empty variables. Within fvar a bad number is dropped
    // alone, so 1e300 goes and -0.5 stays. No save results only when the place is outside too,
    // such as story 3 of two. The extreme values would overflow if an index were computed before
    // the range check.
    const Case cases[] = {
        {"not JSON", 1, 2, "{nickName: x", "ep1-ch2", true, VariableMap{}},
        {"variables a number", 1, 2,
         R"({"nickName":"N","episodeId":"ep1","chapterId":"ep1-ch2","variables":5,"variablesInit":{"a":"1"}})",
         "ep1-ch2", false, std::nullopt},
        {"wrong member kinds", 1, 2, R"({"episodeId":1,"chapterId":"ep1-ch2","svar":[1],"fvar":{"f":"x"}})",
         "ep1-ch2", true, VariableMap{}},
        {"deep nesting", 1, 2, deep, "ep1-ch2", true, VariableMap{}},
        {"deep nesting inside the variables", 1, 1, R"({"svar":{"a":"b","c":)" + deep, "ep1-ch1", true, VariableMap{}},
        {"invalid UTF-8", 2, 1, "{\"svar\":{\"a\":\"\xFF\xFE\"}}", "ep2-ch1", true, VariableMap{}},
        {"too long", 2, 2, huge, "ep2-ch2", true, VariableMap{}},
        {"too many members", 2, 2, crowded, "ep2-ch2", true, VariableMap{}},
        {"trailing text", 2, 2, R"({"svar":{"a":"b"}} x)", "ep2-ch2", true, VariableMap{}},
        {"fvar out of range", 1, 1, R"({"fvar":{"big":1e300,"ok":-0.5}})", "ep1-ch1", true, VariableMap{{"ok", "-0.5"}}},
        {"place outside the drama", 3, 1, R"({"svar":{"a":"b"}})", nullptr, false, std::nullopt},
        {"JSON save whose chapter is gone, place outside", 0, 0,
         R"({"episodeId":"ep9","chapterId":"ep9-ch1","variables":{}})", nullptr, false, std::nullopt},
        {"negative place", -1, -1, "", nullptr, false, std::nullopt},
        {"extreme place", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
         R"({"svar":{}})", nullptr, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertedSave converted;
        ASSERT_NO_THROW(converted = ConvertServerSave(drama.get(), Record(kEpisode1, c.story, c.chapter, 3, c.data),
                                                       std::string("nick")));
        if (!c.chapterId) {
            EXPECT_FALSE(converted.save);
            continue;
        }
        ASSERT_TRUE(converted.save);
        EXPECT_EQ(converted.save->chapterId, c.chapterId);
        EXPECT_EQ(converted.olderForm, c.older);
        EXPECT_EQ(converted.save->variables, c.variables);
        // The older form takes its nickname from the caller's argument and uses one set of
        // variables for both maps. A JSON save brings its own, so these checks do not apply to it.
        if (c.older) {
            EXPECT_EQ(converted.save->nickName, "nick");
            EXPECT_EQ(converted.save->variablesInit, c.variables);
        }
    }
}

TEST(GameProgressConvert, RemapTablesPickTheFirstKeyNotBelowTheNumber) {
    // The keys are out of order on purpose. For 4 the first stored key not below it is 9, but
    // "six" is expected, so the search must go by key order. The key 0 shows that -5 is refused
    // outright, as it would otherwise pick "zero".
    storage::OrderedMap<std::int32_t, std::string> table{{9, "nine"}, {3, "three"}, {6, "six"}, {0, "zero"}};
    auto bytes = storage::BinarySerializer::Serialize(table);
    ASSERT_TRUE(bytes);
    struct Case {
        std::int32_t number;
        std::optional<std::string> id;
    };
    for (const Case& c : {Case{2, "three"}, Case{3, "three"}, Case{4, "six"}, Case{9, "nine"}, Case{10, std::nullopt},
                          Case{-5, std::nullopt}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(RemapCommand(*bytes, c.number), c.id);
    }
    // A table cut in half cannot be read back and must give no id, just like empty bytes; neither
    // may throw or yield part of a table.
    std::vector<std::uint8_t> cut(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(bytes->size() / 2));
    EXPECT_EQ(RemapCommand(cut, 3), std::nullopt);
    EXPECT_EQ(RemapCommand({}, 3), std::nullopt);
}

// Random JSON of the members a save holds, and of others, in any kind and depth.
std::string RandomJson(std::mt19937& random, int depth) {
    // Gives 0 to n - 1, so n has to match the length of the array it indexes: 10 keys and 9 texts
    // below.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* kKeys[] = {"nickName", "episodeId", "chapterId", "commandId", "variables",
                                  "variablesInit", "svar", "fvar", "x", ""};
    // Real and unknown ids are mixed with an empty text and a byte that is invalid in UTF-8, so
    // both lookups and text decoding meet bad input.
    static const char* kTexts[] = {"ep1", "ep2", "ep1-ch1", "ep1-ch3", "ep2-ch2", "gone", "", "\xFF", "2.5"};
    // Below depth 3 only the four plain kinds are drawn, which ends the recursion. Starting from
    // depth 0, at most four objects or arrays are nested.
    int kind = depth > 3 ? pick(4) : pick(6);
    switch (kind) {
        case 0: return "null";
        case 1: return std::to_string(pick(2000) - 1000) + (pick(2) ? ".5" : "");
        case 2: return std::string("\"") + kTexts[pick(9)] + "\"";
        case 3: return pick(2) ? "true" : "false";
        case 4: {
            std::string out = "{";
            // Counting down makes i == 1 the last member, the one without a comma. Keys are drawn
            // independently, so one object can hold the same key twice.
            for (int i = pick(6); i > 0; --i)
                out += std::string("\"") + kKeys[pick(10)] + "\":" + RandomJson(random, depth + 1) + (i > 1 ? "," : "");
            return out + "}";
        }
        default: {
            std::string out = "[";
            for (int i = pick(4); i > 0; --i) out += RandomJson(random, depth + 1) + (i > 1 ? "," : "");
            return out + "]";
        }
    }
}

TEST(GameProgressConvert, NeverThrowsAndGivesASaveInTheDramaOrNone) {
    auto drama = SampleDrama();
    ASSERT_TRUE(drama);
    // The fixed seed makes a failing run repeatable with the same standard library; the standard
    // does not prescribe how uniform_int_distribution turns engine output into numbers, so another
    // library may test different records.
    std::mt19937 random(20261230);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int kinds[2] = {0, 0};  // JSON form, older form
    for (int i = 0; i < 3000; ++i) {
        std::string data = RandomJson(random, 0);
        if (pick(0, 3) == 0) {  // a well-formed save at a random place, so that the JSON form is reached often
            static const char* kChapters[] = {"ep1-ch1", "ep1-ch2", "ep2-ch2", "gone"};
            data = storage::SaveDataToJson(*MakeSave("ep1", kChapters[pick(0, 3)], VariableMap{{"a", "1"}}));
        }
        // One text in ten is cut at a random byte, from nothing up to its full length, which also
        // breaks off well-formed saves in the middle.
        if (pick(0, 9) == 0) data = data.substr(0, static_cast<std::size_t>(pick(0, static_cast<int>(data.size()))));
        // The ranges reach past the drama on both sides. Of the 30 pairs of story and chapter, 5
        // exist: three in ep1 and two in ep2.
        ServerSaveRecord record = Record(kEpisode1, pick(-1, 3), pick(-1, 4), pick(-3, 12), data);
        SCOPED_TRACE(std::to_string(record.story_id) + "/" + std::to_string(record.chapter_id) + " " + data);
        ConvertedSave converted;
        ASSERT_NO_THROW(converted = ConvertServerSave(drama.get(), record, std::nullopt));
        // No save is a valid outcome here; the checks below apply only to the saves that are
        // given.
        if (!converted.save) continue;
        ++kinds[converted.olderForm ? 1 : 0];
        ChapterIndex index = FindChapter(drama.get(), converted.save->chapterId);
        ASSERT_TRUE(index.Found()) << "a save outside the drama";
        if (converted.olderForm) {
            // An older save has to stand exactly at the record's place. Its command id is empty at
            // this stage, since ConvertServerSave has no remap table to consult; the service fills
            // it in afterwards.
            EXPECT_EQ(PositionOf(index), (ChapterPosition{record.story_id, record.chapter_id}));
            EXPECT_FALSE(converted.save->commandId);
            EXPECT_TRUE(converted.save->variables && converted.save->variablesInit);
        }
    }
    // Without these minimums the loop could pass with hardly any save converted. For the older
    // form, about 2250 random texts at 5 valid places out of 30 give roughly 375.
    EXPECT_GT(kinds[0], 100);
    EXPECT_GT(kinds[1], 100);
}

TEST(GameProgressConvert, TheServicesConversionOverRandomRecordsEndsWithASaveOrNone) {
    Progress p;
    std::mt19937 random(7);
    for (int i = 0; i < 25; ++i) {
        std::int32_t chapter = std::uniform_int_distribution<std::int32_t>(0, 3)(random);
        // The range covers numbers below those that are remapped, all the keys 3, 6 and 9, and 10
        // and 11 past the last key.
        std::int32_t command = std::uniform_int_distribution<std::int32_t>(-1, 11)(random);
        std::string data = RandomJson(random, 1);
        SCOPED_TRACE(std::to_string(chapter) + " " + std::to_string(command) + " " + data);
        // The conversion may first have to request a resource list, so the callback can come after
        // ConvertSaveData returns. The flag is separate from result because a null save is also a
        // finished conversion.
        bool done = false;
        SavePtr result;
        p.Service().ConvertSaveData(Record(kEpisode1, 1, chapter, command, data), std::string("n"),
                                    [&](SavePtr save) { result = save, done = true; });
        ASSERT_TRUE(p.RunUntil([&] { return done; }));
        if (!result) continue;
        EXPECT_TRUE(p.Service().FindChapter(result->chapterId).Found());
        auto json = storage::SaveDataFromJson(data);
        // Data with both ids may have been taken as a JSON save, which keeps its own command id or
        // none, so the table check below leaves it out.
        bool older = !(json && json->episodeId && json->chapterId);
        // Only the first chapter's table is known here, with 9 as its highest key. Commands 2 to 9
        // must therefore find an entry, 2 through key 3 for example, while 1 and less are not
        // remapped and 10 and 11 find nothing.
        if (chapter == 1 && command >= 2 && command <= 9 && older) {
            EXPECT_TRUE(result->commandId) << "the first chapter's table has a key at or above " << command;
        }
    }
}

}  // namespace
}  // namespace plotwave::server
