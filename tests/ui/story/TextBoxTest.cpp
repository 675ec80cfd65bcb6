/*
 * Checks the story's text box by itself: typing, hiding, Japanese layout, the speaker plate,
 * background alpha, input mode and its buttons. Each test gets a fresh stage with the box built
 * under its "UI" canvas, calls the box directly or clicks it by scene path, and steps frames by
 * hand, so typing progress follows from the number of frames. Expected texts come from
 * story::RichText and story::TextLayout, and expected sizes from the monospace metrics, so a
 * change there moves these expectations too. The box has two text components, one for Japanese
 * mode, and Shown() follows the one in use.
 */
#include "ui/story/GameTextUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Utf8.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/RichText.h"
#include "story/TextLayout.h"
#include "story/EngineTestSupport.h"
#include "story/StoryUIFakes.h"
#include "ui/story/StoryLayouts.h"
#include "ui/story/StoryUiStage.h"

namespace plotwave::ui {
namespace {

using platform::ui::Text;

// Everything a text shows as characters, tags parsed as the toolkit draws them (transparent runs included).
std::string DrawnCharacters(const Text& text) {
    // The size, style and colour passed to the parser are mere starting values, since the
    // characters of the runs are all that is kept.
    std::u32string all;
    for (const platform::ui::TextRun& run : platform::ui::ParseRichText(text.GetText(), 10, platform::FontStyle::Normal, {}))
        all += run.text;
    return platform::EncodeUtf8(all);
}

struct TextBoxTest : ::testing::Test {
    test::StoryUiStage stage;
    // Initialised after `stage`, whose constructor creates the canvas that the box is built under;
    // the two members must keep this order.
    GameTextUI* box = StoryLayouts::BuildTextBox(stage.canvas);

    void SetUp() override {
        ASSERT_NE(box, nullptr);
        stage.ui->Frame();  // the box starts
    }
    Text* Shown() const { return box->CurrentText(); }
};

TEST_F(TextBoxTest, AMarkedUpLineTypesWithoutShowingATagAndEndsEqualToItsInput) {
    const std::string line = "<b>Hello</b> there, <color=#ff0000>friend</color>! <size=40>Big</size> <i>news</i>.";
    const std::string plain = story::RichText(line).GetPlainText();
    box->SetText(line);
    EXPECT_FALSE(box->IsTypingDone());
    EXPECT_EQ(Shown()->GetText(), "") << "typing starts from nothing";
    int frames = 0;
    int previousVisible = 0;
    // The bound of 100 frames turns a line that never finishes into a failed check instead of an
    // endless loop.
    while (!box->IsTypingDone() && frames < 100) {
        stage.ui->Frame();
        ++frames;
        // From the first frame on, the whole line is present and the part not yet typed is
        // transparent. Words therefore keep their places while the line types, and no half-open
        // tag can appear as text.
        EXPECT_EQ(DrawnCharacters(*Shown()), plain) << "frame " << frames << ": " << Shown()->GetText();
        const int visible = std::min(static_cast<int>(frames * 100.0 / 30.0), story::RichText(line).VisibleLength());
        EXPECT_GE(visible, previousVisible);
        previousVisible = visible;
    }
    // At the end the helper tags are gone and the text is the input again, character for
    // character.
    EXPECT_EQ(Shown()->GetText(), line);
    // 30 visible characters at 100 a second, a frame of 1/30 s: done in the ninth frame.
    EXPECT_EQ(story::RichText(line).VisibleLength(), 30);
    // Eight frames are worth 26 characters (8 × 100 / 30), so four are left for the ninth.
    EXPECT_EQ(frames, 9);
    EXPECT_FALSE(box->SkipTyping()) << "idle: nothing to skip";
}

TEST_F(TextBoxTest, ANewLineRestartsFromZeroAndHidingCompletesWithoutRetyping) {
    box->SetText("The first line is rather long, long enough to be typing still.");
    // Three frames cover 10 of the 62 characters, so the next SetText surely interrupts a line in
    // progress.
    stage.ui->Frames(3);
    ASSERT_FALSE(box->IsTypingDone());
    box->SetText("Second.");
    EXPECT_EQ(Shown()->GetText(), "") << "the old line is not completed first";
    // One frame is worth 3 of the 7 characters, enough to tell the new line from the old one.
    stage.ui->Frame();
    EXPECT_EQ(story::RichText(Shown()->GetText()).GetPlainText().substr(0, 3), "Sec");

    box->SetText("Third line, typed and then hidden.");
    stage.ui->Frame();
    // Hiding ends the typing at once, without a frame in between, so a line hidden halfway is
    // whole when the box comes back.
    box->SetVisible(false);
    EXPECT_TRUE(box->IsTypingDone());
    EXPECT_EQ(Shown()->GetText(), "Third line, typed and then hidden.");
    box->SetVisible(true);
    stage.ui->Frames(2);
    EXPECT_EQ(Shown()->GetText(), "Third line, typed and then hidden.") << "showing again does not retype";

    box->SetText("Skipped at once.");
    // True means that there was typing to cut short; the idle box in the test above answers false.
    // No frame has run yet, so skipping has to work on a line that shows nothing so far.
    EXPECT_TRUE(box->SkipTyping());
    EXPECT_EQ(Shown()->GetText(), "Skipped at once.");
    box->SetText("");
    EXPECT_EQ(Shown()->GetText(), "") << "an empty line clears the box";

    // Without the animation SetText itself puts up the whole line, so no frame is stepped before
    // the checks.
    box->UseTypeAnimation = false;
    box->SetText("Whole.");
    EXPECT_EQ(Shown()->GetText(), "Whole.");
    EXPECT_TRUE(box->IsTypingDone());
}

TEST_F(TextBoxTest, JapaneseModeDropsMarkupWrapsByTheRulesAndFitsTheFontSize) {
    box->SetJapaneseMode(true);
    ASSERT_TRUE(box->IsJapaneseMode());
    ASSERT_EQ(Shown(), box->_textJp.Get());
    const std::string line = "<b>今日は</b>とても<color=#ff0000>良い天気</color>ですね。散歩に行きませんか？それとも家にいる？";
    box->SetText(line);
    box->SkipTyping();
    // The expectation uses the story's own wrapping, so what is tested is the order of steps:
    // markup is removed first and the plain text is then broken at 18 characters. Tags counted as
    // characters would move the breaks.
    const std::string expected = story::TextLayout::WrapLines(story::RichText(line).GetPlainText(), 18);
    EXPECT_EQ(Shown()->GetText(), expected);
    EXPECT_EQ(Shown()->GetText().find('<'), std::string::npos);
    EXPECT_NE(expected.find('\n'), std::string::npos) << "a line of more than 18 characters is broken";
    // Monospace: U+3042 is a whole em, so 18 of them at size 16 measure 288.
    EXPECT_FLOAT_EQ(box->JapaneseReferenceWidth(), 288);
    // The size is chosen so that 18 full-width characters fill the text's width, rounded down so
    // that they do not overflow it. A width of 910 would give 910 × 16 / 288 = 50.6, hence 50, and
    // 18 × 50 = 900 fits.
    const float width = Shown()->Rect().GetRect().width;
    EXPECT_FLOAT_EQ(Shown()->fontSize, std::floor(width * 16 / 288)) << "width " << width;

    box->SetJapaneseMode(false);
    // The line is set again after the switch, and this time its markup stays because the other
    // text component draws it.
    box->SetText("<b>Back</b>");
    box->SkipTyping();
    EXPECT_EQ(Shown(), box->_text.Get());
    EXPECT_EQ(Shown()->GetText(), "<b>Back</b>");
}

// A font without U+3042: nothing to measure a line by.
class NoHiragana : public platform::MonospaceMetrics {
public:
    // An advance of 0 stands for a glyph that the font lacks. Other characters keep their
    // monospace widths, so nothing but the reference measurement fails.
    float Advance(char32_t c, float size, platform::FontStyle style) const override {
        return c == U'\u3042' ? 0 : MonospaceMetrics::Advance(c, size, style);
    }
};

TEST_F(TextBoxTest, AFontWithoutTheReferenceLetterKeepsTheDesignedSize) {
    // Replaces the stage's metrics for this test and puts them back at its end, before the stage
    // restores its own predecessor.
    test::MetricsScope metrics(std::make_shared<NoHiragana>());
    box->SetJapaneseMode(true);
    // Read before any text is set, because setting Japanese text is what may change the size. With
    // a reference width of 0 the fitting formula would divide by zero, so the size has to stay as
    // it is.
    const float designed = box->_textJp->fontSize;
    box->SetText("こんにちは");
    box->SkipTyping();
    EXPECT_FLOAT_EQ(box->_textJp->fontSize, designed);
    EXPECT_FLOAT_EQ(box->JapaneseReferenceWidth(), 0);
    EXPECT_EQ(box->_textJp->GetText(), "こんにちは");
}

TEST_F(TextBoxTest, TheSpeakerPlateFitsShortMediumAndLongNames) {
    // The plate's room is 520 units, its designed width 240; the name is at size 34 (17 units a character).
    struct Case {
        const char* name;
        float plateWidth;  // 0: sized to the name by the fitter
        bool bestFit;
    };
    const Case cases[] = {
        {"Ann", 240, true},                                           // 51 < 240
        {"Alexandra Winterbourne", 0, false},                         // 22 characters: 374
        {"Maximilian Alexander von Winterbourne-Smythe III", 520, true},  // 48 characters: 816 > 520
    };
    // The three names take the three ways of sizing: below 240 the plate keeps its designed width,
    // between 240 and 520 it grows with the name, and above 520 it stops there and the letters
    // shrink. Best fit is off in the middle case, where the plate follows the text and not the
    // reverse.
    for (const Case& c : cases) {
        box->SetSpeaker(c.name);
        stage.ui->Frame();
        EXPECT_TRUE(box->_speakerBox->Owner().ActiveSelf()) << c.name;
        const Text& speaker = *box->_speaker;
        EXPECT_EQ(speaker.GetText().find(' '), std::string::npos) << c.name << ": spaces became no-break spaces";
        EXPECT_EQ(speaker.resizeTextForBestFit, c.bestFit) << c.name;
        const float width = box->_speakerBg->Rect().GetRect().width;
        const float need = speaker.PreferredWidth();
        EXPECT_FLOAT_EQ(width, c.plateWidth > 0 ? c.plateWidth : need) << c.name;
        if (c.plateWidth == 520) {
            // 48 characters of half an em fit into 520 units up to a size of about 21.6 (520 /
            // 24), well below the designed 34.
            EXPECT_LT(speaker.EffectiveSize(), 34) << c.name << ": shrinks into the plate";
        }
        float widest = 0;
        // Measured with unlimited width, so the name cannot wrap and `widest` is its full length
        // at the size really drawn. The next check allows 0.01 for rounding.
        EXPECT_EQ(speaker.LineWidths(speaker.EffectiveSize(), std::numeric_limits<float>::infinity(), nullptr, &widest), 1u);
        EXPECT_LE(widest, width + 0.01f) << c.name << ": one line within the plate";
    }
    // The cases before left the box active, so this shows that an empty name switches it off
    // again.
    box->SetSpeaker("");
    EXPECT_FALSE(box->_speakerBox->Owner().ActiveSelf());
}

TEST_F(TextBoxTest, BackgroundAlphaIsClampedAndKeepsTheColours) {
    const platform::Color before = box->_textBg->GetColor();
    struct Case {
        float in, stored;
    };
    // NaN compares false with both limits, so a plain clamp would pass it on; it has to be stored
    // as 0.
    for (const Case c : {Case{1.7f, 1}, Case{-0.2f, 0}, Case{0.25f, 0.25f}, Case{std::nanf(""), 0}}) {
        box->SetBackgroundAlpha(c.in);
        EXPECT_FLOAT_EQ(box->BackgroundAlpha(), c.stored) << c.in;
        // One call sets the alpha of the line's, the input's and the speaker's background alike,
        // whichever of them is showing.
        for (const platform::ui::Image* image : {box->_textBg.Get(), box->_textInputBg.Get(), box->_speakerBg.Get()})
            EXPECT_FLOAT_EQ(image->GetColor().a, c.stored) << image->Owner().Name();
        EXPECT_FLOAT_EQ(box->_textBg->GetColor().r, before.r);
    }
}

TEST_F(TextBoxTest, InputModeShowsTheLineAsPlaceholderAndSubmitsWhatWasTyped) {
    std::vector<std::string> submitted;
    // Setting a handler is what turns input mode on, and setting null further down turns it off.
    // There is no separate switch.
    box->SetInputHandler([&](const std::string& text) { submitted.push_back(text); });
    EXPECT_FALSE(box->_textBg->Owner().ActiveSelf());
    EXPECT_TRUE(box->_textInputBg->Owner().ActiveSelf());
    box->SetText("What do you say?");
    EXPECT_TRUE(box->IsTypingDone()) << "no typing in input mode";
    EXPECT_EQ(box->_textInputPlaceholder->GetText(), "What do you say?");
    EXPECT_EQ(box->_textInput->GetText(), "");
    stage.ui->Frame();

    // The first click comes before anything is typed, to show that an empty field still reaches
    // the handler as "".
    ASSERT_TRUE(stage.ui->Click("UI/TextBox/TextInputBg/BtnSubmit")) << stage.ui->LastError();
    ASSERT_TRUE(stage.ui->TypeText("UI/TextBox/TextInputBg/Input", "I agree")) << stage.ui->LastError();
    ASSERT_TRUE(stage.ui->Click("UI/TextBox/TextInputBg/BtnSubmit")) << stage.ui->LastError();
    EXPECT_EQ(submitted, (std::vector<std::string>{"", "I agree"})) << "an empty entry is submitted too";

    box->SetText("Next prompt");
    EXPECT_EQ(box->_textInput->GetText(), "") << "a new line empties the field";
    box->SetInputHandler(nullptr);
    EXPECT_TRUE(box->_textBg->Owner().ActiveSelf());
    EXPECT_FALSE(box->_textInputBg->Owner().ActiveSelf());
    // Called directly because the button sits under the background that was just switched off and
    // can no longer be clicked.
    box->OnSubmitBtn();
    EXPECT_EQ(submitted.size(), 2u) << "no handler, nothing submitted";
}

TEST_F(TextBoxTest, TheSubmitLabelIsTranslatedFromItsKey) {
    // The box was built before the table had this key, so the label has to pick up a text that
    // arrives later.
    app::LocalizedText::SetI18N({{"BUTTON_OK", std::string("Send")}});
    EXPECT_EQ(box->_submitLabel->GetText(), "Send");
}

TEST_F(TextBoxTest, AutoAndCloseButtonsGoThroughTheStoryEngine) {
    // The stage brings no engine of its own, unlike the story UI fixture, so this test opens a
    // scope to keep its chapter and state out of other tests.
    story::Engine::Scoped engine;
    auto view = std::make_shared<story::test::RecordingStoryUI>();
    auto app = std::make_shared<story::test::RecordingAppCallbacks>();
    story::Content* content = platform::World::Current().CreateObject("Content")->AddComponent<story::Content>();
    story::Content::SetView(view);
    story::Content::SetCallbacks(app);

    // The view given to Content is a recording one and does not move the box's indicator, so the
    // test sets it by hand. BtnAutoOff is the button shown while auto mode is off, and clicking it
    // turns the mode on.
    box->SetAutoIndicator(false);
    stage.ui->Frame();
    ASSERT_TRUE(stage.ui->Click("UI/TextBox/BtnAutoOff")) << stage.ui->LastError();
    EXPECT_TRUE(content->AutoMode());
    EXPECT_TRUE(view->autoShown);
    box->SetAutoIndicator(true);
    stage.ui->Frame();
    ASSERT_TRUE(stage.ui->Click("UI/TextBox/BtnAutoOn")) << stage.ui->LastError();
    EXPECT_FALSE(content->AutoMode());

    // Not playing: the close button does nothing.
    box->OnCloseBtn();
    EXPECT_FALSE(content->Paused());
    // Playing: it pauses the story and tells the app.
    story::Engine::Instance().SetChapter(story::test::MakeChapter(
        "ch", {story::test::State("S", {story::test::WaitAt("w0", 0, std::string("w1"))})}));
    story::Engine::Instance().LoadAt(std::nullopt);
    // No EngineHost is in this world, so the engine is stepped by hand. The chapter's one command
    // waits for input, which keeps it playing until the close button is clicked.
    for (int i = 0; i < 3; ++i) story::Engine::Instance().Step(1.0f / 30);
    ASSERT_TRUE(story::Engine::Instance().IsPlaying());
    ASSERT_TRUE(stage.ui->Click("UI/TextBox/BtnClose")) << stage.ui->LastError();
    EXPECT_TRUE(content->Paused());
    EXPECT_EQ(app->Joined(), "OnPause(on)");

    // View and callbacks are set through static calls and would outlive the test, so both are
    // cleared here.
    story::Content::SetView(nullptr);
    story::Content::SetCallbacks(nullptr);
}

}  // namespace
}  // namespace plotwave::ui
