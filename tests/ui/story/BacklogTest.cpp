/*
 * The tests build the story backlog on a test canvas and follow a transcript from SetText to the
 * lines on screen: tags are stripped, the text is split into lines, and the visible ones share one
 * font size. A backlog that has not started holds its text until the first frame, and scrolling to
 * the end takes one frame more, so the frame counts matter.
 */
#include "ui/story/BacklogUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/Tree.h"
#include "ui/story/StoryLayouts.h"
#include "ui/story/StoryUiStage.h"

namespace plotwave::ui {
namespace {

using platform::ui::Text;

struct BacklogTest : ::testing::Test {
    test::StoryUiStage stage;
    // Built from the stage's canvas, so the stage has to be declared first: members are
    // initialised in that order.
    BacklogUI* backlog = StoryLayouts::BuildBacklog(stage.canvas);
    int closed = 0;

    void SetUp() override {
        ASSERT_NE(backlog, nullptr);
        ASSERT_TRUE(backlog->_scrollView);
        ASSERT_TRUE(backlog->_scrollbar);
        backlog->SetCloseAction([this] { ++closed; });
    }
    // What the view does: switch on, then hand over the transcript.
    void Open(const std::string& transcript) {
        backlog->SetVisible(true);
        backlog->SetText(transcript);
    }
    std::vector<Text*> VisibleTexts() const { return platform::ui::FindTexts(backlog->_scrollView->Owner(), false); }
};

// Every line ends in a line feed, which adds no empty line: 100 gives 100 lines. Without its tags
// the longest has 27 characters, so none is split at 40 to a line.
std::string Transcript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "<b>Ann</b>: <color=#ffcc00>line " + std::to_string(i) + " of the chapter</color>\n";
    return text;
}

TEST_F(BacklogTest, ATextBeforeTheStartWaitsAndTheListOpensAtItsEnd) {
    Open(Transcript(100));
    EXPECT_TRUE(backlog->_scrollView->Lines().empty()) << "not started yet: the text waits";

    stage.ui->Frame();  // the start applies the text and scrolls: the bar goes to 1 at once ...
    DynamicVScrollText& list = *backlog->_scrollView;
    ASSERT_EQ(list.Lines().size(), 100u);
    EXPECT_EQ(list.Lines().front(), "Ann: line 0 of the chapter");
    EXPECT_EQ(list.CharsPerLine(), 40) << "980 units wide: 653 / 16, the width of T at size 32";
    EXPECT_FLOAT_EQ(backlog->_scrollbar->Value(), 1);

    stage.ui->Frame();  // ... and to 0, the end, one frame later
    EXPECT_FLOAT_EQ(backlog->_scrollbar->Value(), 0);
    stage.ui->Frame();
    std::vector<std::string> shown;
    for (const Text* text : VisibleTexts()) shown.push_back(text->GetText());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ann: line 99 of the chapter"), shown.end())
        << "the last line is in view";
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Ann: line 0 of the chapter"), shown.end());
}

TEST_F(BacklogTest, VisibleLinesShareTheLargestSizeAtWhichTheWidestFits) {
    // 40 characters to a line; 40 wide characters at size 32 need 1280 units of the line's 980.
    std::string text = "Ann: short\n";
    // There is no space to break at, so the 45 characters are cut into 40 and 5. With Ann's and
    // Bob's lines that makes four.
    for (int i = 0; i < 45; ++i) text += "日";
    text += "\nBob: also short\n";
    Open(text);
    stage.ui->Frames(3);
    ASSERT_EQ(backlog->_scrollView->Lines().size(), 4u);
    const std::vector<Text*> texts = VisibleTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_FLOAT_EQ(backlog->SharedFontSize(), 24) << "40 × 24 = 960 < 980, 40 × 25 = 1000";
    for (const Text* line : texts) {
        EXPECT_FLOAT_EQ(line->fontSize, 24) << line->GetText();
        EXPECT_FALSE(line->resizeTextForBestFit);
        EXPECT_LT(line->PreferredWidth(), line->Rect().GetRect().width) << line->GetText();
    }

    // The shared size is worked out again for each text: without the wide line it returns from 24
    // to 32 instead of staying small.
    Open("Ann: only Latin now\n");
    stage.ui->Frame();
    EXPECT_FLOAT_EQ(backlog->SharedFontSize(), 32) << "back to the best-fit maximum";
}

TEST_F(BacklogTest, ClosingRunsTheCloseActionOncePerSwitchOff) {
    Open(Transcript(3));
    stage.ui->Frames(2);
    ASSERT_TRUE(stage.ui->Click("UI/Backlog/BtnClose")) << stage.ui->LastError();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(backlog->IsVisible());
    Open(Transcript(3));
    stage.ui->Frame();
    EXPECT_EQ(backlog->_scrollView->Lines().size(), 3u) << "a started backlog applies a text at once";
    // Switching off by code runs the close action too, so it is tied to visibility, not to the
    // button. The button's click above counted once, not twice.
    backlog->SetVisible(false);
    EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace plotwave::ui
