// A chapter played headless by the real story engine and content module on the real story UI, driven through the
// raycaster as a player would: three lines type and advance on taps, the choice list shows, and a tap on a choice
// takes its branch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "story/Chapter.h"
#include "story/Commands.h"
#include "story/Content.h"
#include "story/Engine.h"
#include "story/EngineHost.h"
#include "story/InputPointerSource.h"
#include "ui/story/StoryUiFixture.h"

namespace plotwave::ui {
namespace {

namespace cmd = story::commands;

// Every command made here starts at time 0, so no start time separates the commands of one state.
// The concrete type is returned because Line, Wait and Option still have to set fields that
// story::Command alone does not offer.
template <class T>
std::shared_ptr<T> At(std::string id) {
    auto command = std::make_shared<T>();
    command->id = std::move(id);
    command->startTime = 0;
    return command;
}

std::shared_ptr<cmd::ui::Text> Line(std::string id, std::string speaker, std::string text) {
    auto line = At<cmd::ui::Text>(std::move(id));
    line->speaker = std::move(speaker);
    line->text = std::move(text);
    return line;
}
// `next` holds the id of a command: Wait("w1", "t2") leads to the line t2 further down the same
// state. Renaming a line means changing the wait before it as well.
std::shared_ptr<cmd::ui::WaitInput> Wait(std::string id, std::string next) {
    auto wait = At<cmd::ui::WaitInput>(std::move(id));
    wait->nextID = std::move(next);
    return wait;
}
// Unlike a wait, a choice names a state in `next`, such as "Park". An empty `purchase` leaves
// purchaseID at the command's own default instead of storing an empty id.
std::shared_ptr<cmd::ui::Choice> Option(std::string id, std::string text, std::string next, std::string purchase = "") {
    auto choice = At<cmd::ui::Choice>(std::move(id));
    choice->text = std::move(text);
    choice->nextID = std::move(next);
    if (!purchase.empty()) choice->purchaseID = std::move(purchase);
    return choice;
}
std::shared_ptr<story::Chapter::CommandState> State(std::string id, std::vector<std::shared_ptr<story::Command>> commands) {
    auto state = std::make_shared<story::Chapter::CommandState>();
    state->id = std::move(id);
    state->commands = std::move(commands);
    return state;
}

struct StoryPlaythroughTest : test::StoryUiFixture {
    // The base SetUp comes first because it starts the widgets and makes the presenter. The host
    // and the content must be in the world before the chapter is loaded and frames run.
    void SetUp() override {
        test::StoryUiFixture::SetUp();
        story::Engine::Instance().SetPointerSource(story::InputPointerSource());
        platform::World::Current().CreateObject("Story")->AddComponent<story::EngineHost>();
        platform::World::Current().CreateObject("Content")->AddComponent<story::Content>();
        auto chapter = std::make_shared<story::Chapter>();
        chapter->id = "ch1";
        // Intro is one state with two waits, so two taps bring the third line. No wait stands
        // between that line and the options, so both choices come up without another tap. "boat"
        // is the id that the tests price through listener.prices.
        chapter->states = {
            State("Intro", {Line("t1", "Ann", "Good morning."), Wait("w1", "t2"),
                            Line("t2", "Ben", "Is it, though? I rather doubt it, to be honest."), Wait("w2", "t3"),
                            Line("t3", "Ann", "Where to?"), Option("c1", "The park", "Park"),
                            Option("c2", "The harbour", "Harbour", "boat")}),
            State("Park", {Line("p1", "Ann", "Trees it is.")}),
            State("Harbour", {Line("h1", "Ann", "Boats it is.")}),
        };
        story::Engine::Instance().SetChapter(chapter, nullptr);
        story::Engine::Instance().LoadAt(std::nullopt);
    }
    std::string ShownLine() { return TextAt("StoryUI/TextBox/TextBg/Text"); }
    std::string Speaker() { return TextAt("StoryUI/TextBox/SpeakerBox/SpeakerBg/Speaker"); }
    // A tap on the text box: no control there, so the story takes it.
    void TapStory() { ui->TapAt({540, 200}); }
    // A jump shows its line a few frames after the tap; then the line types to its end.
    void FramesUntilTyped() {
        // Right after a tap IsTypingDone() can still be true for the old line, and the loop below
        // would then end at once. These frames let the jump happen first.
        ui->Frames(4);
        // The limit of 60 frames (2 s) keeps a stuck line from hanging the test. The longest line
        // has 47 characters, which take 15 frames at 100 a second.
        for (int i = 0; i < 60 && !presenter->IsTypingDone(); ++i) ui->Frame();
        ui->Frames(2);
    }
};

TEST_F(StoryPlaythroughTest, LinesTypeTapsAdvanceAndAChoiceTakesItsBranch) {
    listener.prices = {{"boat", 0}};  // already bought: free
    // Two frames type at most 6 of the 13 characters, so the box is up while the line is still
    // incomplete.
    ui->Frames(2);
    ASSERT_TRUE(Shown("StoryUI/TextBox"));
    EXPECT_NE(ShownLine(), "Good morning.") << "the line types";
    FramesUntilTyped();
    EXPECT_EQ(ShownLine(), "Good morning.");
    EXPECT_EQ(Speaker(), "Ann");

    TapStory();
    // Three frames are time for the jump but for no more than 10 of the 47 characters, so the next
    // tap surely lands in mid-typing.
    ui->Frames(3);
    EXPECT_EQ(Speaker(), "Ben");
    EXPECT_FALSE(presenter->IsTypingDone()) << "the second line types";
    TapStory();  // mid-typing: completes the line only
    EXPECT_EQ(ShownLine(), "Is it, though? I rather doubt it, to be honest.");
    // Had the tap also counted for the wait w2, Ann's third line would be up after these frames.
    ui->Frames(2);
    EXPECT_EQ(Speaker(), "Ben");

    TapStory();
    FramesUntilTyped();
    EXPECT_EQ(ShownLine(), "Where to?");
    ASSERT_TRUE(Shown("StoryUI/ChoiceList"));
    ASSERT_EQ(Questions().Choices().size(), 2u);
    EXPECT_EQ(Questions().Choices()[1]->_choiceText->GetText(), "The harbour");

    TapStory();  // the story waits for a choice
    ui->Frames(2);
    EXPECT_EQ(ShownLine(), "Where to?");

    ASSERT_TRUE(TapChoice(1));
    ui->Frames(3);
    FramesUntilTyped();
    EXPECT_EQ(ShownLine(), "Boats it is.");
    EXPECT_FALSE(Shown("StoryUI/ChoiceList"));
    // The price of 0 means the branch is taken without RunPurchase, so that entry must be missing
    // from the listener's log.
    EXPECT_EQ(listener.Joined().find("RunPurchase"), std::string::npos) << "a bought choice is not bought again";
    EXPECT_NE(listener.Joined().find("Choices(off)"), std::string::npos);
}

TEST_F(StoryPlaythroughTest, APricedChoiceWaitsForItsPurchase) {
    listener.prices = {{"boat", 5}};
    // Three lines need two taps. The third round types "Where to?" and leaves the choices open.
    for (int i = 0; i < 3; ++i) {
        FramesUntilTyped();
        if (i < 2) TapStory();
    }
    ui->Frames(3);
    ASSERT_EQ(Questions().Choices().size(), 2u);
    ASSERT_TRUE(TapChoice(1));
    ui->Frames(3);
    EXPECT_EQ(ShownLine(), "Where to?") << "nothing taken before the purchase";
    // Until here the listener merely holds the two actions of the purchase. Answering with success
    // sets the price of "boat" to 0 and then runs the success action, which lets the story go on
    // to Harbour.
    listener.Answer(true);
    ui->Frames(3);
    FramesUntilTyped();
    EXPECT_EQ(ShownLine(), "Boats it is.");
}

}  // namespace
}  // namespace plotwave::ui
