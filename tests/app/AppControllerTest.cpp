// The app controller's start sequence over scripted collaborators: the chain in order, the retry of exactly the
// failed step, the language choice, maintenance and force update, seasons, the chapter download, the chapter
// set-up and the nickname, and the helpers the steps use.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/AppController.h"
#include "app/AppControllerFakes.h"
#include "app/core/MinigameRegistry.h"
#include "platform/core/Log.h"
#include "scene2d/Scene2D.h"

namespace plotwave::app::testing {
namespace {

namespace fs = std::filesystem;

// Must match the built-in text of NETWORK_DEFAULT_ERROR word for word: the dialogs are compared as
// whole strings, so changing the fallback means changing this constant too.
const char* kDefaultError = "Something went wrong. Please try again later.";

// Runs frames until the engine has prepared the position it was asked for.
void Settle() {
    // Six frames of 1/30 s, about 0.2 s of game time. The loop steps before the engine, so work
    // the loop finishes in a frame is there for the engine in that same frame. Tests that only
    // look at the start steps leave Settle out, because the scripted chain runs inside Start or
    // Confirm.
    for (int i = 0; i < 6; ++i) {
        platform::World::Current().Loop().Step(1.0 / 30);
        story::Engine::Instance().Step(1.0f / 30);
    }
}

// Puts a save on disk before the controller starts. The store is bound to a user and a language
// first, so a test must pass the language its start will use, or the save lies in another folder.
void WriteLocalSave(const std::string& language, storage::SaveData save) {
    storage::SaveStore store;
    store.Load("user-1", language);
    store.SetSaveData(std::make_shared<storage::SaveData>(std::move(save)));
    store.Save();
}

// A null command stands for the beginning of the chapter. The nickname defaults to "Mika" so that
// a start plays without stopping at the name input; a test that wants the input passes
// std::nullopt as the last argument.
storage::SaveData SaveAt(std::string episode, Text chapter, Text command, Text nick = std::string("Mika")) {
    storage::SaveData save;
    save.episodeId = std::move(episode);
    save.chapterId = std::move(chapter);
    save.commandId = std::move(command);
    save.nickName = std::move(nick);
    return save;
}

using SequenceTest = Fixture;

TEST_F(SequenceTest, RunsEveryStepInOrderFromTheSettingsToTheStory) {
    auto app = Start();
    Settle();
    // Compares the whole call list, so an extra, missing or swapped service call fails here. Steps
    // that do not go through the service, such as the download and the file loads, are checked on
    // their own fakes below.
    EXPECT_EQ(service->order, (std::vector<std::string>{"DownloadLanguageList", "SetLanguage", "DownloadI18N", "Login",
                                                        "GetSocialUrls", "GetAdBanners", "GetShopProducts",
                                                        "DownloadResourcesList", "LoadGameProgress"}));
    EXPECT_EQ(hud->languages, std::vector<std::string>{"English"});
    EXPECT_EQ(service->loginUsers, std::vector<server::NullableString>{std::string("player-1")});
    EXPECT_EQ(service->loginReferrers, std::vector<server::NullableString>{std::string("ref")});
    EXPECT_EQ(menusMade, 1);
    EXPECT_EQ(menu->languages, std::vector<std::string>{"English"});
    ASSERT_TRUE(menu->settings);
    EXPECT_EQ(menu->settings->language, "English");
    EXPECT_EQ(storage::LocalUserSettings::Read("cfg.dat")->language, "English") << "the single language is stored";
    // One batch with one file: the download is asked for a single time and only for the current
    // chapter's resources.
    EXPECT_EQ(download.asked, std::vector<std::vector<std::string>>{{"e1c1.png"}});
    // The order matters here too: the scene is loaded before the chapter.
    EXPECT_EQ(files.loaded, (std::vector<std::string>{"scene:e1c1.scene", "chapter:e1c1.bin"}));
    EXPECT_EQ(scene2d::Scene2D::SceneWidth(), 720);
    EXPECT_EQ(hud->inits, 1);
    // These two lines compare pointers, not contents: the HUD has to work on the controller's own
    // save store and transcript, or its changes would not reach the controller.
    EXPECT_EQ(hud->save, app->SaveStore());
    EXPECT_EQ(hud->backlog, app->CurrentTranscript());
    // The nickname has two readers, the menu and the story variable "player"; this line and the
    // next check that both were given it.
    EXPECT_EQ(menu->playerName, "Mika");
    EXPECT_EQ(story::Engine::Instance().Variables().at("player"), "Mika");
    EXPECT_TRUE(app->UploadAllowed());
    EXPECT_TRUE(app->GameStarted());
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(menu->ads.empty()) << "no advert before the first chapter start";
    EXPECT_EQ(app->SaveStore()->Path().find("English/save.data") != std::string::npos, true) << app->SaveStore()->Path();
}

// ---- retries -----------------------------------------------------------------------------------------------------

struct RetryRow {
    // Doubles as the generated test name and as the key that singles out the login row in the test
    // body, so renaming "login" changes what is checked.
    const char* name;
    std::function<void(Fixture&, FakeGameService&)> fail;  // the failure, scripted before the start
    std::string shown;                                     // the dialog's text
    std::function<int(Fixture&)> failedStep;               // calls of the failed step: 1, then 2 after confirming
    std::function<int(Fixture&)> earlierStep;              // calls of the step before it: unchanged by the retry
    // False for a failure that the confirmation does not cure: the step then fails again and a new
    // dialog opens.
    bool playsAfter = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const RetryRow& row, std::ostream* out) { *out << row.name; }

// Fixture is already a GoogleTest fixture, so only the parameter interface is added;
// ::testing::TestWithParam would bring in a second Test base.
class RetryTest : public Fixture, public ::testing::WithParamInterface<RetryRow> {};

int CallsOf(Fixture& f, const char* op) { return f.service->Calls(op); }
// Counts exact matches, with the prefix included ("scene:" or "chapter:"). A failed load counts as
// well: the "scene file" row expects 1 while its first attempt has failed.
int Loaded(Fixture& f, const std::string& entry) {
    int n = 0;
    for (const auto& e : f.files.loaded) n += e == entry ? 1 : 0;
    return n;
}

TEST_P(RetryTest, ConfirmingTheDialogRepeatsExactlyTheFailedStep) {
    const RetryRow& row = GetParam();
    auto app = Start([&](FakeGameService& fake) {
        if (row.fail) row.fail(*this, fake);
    });
    Settle();
    // An assertion rather than an expectation, because back() on an empty list in the next line
    // would be undefined.
    ASSERT_EQ(loading->messages.size(), 1u) << row.name;
    EXPECT_EQ(loading->messages.back().text, row.shown) << row.name;
    EXPECT_FALSE(loading->messages.back().title) << row.name;
    EXPECT_EQ(row.failedStep(*this), 1) << row.name;
    // Both counters are read between the failure and the confirmation, so whatever they gain
    // afterwards was caused by the retry.
    const int earlier = row.earlierStep(*this);
    const int signIns = signIn->signIns;
    loading->Confirm();
    Settle();
    EXPECT_EQ(row.failedStep(*this), 2) << row.name;
    EXPECT_EQ(row.earlierStep(*this), earlier) << row.name << ": an earlier step ran again";
    // The one exception to "only the failed step": signing in belongs to the login step, so its
    // retry signs in afresh, for instance from 1 to 2.
    if (std::string(row.name) == "login") {
        EXPECT_EQ(signIn->signIns, signIns + 1) << "the login's retry signs in again";
    } else if (signIns > 0) {
        // Rows that fail before the login have no sign-in yet and get their first one after the
        // retry, so only rows with signIns above 0 can demand an unchanged count.
        EXPECT_EQ(signIn->signIns, signIns) << row.name << ": the sign-in ran again";
    }
    EXPECT_EQ(Playing(), row.playsAfter) << row.name;
    loading->Confirm();  // a used dialog's second confirmation does nothing
    Settle();
    // For a row that keeps failing, the second Confirm answers a new dialog and not a used one.
    // The empty language list therefore goes 1, 2, 3 calls, while the other rows stay at 2.
    EXPECT_EQ(row.failedStep(*this), row.playsAfter ? 2 : 3) << row.name;
}

// The returned function keeps only the pointer, so op must outlive the test run. String literals
// do.
std::function<int(Fixture&)> Op(const char* op) {
    return [op](Fixture& f) { return CallsOf(f, op); };
}

// Rows follow the start sequence, and each names an earlier step that must not repeat; the two
// language list rows have none and return 0. A scripted failure hits one attempt, so the retry
// succeeds, except for the cleared language list, which stays empty. The "texts" row fails with
// the key BUTTON_OK and expects "OK", which shows that a failure's message is resolved as a text
// key. The out-of-space row expects the key itself.
INSTANTIATE_TEST_SUITE_P(
    StartSequence, RetryTest,
    ::testing::Values(
        RetryRow{"language list", [](Fixture&, FakeGameService& s) { s.Fail("DownloadLanguageList"); }, kDefaultError,
                 Op("DownloadLanguageList"), [](Fixture&) { return 0; }},
        RetryRow{"empty language list", [](Fixture&, FakeGameService& s) { s.languages.clear(); }, kDefaultError,
                 Op("DownloadLanguageList"), [](Fixture&) { return 0; }, false},
        RetryRow{"language set", [](Fixture&, FakeGameService& s) { s.Fail("SetLanguage"); }, kDefaultError,
                 Op("SetLanguage"), Op("DownloadLanguageList")},
        RetryRow{"texts", [](Fixture&, FakeGameService& s) { s.Fail("DownloadI18N", "BUTTON_OK"); }, "OK",
                 Op("DownloadI18N"), Op("SetLanguage")},
        RetryRow{"login", [](Fixture&, FakeGameService& s) { s.Fail("Login"); }, kDefaultError, Op("Login"),
                 Op("DownloadI18N")},
        RetryRow{"resource list", [](Fixture&, FakeGameService& s) { s.Fail("DownloadResourcesList"); }, kDefaultError,
                 Op("DownloadResourcesList"), Op("Login")},
        RetryRow{"save load", [](Fixture&, FakeGameService& s) { s.Fail("LoadGameProgress"); }, kDefaultError,
                 Op("LoadGameProgress"), Op("DownloadResourcesList")},
        RetryRow{"download out of space",
                 [](Fixture& f, FakeGameService&) { f.download.runs = {{{10, 20, true, true, 1}}}; },
                 "NOT_ENOUGH_AVAILABLE_SPACE", [](Fixture& f) { return static_cast<int>(f.download.asked.size()); },
                 Op("LoadGameProgress")},
        RetryRow{"download stopped",
                 [](Fixture& f, FakeGameService&) { f.download.runs = {{{5, 20, false, true, 1}}}; },
                 kDefaultError, [](Fixture& f) { return static_cast<int>(f.download.asked.size()); },
                 Op("LoadGameProgress")},
        RetryRow{"scene file", [](Fixture& f, FakeGameService&) { f.files.missing = {"e1c1.scene"}; },
                 kDefaultError, [](Fixture& f) { return Loaded(f, "scene:e1c1.scene"); },
                 [](Fixture& f) { return static_cast<int>(f.download.asked.size()); }},
        RetryRow{"chapter file", [](Fixture& f, FakeGameService&) { f.files.missing = {"e1c1.bin"}; },
                 kDefaultError, [](Fixture& f) { return Loaded(f, "chapter:e1c1.bin"); },
                 [](Fixture& f) { return static_cast<int>(f.download.asked.size()); }}),
    [](const ::testing::TestParamInfo<RetryRow>& row) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, and they
        // must be unique. "empty language list" becomes "empty_language_list"; a row name with
        // other punctuation would need more replacing.
        std::string name = row.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST_F(SequenceTest, ASeasonPickThatCannotLoadItsSaveRetriesTheSameSeason) {
    UseDrama(MakeDrama(3));
    // The stored count equals the drama's three seasons, which together with the local save sends
    // the start straight to e2 without the season list.
    platform::Settings::Current().SetInt("ep_count", 3);
    WriteLocalSave("English", SaveAt("e2", std::string("e2c1"), std::nullopt));
    auto app = Start([](FakeGameService& s) { s.Fail("LoadGameProgress"); });
    Settle();
    ASSERT_EQ(loading->messages.size(), 1u);
    loading->Confirm();
    Settle();
    // The retry must remember its season: a second request for "e1", or a reopened season list,
    // would mean the pick was lost with the failure.
    EXPECT_EQ(service->progressAsked, (std::vector<std::string>{"e2", "e2"}));
    EXPECT_TRUE(Playing());
}

// ---- language ----------------------------------------------------------------------------------------------------

TEST_F(SequenceTest, TheLanguageIsTheStoredOneWhenListedOrTheOnlyOne) {
    // A stored language wins if it is offered. Otherwise a single offered language is taken
    // without asking, even against a stored one: "English" stored with only "Русский" offered
    // gives "Русский".
    struct Row {
        Text stored;
        std::vector<std::string> offered;
        std::string taken;
    };
    const Row rows[] = {
        {std::string("Deutsch"), {"English", "Deutsch"}, "Deutsch"},
        {std::nullopt, {"Русский"}, "Русский"},
        {std::string("English"), {"Русский"}, "Русский"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.taken + " from " + row.stored.value_or("none"));
        // Drops the settings written by the row before. Without this the second row, which stands
        // for a first run, would find "Deutsch" stored.
        fs::remove_all(dir_.Path() / "data");
        if (row.stored) {
            auto settings = storage::LocalUserSettings::Read("cfg.dat");
            settings->language = row.stored;
            ASSERT_TRUE(settings->Write());
        }
        // A fresh recorder for each row, so that the check for no opened list covers this start
        // alone.
        loading = std::make_shared<RecordingLoadingScreen>();
        auto app = Start([&](FakeGameService& s) { s.languages = row.offered; });
        EXPECT_TRUE(loading->lists.empty());
        EXPECT_EQ(service->languagesSet, std::vector<std::string>{row.taken});
        EXPECT_EQ(storage::LocalUserSettings::Read("cfg.dat")->language, row.taken);
        EXPECT_EQ(service->Calls("DownloadI18N"), 1);
    }
}

TEST_F(SequenceTest, AnUnlistedLanguageAsksUntilAChoiceIsMade) {
    auto settings = storage::LocalUserSettings::Read("cfg.dat");
    // Two things are needed to reach the question: a stored language that is not offered, and more
    // than one offered language. With a single one it would be taken silently.
    settings->language = "Klingon";
    ASSERT_TRUE(settings->Write());
    auto app = Start([](FakeGameService& s) { s.languages = {"English", "日本語"}; });
    ASSERT_EQ(loading->lists.size(), 1u);
    EXPECT_EQ(loading->lists[0].title, "Choose your language.");
    EXPECT_EQ(loading->lists[0].options, (std::vector<std::string>{"English", "日本語"}));
    loading->Answer(std::nullopt);
    ASSERT_EQ(loading->lists.size(), 2u) << "a null answer reopens the list";
    // Reopening the list must not set a language: the service hears of one only after a real
    // choice.
    EXPECT_TRUE(service->languagesSet.empty());
    loading->lists[0].onResult(std::string("English"));  // the closed list's late answer is ignored
    EXPECT_TRUE(service->languagesSet.empty());
    loading->Answer(std::string("日本語"));
    Settle();
    EXPECT_EQ(service->languagesSet, std::vector<std::string>{"日本語"});
    // The choice reaches beyond the service: it switches the HUD's mode, the stored settings and
    // the transcript's line wrapping.
    EXPECT_TRUE(hud->IsJapaneseMode());
    EXPECT_EQ(storage::LocalUserSettings::Read("cfg.dat")->language, "日本語");
    EXPECT_TRUE(app->CurrentTranscript()->WrapLines()) << "the transcript wraps in Japanese mode";
    EXPECT_TRUE(Playing());
}

TEST_F(SequenceTest, HeldTextsReplaceTheBuiltInOnesAndDownloadedTextsReplaceBoth) {
    auto app = Start([](FakeGameService& s) {
        // The held texts stand for a table the service has before anything is downloaded. The
        // language list fails ahead of DownloadI18N, so the first dialog can only draw on the held
        // or built-in texts.
        s.held = server::TextMap{};
        s.held->Insert("NETWORK_DEFAULT_ERROR", "held error");
        s.texts["NETWORK_DEFAULT_ERROR"] = "new error";
        s.Fail("DownloadLanguageList");
    });
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_EQ(loading->messages[0].text, "held error");
    // The confirmed retry carries the chain on through the text download, after which the same key
    // resolves to the new table's text.
    loading->Confirm();
    EXPECT_EQ(LocalizedText::Resolve(LocalizedText("NETWORK_DEFAULT_ERROR")), "new error");
}

// ---- maintenance and force update --------------------------------------------------------------------------------

class ServerStopTest : public Fixture {
protected:
    // The maintenance dialog prints local time, so the zone is pinned to make 05:07 come out on
    // every machine. tzset makes the C library read the changed variable.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(ServerStopTest, MaintenanceShowsItsDialogAgainAfterEveryConfirmation) {
    // An end time of 0 gives the short text, no title and no link, even with both links set. With
    // an end time, Russian prefers the vk link and falls back to the fb link when vk is empty.
    // Another language uses the fb link only, so the "no link" row opens nothing although a vk
    // link exists.
    struct Row {
        const char* name;
        std::string language;
        std::int32_t until;
        std::string fb, vk;
        std::optional<std::string> title;
        std::string text;
        std::vector<std::string> opened;
    };
    // The apostrophes are the typographic U+2019, not ASCII, and the comparison is exact. 05:07
    // comes from until = 5 * 3600 + 7 * 60 = 18420 seconds after the epoch, read in UTC.
    const std::string later = "We\u2019re currently performing maintenance to improve the performance of our games! "
                              "We\u2019ll be back online by 05:07. We deeply apologize for the trouble and appreciate "
                              "your patience.";
    const Row rows[] = {
        {"end time 0", "English", 0, "https://fb.example/p", "https://vk.example/p", std::nullopt,
         "Sorry, We are under maintenance.", {}},
        {"russian, empty vk link", "Русский", 5 * 3600 + 7 * 60, "https://fb.example/p", "",
         std::string("Maintenance Underway!"), later, {"https://fb.example/p"}},
        {"russian, vk link", "Русский", 5 * 3600 + 7 * 60, "https://fb.example/p", "https://vk.example/p",
         std::string("Maintenance Underway!"), later, {"https://vk.example/p"}},
        {"no link", "English", 5 * 3600 + 7 * 60, "", "https://vk.example/p", std::string("Maintenance Underway!"),
         later, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        loading = std::make_shared<RecordingLoadingScreen>();
        // The opener is shared by all rows, so its list is emptied before each one.
        opener_->opened.clear();
        fs::remove_all(dir_.Path() / "data");
        auto settings = storage::LocalUserSettings::Read("cfg.dat");
        settings->language = row.language;
        ASSERT_TRUE(settings->Write());
        auto app = Start([&](FakeGameService& s) {
            // Runs in place of the language list call, which therefore never answers: the chain
            // gets the maintenance notice and nothing to continue with.
            s.instead["DownloadLanguageList"] = [&s, &row] { s.maintenance(row.until, row.fb, row.vk); };
        });
        // Round 1 sees one dialog and round 2 sees two, since every confirmation puts up the next
        // one. The loop ends with a third dialog open.
        for (int round = 1; round <= 2; ++round) {
            ASSERT_EQ(loading->messages.size(), static_cast<std::size_t>(round));
            EXPECT_EQ(loading->messages.back().title, row.title);
            EXPECT_EQ(loading->messages.back().text, row.text);
            EXPECT_TRUE(loading->visible);
            EXPECT_FALSE(loading->hud);
            loading->Confirm();
        }
        // One confirmation opens the row's link once, so two rounds give the list twice; for rows
        // without a link it stays empty.
        std::vector<std::string> twice = row.opened;
        twice.insert(twice.end(), row.opened.begin(), row.opened.end());
        EXPECT_EQ(opener_->opened, twice);
        EXPECT_EQ(service->Calls("SetLanguage"), 0) << "nothing after the stop runs";
        // Still 1 after two confirmations: the dialog returns by itself, without asking the server
        // again.
        EXPECT_EQ(service->Calls("DownloadLanguageList"), 1);
    }
}

TEST_F(ServerStopTest, ForceUpdateOpensTheStorePageAndComesBack) {
    auto app = Start([](FakeGameService& s) { s.instead["DownloadLanguageList"] = [&s] { s.forceUpdate(); }; });
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_FALSE(loading->messages[0].title);
    EXPECT_EQ(loading->messages[0].text,
              "Seems like you are using an older app version. Update now for an improved new version!");
    loading->Confirm();
    loading->Confirm();
    // The first dialog plus one after each of the two confirmations; the player cannot get past
    // it.
    EXPECT_EQ(loading->messages.size(), 3u);
    // The parentheses matter: they pick the count-and-value constructor, giving the address twice,
    // once per confirmation.
    EXPECT_EQ(opener_->opened, (std::vector<std::string>(2, "https://store.example.test/store/apps/details?id=com.plotwave.app")));
    EXPECT_EQ(service->Calls("SetLanguage"), 0);
}

// ---- seasons -----------------------------------------------------------------------------------------------------

TEST_F(SequenceTest, OneSeasonLoadsTheFirstEpisodesProgressWithoutASeasonList) {
    auto app = Start();
    // The menu is still told about seasons, but with a null list, which is how it learns there is
    // nothing to choose.
    EXPECT_EQ(menu->seasonLists, 1);
    EXPECT_FALSE(menu->seasons);
    EXPECT_EQ(menu->seasonSelections, 0);
    EXPECT_EQ(service->progressAsked, std::vector<std::string>{"e1"});
}

TEST_F(SequenceTest, SeveralSeasonsAskOnAFirstRunEvenWithALocalSave) {
    auto drama = MakeDrama(3);
    // An empty name makes the second season fall back to a numbered title: "Season {0}" filled
    // with its position 2.
    drama->episodes[1]->name = "";
    UseDrama(drama);
    // The local save alone is not enough to skip the question: no season count has been stored
    // yet, so the start counts as a first run.
    WriteLocalSave("English", SaveAt("e2", std::string("e2c1"), std::nullopt));
    auto app = Start();
    ASSERT_TRUE(menu->seasons);
    ASSERT_EQ(menu->seasons->size(), 3u);
    EXPECT_EQ((*menu->seasons)[0].title, "Episode 1");
    EXPECT_EQ((*menu->seasons)[1].title, "Season 2") << "no picture and no name";
    EXPECT_EQ((*menu->seasons)[1].id, "e2");
    EXPECT_EQ(menu->currentSeasons, std::vector<Text>{std::nullopt});
    EXPECT_EQ(menu->seasonSelections, 1);
    EXPECT_FALSE(loading->visible);
    EXPECT_TRUE(service->progressAsked.empty());

    // A copy of the callback, so the call does not depend on the menu keeping its list unchanged
    // while the selection runs.
    auto select = (*menu->seasons)[2].select;
    select();
    Settle();
    EXPECT_EQ(menu->closeAlls, 1);
    EXPECT_EQ(service->progressAsked, std::vector<std::string>{"e3"});
    // Storing the count at the pick is what lets a later start with a local save skip the list, as
    // the next test shows.
    EXPECT_EQ(platform::Settings::Current().GetInt("ep_count", -1), 3);
    EXPECT_EQ(download.asked.back(), std::vector<std::string>{"e3c1.png"});
    EXPECT_EQ(app->CurrentTranscript() != nullptr, true);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(menu->currentSeasons.back(), "e3");
}

TEST_F(SequenceTest, AKnownSeasonCountWithALocalSaveGoesStraightToThatSeason) {
    UseDrama(MakeDrama(3));
    platform::Settings::Current().SetInt("ep_count", 3);
    // The local save only decides which season is asked for. Its position, e2c2 at w1, gives way
    // to the save the server returns.
    WriteLocalSave("English", SaveAt("e2", std::string("e2c2"), std::string("w1")));
    auto app = Start();
    Settle();
    EXPECT_EQ(menu->seasonSelections, 0);
    EXPECT_EQ(service->progressAsked, std::vector<std::string>{"e2"});
    EXPECT_EQ(app->SaveStore()->GetSaveData()->chapterId, "e2c1") << "the server's save names another chapter";
    EXPECT_TRUE(Playing());
}

TEST_F(SequenceTest, TheBacklogOfALaterSeasonHasItsPositionInItsKey) {
    auto drama = MakeDrama(3);
    // The first season keeps the bare key and later ones append their position counted from 1, so
    // e3 gives "backlog3". An unknown or null episode falls back to the bare key instead of
    // failing.
    EXPECT_EQ(AppController::TranscriptKey(*drama, std::string("e1"), "English"), "English/backlog");
    EXPECT_EQ(AppController::TranscriptKey(*drama, std::string("e3"), "日本語"), "日本語/backlog3");
    EXPECT_EQ(AppController::TranscriptKey(*drama, std::string("e9"), "English"), "English/backlog");
    EXPECT_EQ(AppController::TranscriptKey(*drama, std::nullopt, "English"), "English/backlog");
}

// ---- download ----------------------------------------------------------------------------------------------------

TEST_F(SequenceTest, TheDownloadHandlerFinishesOnlyWhenNoFileIsLeft) {
    // Each row scripts the reports of one download run. In a report the first two numbers are done
    // and total, the first flag marks missing space, the second the last report, and the final
    // number is the files left.
    struct Row {
        const char* name;
        std::vector<Report> reports;
        // Counts the reports with a total above 0; a total of 0 shows neither a size nor progress.
        std::size_t sizesShown;
        std::optional<std::string> dialog;
        std::size_t tracked;
    };
    // The sizes cannot decide success. "last file of size 0 failed" ends at 20 of 20 with one file
    // left and must show the error, and "failed files of size 0" ends at 0 of 0 with two left.
    // "nothing to fetch" also ends at 0 of 0, but with none left, so it plays on.
    const Row rows[] = {
        {"nothing to fetch", {{0, 0, false, true, 0}}, 0, std::nullopt, 0},
        {"complete", {{0, 20, false, false, 2}, {10, 20, false, false, 1}, {20, 20, false, true, 0}}, 3, std::nullopt, 1},
        {"out of space", {{10, 20, true, true, 1}}, 1, std::string("NOT_ENOUGH_AVAILABLE_SPACE"), 0},
        {"stopped", {{0, 20, false, false, 2}, {5, 20, false, true, 1}}, 2, std::string(kDefaultError), 0},
        {"failed files of size 0", {{0, 0, false, true, 2}}, 0, std::string(kDefaultError), 0},
        {"last file of size 0 failed", {{20, 20, false, false, 1}, {20, 20, false, true, 1}}, 2,
         std::string(kDefaultError), 0},
        {"out of space before any file", {{0, 0, true, true, 1}}, 0, std::string("NOT_ENOUGH_AVAILABLE_SPACE"), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        loading = std::make_shared<RecordingLoadingScreen>();
        // Only the first run is scripted. The run after a confirmation uses the fake's default,
        // which completes, so the failing rows can end up playing.
        download.runs = {row.reports};
        // The downloader outlives the row, so its requests are cleared for the later count of 2 to
        // mean this row's two attempts.
        download.asked.clear();
        auto app = Start();
        Settle();
        EXPECT_EQ(loading->sizes.size(), row.sizesShown);
        EXPECT_EQ(analytics->downloads.size(), row.tracked);
        if (row.tracked) {
            EXPECT_EQ(analytics->downloads[0].first, 3);
        }
        if (!row.sizesShown) {
            EXPECT_TRUE(loading->progress.empty());
        }
        // Guards the division below against a total of 0. The "stopped" row, for example, must end
        // at 5 / 20 = 0.25 and not jump to full.
        if (row.reports.back().total > 0 && row.sizesShown) {
            EXPECT_FLOAT_EQ(loading->progress.back(),
                            static_cast<float>(row.reports.back().done) / static_cast<float>(row.reports.back().total));
        }
        if (!row.dialog) {
            EXPECT_TRUE(loading->messages.empty());
            EXPECT_TRUE(Playing());
            continue;
        }
        ASSERT_EQ(loading->messages.size(), 1u);
        EXPECT_EQ(loading->messages[0].text, *row.dialog);
        EXPECT_FALSE(Playing());
        loading->Confirm();
        Settle();
        EXPECT_EQ(download.asked.size(), 2u) << "confirming downloads again";
        EXPECT_TRUE(Playing());
    }
}

// ---- play --------------------------------------------------------------------------------------------------------

TEST_F(SequenceTest, ASaveAtACommandTheChapterLacksStartsAtTheBeginningWithAnEmptyBacklog) {
    // Written before the start, so the controller finds an old backlog that must not survive
    // together with the unusable position.
    ASSERT_TRUE(storage::UserDataStore::WriteText("English/backlog", std::string("Ann: before\n")));
    auto app = Start([](FakeGameService& s) {
        s.progress["e1"] = std::make_shared<storage::SaveData>(SaveAt("e1", std::string("e1c1"), std::string("gone")));
    });
    Settle();
    // The position and the backlog go together: text from before a position that is gone would not
    // fit a story that starts over. Both the stored text and the transcript in memory are checked.
    EXPECT_FALSE(app->SaveStore()->GetSaveData()->commandId);
    EXPECT_EQ(storage::UserDataStore::ReadText("English/backlog").value_or(""), "");
    EXPECT_EQ(app->CurrentTranscript()->GetText().find("before"), std::string::npos);
    EXPECT_TRUE(Playing());
}

TEST_F(SequenceTest, ASaveAtAKnownCommandKeepsItsPositionAndBacklog) {
    ASSERT_TRUE(storage::UserDataStore::WriteText("English/backlog", std::string("Ann: before\n")));
    auto app = Start([](FakeGameService& s) {
        // The counterpart to the test above: the chapter does have w1, so neither the position nor
        // the backlog may be touched.
        s.progress["e1"] = std::make_shared<storage::SaveData>(SaveAt("e1", std::string("e1c1"), std::string("w1")));
    });
    Settle();
    EXPECT_EQ(app->SaveStore()->GetSaveData()->commandId, "w1");
    EXPECT_NE(app->CurrentTranscript()->GetText().find("before"), std::string::npos);
    EXPECT_TRUE(Playing());
}

TEST_F(SequenceTest, ASaveNamingAChapterTheDramaLacksStartsAtTheNearestFirstChapter) {
    // A known episode with an unknown chapter stays in its episode and takes the first chapter
    // there; an unknown episode falls back to the drama's first one. The command is dropped in
    // both cases, as it belonged to the lost chapter.
    struct Row {
        storage::SaveData save;
        std::string episode, chapter;
    };
    const Row rows[] = {
        {SaveAt("e2", std::string("gone"), std::string("w1")), "e2", "e2c1"},
        {SaveAt("e9", std::string("e9c1"), std::string("w1")), "e1", "e1c1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chapter);
        // Removes the previous row's files first, and only then is this row's local save written.
        // The other order would delete it.
        fs::remove_all(dir_.Path() / "data");
        UseDrama(MakeDrama(2));
        platform::Settings::Current().SetInt("ep_count", 2);
        WriteLocalSave("English", row.save);
        loading = std::make_shared<RecordingLoadingScreen>();
        platform::LogCapture log;
        auto app = Start([&](FakeGameService& s) {
            // The server's answer is the same broken save, so a valid one from the service cannot
            // hide the fallback.
            s.progress[*row.save.episodeId] = std::make_shared<storage::SaveData>(row.save);
        });
        Settle();
        auto save = app->SaveStore()->GetSaveData();
        EXPECT_EQ(save->episodeId, row.episode);
        EXPECT_EQ(save->chapterId, row.chapter);
        EXPECT_FALSE(save->commandId);
        EXPECT_EQ(download.asked.back(), std::vector<std::string>{row.chapter + ".png"});
        EXPECT_TRUE(loading->messages.empty());
        EXPECT_TRUE(Playing());
        // The player sees no dialog for this, so the warning is the only trace. The capture is
        // made per row, which keeps the expected count at 1.
        EXPECT_EQ(log.Count(platform::LogLevel::Warning, "the save names a chapter the drama lacks"), 1u);
    }
}

TEST_F(SequenceTest, ADramaWithoutChaptersShowsTheChapterError) {
    auto drama = MakeDrama(1);
    // An episode that exists but has no chapter leaves no fallback, so the start ends in the
    // dialog before any download.
    drama->episodes[0]->chapters.clear();
    UseDrama(drama);
    platform::LogCapture log;
    auto app = Start();
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_EQ(loading->messages[0].text, kDefaultError);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "chapter data load error"), 1u);
    EXPECT_TRUE(download.asked.empty());
}

TEST_F(SequenceTest, ASaveWithoutNicknameAsksForANameBeforeTheStory) {
    auto app = Start([](FakeGameService& s) {
        s.progress["e1"] = std::make_shared<storage::SaveData>(SaveAt("e1", std::string("e1c1"), std::nullopt, std::nullopt));
    });
    Settle();
    EXPECT_EQ(menu->nameInputs, 1);
    EXPECT_EQ(menu->playerName, "Alex");
    // The loading screen has to make way while the set-up waits, or it would cover the name input.
    EXPECT_FALSE(loading->visible);
    EXPECT_TRUE(app->SetupFinishedPending());
    EXPECT_FALSE(app->GameStarted());
    ASSERT_TRUE(menu->onNameEntered);

    // The menu's callback carries the set-up on: it stores the name, hands it to the story and
    // starts the game. Until it is called, SetupFinishedPending stays true.
    menu->onNameEntered(std::string(""));
    Settle();
    EXPECT_EQ(app->SaveStore()->GetSaveData()->nickName, "Alex") << "an empty name gives the default";
    EXPECT_EQ(story::Engine::Instance().Variables().at("player"), "Alex");
    EXPECT_FALSE(app->SetupFinishedPending());
    EXPECT_TRUE(app->GameStarted());
    EXPECT_TRUE(Playing());

    // The same callback now takes the other path. With no set-up pending it only renames; an
    // advert here would mean a chapter had been started again.
    menu->onNameEntered(std::string("Kai"));  // a later rename from the menu
    EXPECT_EQ(app->SaveStore()->GetSaveData()->nickName, "Kai");
    EXPECT_EQ(menu->playerName, "Kai");
    EXPECT_TRUE(menu->ads.empty()) << "a rename starts nothing";
}

TEST_F(SequenceTest, EveryChapterStartButTheFirstShowsAnAdvertFirst) {
    struct Row {
        // The video is shown only if there is an ads front, the user does not pay and a video is
        // ready. In the other three rows the menu's own advert takes its place, so each row shows
        // exactly one advert.
        const char* name;
        bool withAdsFront, paying;
        AdMediator ready;
        int houseAds, videos;
    };
    const Row rows[] = {
        {"no ads front", false, false, AdMediator::RewardedVideo, 1, 0},
        {"paying user", true, true, AdMediator::RewardedVideo, 1, 0},
        {"video ready", true, false, AdMediator::RewardedVideo, 0, 1},
        {"no video ready", true, false, AdMediator::None, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        withAds = row.withAdsFront;
        // Clears the front left by the row before; the checks for a null ads below depend on it in
        // the row without one.
        ads = nullptr;
        menu = std::make_shared<RecordingMainMenu>();
        auto app = Start();
        Settle();
        ASSERT_TRUE(Playing());
        EXPECT_TRUE(menu->ads.empty());
        if (ads) {
            // Set after the first start, because the front exists only from then on. That start
            // shows no advert, so the values first matter for the second.
            ads->paying = row.paying;
            ads->ready = row.ready;
            EXPECT_EQ(ads->shows, 0);
        }
        // Makes the menu keep the advert's completion in heldAd instead of calling it at once, so
        // the state while the advert is open can be checked.
        menu->answerAds = false;
        hud->playFromSave();
        EXPECT_EQ(menu->closeAlls, 1);
        EXPECT_EQ(hud->inits, 2);
        EXPECT_EQ(static_cast<int>(menu->ads.size()), row.houseAds);
        if (row.houseAds) {
            EXPECT_EQ(menu->ads[0], server::BannerPlacement::AtStart);
            EXPECT_FALSE(loading->visible);
            // Ends the held advert. The chapter can play only after this call, which the final
            // Playing() check relies on.
            menu->heldAd();
        }
        if (ads) {
            EXPECT_EQ(ads->shows, row.videos);
        }
        Settle();
        EXPECT_TRUE(Playing());
    }
}

// ---- status ------------------------------------------------------------------------------------------------------

TEST_F(SequenceTest, AUserStatusReachesTheMinigamesAndTheMenuAndANullOneNothing) {
    // The registry is global, so it is reset before and after: this test must not see another's
    // minigames or leave its user state behind.
    MinigameRegistry::ResetForTests();
    auto app = Start();
    EXPECT_EQ(menu->statusUpdates, 1) << "the login's state";
    int continued = 0;
    // A null status means there is nothing to apply: the menu is not updated and the continuation
    // is not run, so a caller cannot count on it being called.
    app->ApplyUserStatus(nullptr, [&] { ++continued; });
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(menu->statusUpdates, 1);
    server::UserState user;
    user.point = 40;
    app->ApplyUserStatus(&user, [&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(menu->statusUpdates, 2);
    // The HUD's own action ends in the same update of the menu, which brings the count from 2 to
    // 3.
    hud->updateUserStatus(user);
    EXPECT_EQ(menu->statusUpdates, 3);
    MinigameRegistry::ResetForTests();
}

TEST_F(SequenceTest, TheStoryHudsErrorActionIsTheNetworkErrorDialog) {
    auto app = Start();
    int retried = 0;
    // The server's text is not shown to the player; the dialog has the default text instead.
    hud->showNetworkError("some server text", [&] { ++retried; });
    ASSERT_EQ(loading->messages.size(), 1u);
    EXPECT_EQ(loading->messages[0].text, kDefaultError);
    loading->Confirm();
    // The second confirmation hits a used dialog, so the retry has run once and not twice.
    loading->Confirm();
    EXPECT_EQ(retried, 1);
}

// ---- helpers -----------------------------------------------------------------------------------------------------

TEST(AppControllerTextTest, PlaceholdersAreReplacedLiterallyAndStrayBracesStay) {
    // All patterns get the arguments "2" and "x". An index without an argument, as in "{2}", stays
    // as written, and so does an unclosed brace. Doubled braces are no escape: in "{{0}}" the
    // inner placeholder is replaced and the outer pair remains.
    struct Row {
        const char* pattern;
        const char* expected;
    };
    const Row rows[] = {
        {"Season {0}", "Season 2"},   {"{0}/backlog{1}", "2/backlogx"}, {"{0}{0}", "22"},
        {"{ {0} }", "{ 2 }"},         {"{1", "{1"},                     {"{2} {", "{2} {"},
        {"}{0", "}{0"},               {"", ""},                          {"{{0}}", "{2}"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppController::FormatText(row.pattern, {"2", "x"}), row.expected) << row.pattern;
    // Replacement is a single pass. A second scan would look for argument 1 here, and a text
    // containing braces could change the result.
    EXPECT_EQ(AppController::FormatText("{0}", {"{1}"}), "{1}") << "inserted text is not scanned again";
}

TEST(AppControllerTextTest, TheBuiltInTextsAreTheEightFallbacks) {
    auto table = AppController::FallbackTexts();
    // Adding or removing a built-in text changes this count on purpose, so the table cannot change
    // unnoticed.
    EXPECT_EQ(table.size(), 8u);
    EXPECT_EQ(table.at("CHOOSE_LANGUAGE"), "Choose your language.");
    EXPECT_EQ(table.at("BUTTON_CANCEL"), "Cancel");
}

TEST(AppControllerTextTest, TheMaintenanceTimeIsHoursAndMinutesOfLocalTime) {
    // Set here as well, since this test does not use the fixture that pins the zone.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(AppController::MaintenanceTimeText(0), "00:00");
    // The largest signed 32-bit time is 03:14:07 UTC; the seconds are cut off, not rounded.
    EXPECT_EQ(AppController::MaintenanceTimeText(2147483647), "03:14");
    // 4102444800 is a midnight in UTC that does not fit 32 signed bits, so 13 hours and 5 minutes
    // more must read 13:05. A narrowed time would give another result.
    EXPECT_EQ(AppController::MaintenanceTimeText(4102444800 + 13 * 3600 + 5 * 60), "13:05") << "after 2038";
    EXPECT_GT(AppController::NowSeconds(), 1700000000);
}

TEST(AppControllerFolderTest, ThePackageMustNameOnePlainFolder) {
    for (const char* good : {"com.plotwave.sample", "a", "x-y_z"}) EXPECT_TRUE(AppController::IsPlainFolderName(good)) << good;
    // Each of these is empty, points to the folder itself or its parent, or holds a separator. The
    // backslash is refused too, although it is an ordinary character in POSIX file names.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(AppController::IsPlainFolderName(bad)) << bad;
    // The length is given explicitly: built from the literal alone, the view would end at the zero
    // byte and test "a", which is a good name.
    EXPECT_FALSE(AppController::IsPlainFolderName(std::string_view("a\0b", 3)));
}

TEST(AppControllerFolderTest, TheLegacyCacheMovesItsFilesAndGoes) {
    plotwave::testing::TempDir dir("legacy");
    const fs::path old = dir.Path() / "old", now = dir.Path() / "new";
    fs::create_directories(old / "sub");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // move.
    std::ofstream(old / "a") << "A";
    std::ofstream(old / "b") << "B";
    std::ofstream(old / "sub" / "c") << "C";
    std::ofstream(old / "blocked") << "X";
    fs::create_directories(now / "blocked" / "inside");  // a folder of that name: the file cannot move there
    AppController::MigrateLegacyFolder(old, now);
    // The old folder goes even though not everything could move. The contents of "blocked" and
    // "sub/c" are lost with it, which suits a cache but nothing that has to be kept.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::is_regular_file(now / "a"));
    EXPECT_TRUE(fs::is_regular_file(now / "b"));
    EXPECT_FALSE(fs::exists(now / "sub")) << "only plain files move";
    // An entry already at the target is neither replaced nor merged, and the failed move does not
    // stop the other files.
    EXPECT_TRUE(fs::is_directory(now / "blocked"));
    AppController::MigrateLegacyFolder(dir.Path() / "missing", dir.Path() / "other");
    EXPECT_FALSE(fs::exists(dir.Path() / "other")) << "no old folder, nothing made";
}

TEST_F(SequenceTest, TheResourceStepMovesTheLegacyCacheIntoThePackagesFolder) {
    const fs::path legacy = dir_.Path() / "cache" / "app" / "assets" / "com.plotwave.sample";
    // The legacy folder has to exist before the start, because the move is part of the resource
    // step that Start runs through.
    fs::create_directories(legacy);
    std::ofstream(legacy / "kept.bin") << "K";
    auto app = Start();
    EXPECT_FALSE(fs::exists(legacy));
    // The file ends up under a folder named after the package, the name that IsPlainFolderName
    // checks, with its own name unchanged.
    EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "data" / "data" / "com.plotwave.sample" / "kept.bin"));
    EXPECT_TRUE(resources::ResourceProvider::Current() != nullptr);
}

}  // namespace
}  // namespace plotwave::app::testing
