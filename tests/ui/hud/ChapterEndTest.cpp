// The story HUD's chapter ends: the end-of-chapter request and its retry, the end dialogs by the chapter's place
// in the drama, replay prices, confirmed replays and continues, their failures, chapter jumps, the main menu's
// restart, and the milestones sent once across runs.
#include <gtest/gtest.h>

#include "app/text/LocalizedText.h"
#include "ui/hud/HudFixture.h"

namespace plotwave::ui::hud {
namespace {

using test::HudFixture;

// Tests call Init for a play context, end a chapter and then click in the dialog that appears. The
// service, app and menu log their calls as text, and a request stays open until Ok or Fail is
// called, so the state while it runs can be checked. Chapter ids are made of the episode's and the
// chapter's number: "c12" is the second chapter of "e1".
struct ChapterEndTest : HudFixture {
    // The chapter ends at `chapter` of `episode` and the server grants the chapter end.
    void EndAt(const std::string& episode, const std::string& chapter) {
        At(episode, chapter);
        Callbacks().OnChapterEnd("end");
        service->Ok();
    }
};

TEST_F(ChapterEndTest, TheChapterEndSavesTheEndPositionAndRetriesItsRequestUntilItGoesThrough) {
    Init();
    service->reward = {2, 5};
    service->user.ruby = 40;
    // Drops what Init logged, so the menu's log compared at the end holds only the calls of the
    // chapter end.
    menu->log.clear();
    Callbacks().OnChapterEnd("end-cmd");
    EXPECT_EQ(save->GetSaveData()->commandId, "end-cmd");
    EXPECT_FALSE(save->IsSavePending()) << "written at once";
    EXPECT_EQ(menu->buttons, true) << "the floating buttons stay behind the end dialog";
    EXPECT_TRUE(hudOn);

    for (int attempt = 0; attempt < 3; ++attempt) {
        service->Fail("OFFLINE");
        ASSERT_TRUE(app.retry) << "the error dialog retries";
        EXPECT_TRUE(hudOn) << "the indicator stays on meanwhile";
        // Taken out of `app` before it runs, so the next failure has to supply a new one. Three
        // retries after the first send make the four EndChapter entries below.
        auto retry = std::move(app.retry);
        retry();
    }
    EXPECT_EQ(service->Joined(), "EndChapter EndChapter EndChapter EndChapter");
    service->Ok();
    EXPECT_FALSE(hudOn);
    EXPECT_EQ(app.Joined(), "error(OFFLINE|retry) error(OFFLINE|retry) error(OFFLINE|retry) status(40)");
    EXPECT_EQ(menu->Joined(), "Ruby(on) Ticket(on) Bonus(2|5)");
    EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd"));
}

TEST_F(ChapterEndTest, TheEndDialogFollowsTheChaptersPlaceInTheDrama) {
    struct Case {
        const char* episode;
        const char* chapter;
        bool chapterEnd;
        bool seasons;
        const char* menuTail;
    };
    // By default the drama has two episodes of three chapters. A chapter with a successor gets the
    // ChapterEnd dialog; an episode's last one gets GameEnd and a review. The season button
    // appears only if another episode follows, so "c13" has it and "c23" does not.
    const Case cases[] = {
        {"e1", "c12", true, false, "Bonus(0|0)"},
        {"e1", "c13", false, true, "Bonus(0|0) Review"},
        {"e2", "c23", false, false, "Bonus(0|0) Review"},
        {"e2", "c21", true, false, "Bonus(0|0)"},
    };
    for (const Case& c : cases) {
        const std::string at = std::string(c.episode) + "/" + c.chapter;
        Init();
        menu->log.clear();
        EndAt(c.episode, c.chapter);
        ui->Frame();
        EXPECT_EQ(Shown("StoryUI/Dialogs/ChapterEnd"), c.chapterEnd) << at;
        EXPECT_EQ(Shown("StoryUI/Dialogs/GameEnd"), !c.chapterEnd) << at;
        if (!c.chapterEnd) {
            EXPECT_EQ(Shown("StoryUI/Dialogs/GameEnd/SelectSeason"), c.seasons) << at;
            if (c.seasons) {
                ASSERT_TRUE(ui->Click("StoryUI/Dialogs/GameEnd/SelectSeason")) << ui->LastError();
                EXPECT_NE(menu->Joined().find("Seasons(closable)"), std::string::npos) << at;
            }
        }
        EXPECT_NE(menu->Joined().find(c.menuTail), std::string::npos) << at << ": " << menu->Joined();
        // Clears the stack, so that the next case can't find a dialog from this one.
        hud->Presenter().CloseAllModals();
    }
}

TEST_F(ChapterEndTest, ReplayPricesShowTheFreeOrTheTicketButtonAndTheNextChaptersPrice) {
    struct Case {
        int cost;
        bool free;
    };
    // A replay price of 0 shows the free button, and 2 shows the ticket button with its cost. The
    // price on Continue belongs to the next chapter, "c13", and is 3 in both cases.
    for (const Case& c : {Case{0, true}, Case{2, false}}) {
        service->costs = {{"c12", c.cost}, {"c13", 3}};
        Init();
        EndAt("e1", "c12");
        ui->Frame();
        EXPECT_EQ(Shown("StoryUI/Dialogs/ChapterEnd/RestartFree"), c.free) << c.cost;
        EXPECT_EQ(Shown("StoryUI/Dialogs/ChapterEnd/RestartTicket"), !c.free) << c.cost;
        if (!c.free) {
            EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/RestartTicket/RestartCost"), "2");
        }
        EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/Continue/NextCost"), "3");

        menu->log.clear();
        ASSERT_TRUE(ui->Click(c.free ? "StoryUI/Dialogs/ChapterEnd/RestartFree"
                                     : "StoryUI/Dialogs/ChapterEnd/RestartTicket"))
            << ui->LastError();
        // The ticket check runs for a free replay too, with a cost of 0, and the confirmation
        // follows it.
        EXPECT_EQ(menu->Joined(), "Check(0|" + std::to_string(c.cost) + "|0|) Confirm(RESTART_EPISODE|RESTART_CONFIRM_MESSAGE)");
        menu->confirm(false);
        EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd")) << "a no leaves the dialog";
        EXPECT_EQ(service->Joined(), "EndChapter");
        // Emptied, so the single "EndChapter" expected in the next round is that round's own.
        service->log.clear();
        hud->Presenter().CloseAllModals();
    }
}

TEST_F(ChapterEndTest, ContinueWithTooFewTicketsShowsTheOfferAndSendsNothing) {
    service->costs = {{"c13", 3}};
    // One ticket short of the price of 3, so the offer appears and the dialog stays open for a
    // second try. Having exactly 3 is enough.
    menu->tickets = 2;
    Init();
    EndAt("e1", "c12");
    ui->Frame();
    // Removes the EndChapter entry, so an empty log below means that Continue sent nothing.
    service->log.clear();
    menu->log.clear();
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/ChapterEnd/Continue")) << ui->LastError();
    EXPECT_EQ(menu->Joined(), "Check(0|3|0|) NotEnoughDialog");
    EXPECT_EQ(service->Joined(), "");
    EXPECT_FALSE(hudOn);

    menu->tickets = 3;
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/ChapterEnd/Continue")) << ui->LastError();
    EXPECT_EQ(service->Joined(), "NextChapter") << "no confirmation for a continue";
}

TEST_F(ChapterEndTest, AConfirmedReplayEmptiesTheBacklogClosesTheDialogsAndPlaysTheNewSaveOnce) {
    transcript->Clear();
    Init();
    EndAt("e1", "c12");
    ui->Frame();
    // This is the save the server will hand back for the replay. It has to be in place before Ok
    // delivers the answer.
    service->newSave->episodeId = "e1";
    service->newSave->chapterId = "c12";
    service->newSave->commandId = "first";
    service->user.ruby = 12;
    // Gives the backlog some content both in its file and in the open transcript, so the test can
    // see that the replay empties the two of them.
    ASSERT_TRUE(storage::UserDataStore::WriteText("backlog", "Ann: Hello\n"));
    transcript->Open("backlog");
    ASSERT_FALSE(transcript->GetText().empty());
    // The granted chapter end has already logged a status; without this it would stand in front of
    // the expected "status(12) play".
    app.log.clear();

    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/ChapterEnd/RestartTicket")) << ui->LastError();
    menu->confirm(true);
    // The flag drops on the confirmation, before the server has answered. That is why a failed
    // replay has to set it again.
    EXPECT_FALSE(Context().chapterEndVisible);
    EXPECT_TRUE(hudOn);
    service->Ok();
    ui->Frame();
    EXPECT_FALSE(hudOn);
    EXPECT_EQ(app.Joined(), "status(12) play") << "playFromSave once, after the user state";
    EXPECT_EQ(save->GetSaveData(), service->newSave);
    EXPECT_EQ(transcript->GetText(), "");
    // The "(none)" fallback separates a missing file from an empty one: the file must exist and
    // hold nothing.
    EXPECT_EQ(storage::UserDataStore::ReadText("backlog").value_or("(none)"), "") << "the emptied backlog is saved";
    EXPECT_FALSE(Shown("StoryUI/Dialogs/ChapterEnd"));
}

TEST_F(ChapterEndTest, AFailedReplayKeepsTheDialogAndBringsTheFloatingButtonsBack) {
    Init();
    EndAt("e1", "c13");  // the end of a middle episode
    ui->Frame();
    app.log.clear();
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/GameEnd/RestartEpisode")) << ui->LastError();
    EXPECT_NE(menu->Joined().find("Check(0|1|0|) Confirm(RESTART_CHAPTER|RESTART_FROM_FIRST)"), std::string::npos);
    menu->confirm(true);
    // The end state is taken back as soon as the player confirms, so the failure below has to
    // restore both the flag and the buttons. The dialog itself stays on screen, which lets the
    // player choose again.
    EXPECT_EQ(menu->buttons, false) << "the buttons go while the request runs";
    service->Fail("BUSY");
    EXPECT_FALSE(hudOn);
    EXPECT_EQ(app.Joined(), "error(BUSY)") << "no retry";
    EXPECT_TRUE(Context().chapterEndVisible);
    EXPECT_EQ(menu->buttons, true);
    EXPECT_TRUE(Shown("StoryUI/Dialogs/GameEnd"));
    EXPECT_EQ(service->Joined(), "EndChapter ResetGameProgress");
}

TEST_F(ChapterEndTest, AChapterJumpAndTheMenusRestartReplayFromTheServersSave) {
    Init();
    service->user.ruby = 9;
    // The jump asks the server for "c22" and, once granted, updates the user state before it
    // plays. The menu's restart uses ResetGameProgress instead and goes straight to play.
    Callbacks().OnNextChapter("cmd", "c22");
    EXPECT_TRUE(hudOn);
    service->Ok();
    EXPECT_EQ(app.Joined(), "status(9) play");

    app.log.clear();
    menu->onRestart();
    service->Fail("DOWN");
    EXPECT_EQ(app.Joined(), "error(DOWN)");
    EXPECT_FALSE(hudOn);
    // The failed attempt must not block another one. It isn't repeated automatically, so the two
    // ResetGameProgress entries are the two presses.
    menu->onRestart();
    service->Ok();
    EXPECT_EQ(app.Joined(), "error(DOWN) play") << "a restart brings no user state";
    EXPECT_EQ(service->Joined(), "JumpToChapter(c22) ResetGameProgress ResetGameProgress");
}

TEST_F(ChapterEndTest, TheDramaListButtonReportsItsClickFirst) {
    menu->moreStories = true;
    Init();
    EndAt("e1", "c11");
    ui->Frame();
    // The chapter end sends events of its own; clearing them leaves just the click. The two end
    // dialogs report it under different names, "ch_end_url" here and "dr_end_url" for GameEnd.
    analytics.Clear();
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/ChapterEnd/DramaList")) << ui->LastError();
    EXPECT_EQ(analytics.Events(), std::vector<std::string>{"metric click ch_end_url"});
    EXPECT_NE(menu->Joined().find("MoreStories"), std::string::npos);
    hud->Presenter().CloseAllModals();

    EndAt("e2", "c23");
    ui->Frame();
    analytics.Clear();
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/GameEnd/DramaList")) << ui->LastError();
    EXPECT_EQ(analytics.Events(), std::vector<std::string>{"metric click dr_end_url"});
}

TEST_F(ChapterEndTest, MilestonesAreSentOnceAcrossRuns) {
    // With eleven chapters per episode, chapter 10 is still an ordinary one and "c111" is the
    // last, which reports episode_end instead of chapter_end.
    drama = test::TwoEpisodes(11);
    const std::filesystem::path file = data.Path() / "settings.json";
    // Imitates restarting the app: the settings are read anew from the same file and the HUD is
    // rebuilt, so only what was saved can stop an event from being sent twice.
    const auto run = [&](const std::string& episode, const std::string& chapter) {
        platform::Settings::Replace(std::make_shared<platform::Settings>(file));  // a new run reads the file
        hud = std::make_unique<StoryHud>(&analytics, Loading());
        Init();
        analytics.Clear();
        EndAt(episode, chapter);
        hud->Presenter().CloseAllModals();
        return test::Join(analytics.Events());
    };
    EXPECT_EQ(run("e1", "c15"), "chapter_end 5 milestone 5");
    EXPECT_EQ(run("e1", "c15"), "") << "the same chapter again";
    EXPECT_EQ(run("e1", "c16"), "chapter_end 6");
    EXPECT_EQ(run("e1", "c110"), "chapter_end 10 milestone 10");
    EXPECT_EQ(run("e2", "c210"), "") << "the number within the episode: chapter 10 again";
    // Chapter 5 goes out again although "c15" sent it earlier. The results fit a comparison with
    // the last number sent rather than a list of all of them: 5, 6 and 10 are sent, the 10 of
    // "c210" is dropped, and then 5 differs from 10.
    EXPECT_EQ(run("e2", "c25"), "chapter_end 5") << "milestones only in the first episode";
    EXPECT_EQ(run("e1", "c111"), "episode_end 1");
    EXPECT_EQ(run("e1", "c111"), "");
    EXPECT_EQ(run("e2", "c211"), "episode_end 2");
}

TEST_F(ChapterEndTest, PositionsOfChaptersTheDramaDoesNotHoldAreZeroAndHaveNoNext) {
    const story::DramaData* d = drama.get();
    EXPECT_EQ(StoryHud::LegacyNumbers(d, std::string("c22")), std::make_pair(2, 2));
    EXPECT_EQ(StoryHud::LegacyNumbers(d, std::string("c99")), std::make_pair(0, 0));
    EXPECT_EQ(StoryHud::LegacyNumbers(d, std::nullopt), std::make_pair(0, 0));
    EXPECT_EQ(StoryHud::LegacyNumbers(nullptr, std::string("c11")), std::make_pair(0, 0));
    EXPECT_EQ(StoryHud::GetNextChapterID(d, std::string("c11")), "c12");
    // The search stays within the episode, so "c13" has no next chapter even though "e2" follows.
    EXPECT_EQ(StoryHud::GetNextChapterID(d, std::string("c13")), std::nullopt) << "nothing after an episode's last";
    EXPECT_EQ(StoryHud::GetNextChapterID(d, std::string("c99")), std::nullopt);
    EXPECT_TRUE(StoryHud::IsLastChapter(d, std::string("e1"), std::string("c13")));
    EXPECT_FALSE(StoryHud::IsLastChapter(d, std::string("e1"), std::string("c12")));
    // An unknown chapter in a known episode is not its last, while an unknown episode counts as
    // being at its last chapter. The two cases are easily swapped when this is changed.
    EXPECT_FALSE(StoryHud::IsLastChapter(d, std::string("e1"), std::string("c99")));
    EXPECT_TRUE(StoryHud::IsLastChapter(d, std::string("e9"), std::string("c11"))) << "an unknown episode";
    EXPECT_TRUE(StoryHud::IsLastEpisode(d, std::string("e2")));
    EXPECT_FALSE(StoryHud::IsLastEpisode(d, std::string("e1")));

    // A save at a chapter the drama does not hold ends like the last chapter of an unknown episode.
    Init();
    // "e9" is unknown, so this is treated as an episode's end, and its position of 0 becomes the
    // number in "episode_end 0".
    EndAt("e9", "c99");
    EXPECT_EQ(test::Join(analytics.Events()), "episode_end 0");
}

}  // namespace
}  // namespace plotwave::ui::hud
