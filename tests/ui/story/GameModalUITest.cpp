// The story's dialogs on the real story UI: messages (CJK text wrapped by itself), yes/no and banner answers, the
// chapter-end and game-end dialogs with their buttons, and what the back key (cancel) does to each.
#include "ui/story/GameModalUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "story/TextLayout.h"
#include "ui/story/StoryUiFixture.h"

namespace plotwave::ui {
namespace {

// The actions handed to the presenter append their name to ran, so a test can tell which answer
// was given, how often and in what order.
struct GameModalUITest : test::StoryUiFixture {
    std::vector<std::string> ran;
    GameModalUI::Action Note(std::string what) {
        return [this, what] { ran.push_back(what); };
    }
    // The parent of all the dialogs used here. It is expected to be hidden once the last open
    // dialog has closed, which makes it the check for "nothing is open".
    static constexpr const char* kDialogs = "StoryUI/Dialogs";
};

TEST_F(GameModalUITest, AJapaneseMessageIsWrappedOutsideJapaneseMode) {
    // Makes sure that the wrapping below is caused by the text itself and not by the presenter's
    // mode.
    ASSERT_FALSE(presenter->IsJapaneseMode());
    const std::string japanese = "<b>今日はとても良い天気ですね。散歩に行きましょうか。</b>";
    presenter->ShowMessage("", japanese, Note("ok"));
    const std::string shown = TextAt("StoryUI/Dialogs/Message/Message");
    // The expected text is wrapped without its tags, so they must be dropped before wrapping. It
    // has 25 characters against a limit of 16, which forces a break.
    EXPECT_EQ(shown, story::TextLayout::WrapLines("今日はとても良い天気ですね。散歩に行きましょうか。", 16));
    EXPECT_NE(shown.find('\n'), std::string::npos) << "wrapped at 16 characters";
    EXPECT_EQ(shown.find("<b>"), std::string::npos) << "markup dropped";
    EXPECT_FALSE(Shown("StoryUI/Dialogs/Message/Caption")) << "an empty caption shows nothing";

    // Without Japanese characters the message passes through unchanged, tags and plain spaces
    // included.
    EXPECT_EQ(Modal().MessageText("A plain <b>English</b> line"), "A plain <b>English</b> line");
    // Eight characters stay below the limit of 16, so no line break is added and only the two
    // spaces change.
    EXPECT_EQ(Modal().MessageText("はい と いいえ"), "はい\u00A0と\u00A0いいえ") << "spaces kept from breaking";

    EXPECT_TRUE(presenter->CancelTopmostDialog()) << "the back key answers a message with OK";
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
    EXPECT_FALSE(Shown(kDialogs));
}

TEST_F(GameModalUITest, AYesNoDialogRunsOneActionOnce) {
    presenter->ShowYesNo("Sure?", "Go on", Note("yes"), Note("no"));
    ASSERT_TRUE(Shown("StoryUI/Dialogs/Confirm"));
    // The pointer is kept across the answers on purpose: the component must still take calls after
    // its dialog has closed, and ignore them.
    auto* confirm = Modal()._confirm.Get();
    confirm->OnOK();
    confirm->OnCancel();  // a second answer, quickly after
    confirm->OnOK();
    EXPECT_EQ(ran, std::vector<std::string>{"yes"});
    EXPECT_FALSE(Shown(kDialogs));

    // Showing the dialog again must make it answerable again after the earlier answer. ran is not
    // cleared in between, so the new "no" follows the old "yes".
    presenter->ShowYesNo("", "Again", Note("yes"), Note("no"));
    EXPECT_TRUE(presenter->CancelTopmostDialog());
    EXPECT_EQ(ran, (std::vector<std::string>{"yes", "no"})) << "the back key answers no";
}

TEST_F(GameModalUITest, ABannerTakesTheRectangleWidthAndWithoutAPictureCancelsAtOnce) {
    // Without a picture there is nothing to show, so the cancel action runs inside this call and
    // no dialog stays open.
    presenter->ShowBanner(nullptr, Note("ok"), Note("cancel"));
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(Shown(kDialogs));

    ran.clear();
    platform::ui::RectTransform& rect = platform::ui::RectOf(*platform::World::Current().FindObject("StoryUI/Dialogs/Ad/Rect"));
    // With both anchors on the same point the size delta is the actual size, so the rectangle
    // measures 600 × 400 whatever its parent's size.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({600, 400});
    // Twice as wide as high: at the rectangle's width of 600 the image gets a height of 300 and
    // leaves part of the 400 unused.
    auto picture = platform::Texture2D::Create(1000, 500, platform::TextureFormat::RGBA32);
    presenter->ShowBanner(picture, Note("ok"), Note("cancel"));
    ASSERT_TRUE(Shown("StoryUI/Dialogs/Ad"));
    const platform::Rect shown = platform::ui::RectOf(*platform::World::Current().FindObject("StoryUI/Dialogs/Ad/Rect/Image")).GetRect();
    EXPECT_FLOAT_EQ(shown.width, 600);
    EXPECT_FLOAT_EQ(shown.height, 300);
    ASSERT_TRUE(ui->Click("StoryUI/Dialogs/Ad/Rect/Image/Ok")) << ui->LastError();
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
    // The dialog has to drop its reference when it is answered, or it would keep the texture alive
    // until the next banner.
    EXPECT_EQ(picture.use_count(), 1) << "after the answer only its owner holds the picture";
}

TEST_F(GameModalUITest, TheChapterEndDialogShowsTheReplayButtonByCostAndStaysUntilCloseAll) {
    struct Case {
        int restartCost;
        bool free, ticket;
    };
    // Cost 0 shows the free replay button and cost 2 the ticket button, never both at once.
    for (const Case c : {Case{0, true, false}, Case{2, false, true}}) {
        ran.clear();
        // The null last argument stands for "no drama list", which hides that button.
        presenter->ShowChapterEnd(c.restartCost, 3, Note("restart"), Note("next"), nullptr);
        ui->Frame();
        const std::string at = "cost " + std::to_string(c.restartCost);
        EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd")) << at;
        EXPECT_EQ(Shown("StoryUI/Dialogs/ChapterEnd/RestartFree"), c.free) << at;
        EXPECT_EQ(Shown("StoryUI/Dialogs/ChapterEnd/RestartTicket"), c.ticket) << at;
        if (c.ticket) {
            EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/RestartTicket/RestartCost"), "2");
        }
        EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/Continue/NextCost"), "3") << at;
        EXPECT_FALSE(Shown("StoryUI/Dialogs/ChapterEnd/DramaList")) << "no drama-list action";

        // False tells the caller that no dialog took the back key.
        EXPECT_FALSE(presenter->CancelTopmostDialog()) << "the back key leaves it open: " << at;
        EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd")) << at;
        // Both buttons are clicked in the same showing, which works only because a click leaves
        // the dialog open.
        ASSERT_TRUE(ui->Click(c.free ? "StoryUI/Dialogs/ChapterEnd/RestartFree" : "StoryUI/Dialogs/ChapterEnd/RestartTicket"))
            << ui->LastError();
        ASSERT_TRUE(ui->Click("StoryUI/Dialogs/ChapterEnd/Continue")) << ui->LastError();
        EXPECT_EQ(ran, (std::vector<std::string>{"restart", "next"})) << at;
        EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd")) << "its buttons leave it open: " << at;
        // Nothing else in this loop closes the dialog, so this also gives the next case a clean
        // start.
        presenter->CloseAllModals();
        EXPECT_FALSE(Shown(kDialogs)) << at;
    }
}

TEST_F(GameModalUITest, TheGameEndDialogHidesTheButtonsWithoutActions) {
    struct Case {
        bool season, list;
    };
    // All four combinations, so that each optional button is seen to depend on its own action and
    // not on the other's.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        const std::string at = std::string("season ") + (c.season ? "yes" : "no") + ", list " + (c.list ? "yes" : "no");
        ran.clear();
        // The null branch converts to an empty Action, which is what the dialog takes as "hide
        // this button".
        presenter->ShowGameEnd(Note("chapter"), Note("episode"), c.season ? Note("season") : nullptr,
                               c.list ? Note("list") : nullptr);
        ui->Frame();
        EXPECT_TRUE(Shown("StoryUI/Dialogs/GameEnd/RestartChapter")) << at;
        EXPECT_TRUE(Shown("StoryUI/Dialogs/GameEnd/RestartEpisode")) << at;
        EXPECT_EQ(Shown("StoryUI/Dialogs/GameEnd/SelectSeason"), c.season) << at;
        EXPECT_EQ(Shown("StoryUI/Dialogs/GameEnd/DramaList"), c.list) << at;
        EXPECT_FALSE(presenter->CancelTopmostDialog()) << at;
        ASSERT_TRUE(ui->Click("StoryUI/Dialogs/GameEnd/RestartEpisode")) << ui->LastError();
        if (c.list) {
            ASSERT_TRUE(ui->Click("StoryUI/Dialogs/GameEnd/DramaList")) << ui->LastError();
        }
        // ran is cleared for each case, so the first entry is this case's episode click; the drama
        // list adds a second one only where its button exists.
        EXPECT_EQ(ran.front(), "episode") << at;
        EXPECT_EQ(ran.size(), c.list ? 2u : 1u) << at;
        presenter->CloseAllModals();
    }
}

TEST_F(GameModalUITest, TheDialogButtonLabelsAreTranslated) {
    // The table is installed before the dialog is shown, and the labels are read after a frame.
    // The keys name the entries that the Continue button and the message look up.
    app::TextTable table;
    table["BUTTON_NEXT_CHAPTER"] = "Next chapter";
    table["CHAPTER_END_MESSAGE"] = "The end";
    app::LocalizedText::SetI18N(table);
    presenter->ShowChapterEnd(0, 0, Note("restart"), Note("next"), Note("list"));
    ui->Frame();
    EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/Continue/Text"), "Next chapter");
    EXPECT_EQ(TextAt("StoryUI/Dialogs/ChapterEnd/Message"), "The end");
    // The counterpart of the null case: with an action given, the drama-list button is shown.
    EXPECT_TRUE(Shown("StoryUI/Dialogs/ChapterEnd/DramaList"));
}

}  // namespace
}  // namespace plotwave::ui
