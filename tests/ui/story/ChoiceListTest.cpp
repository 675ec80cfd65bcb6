/*
 * Checks the choice list that StoryLayouts builds on a test stage: which template a choice gets,
 * how Japanese text is reshaped, how an index resolves to a choice, and what happens when a click
 * clears the list. Most choices carry an action that appends a name to one shared vector, so the
 * tests read which choices ran, and in what order, from there. Picks arrive either through
 * SelectChoice or through a click on the button's path; the click test steps a frame after adding
 * choices and before clicking.
 */
#include "ui/story/QuestionUI.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "story/RichText.h"
#include "story/TextLayout.h"
#include "ui/story/StoryLayouts.h"
#include "ui/story/StoryUiStage.h"
#include "ui/story/TextSpacing.h"

namespace plotwave::ui {
namespace {

struct ChoiceListTest : ::testing::Test {
    test::StoryUiStage stage;
    // Initialized from stage.canvas, so it has to stay declared after stage: members are
    // constructed in declaration order.
    QuestionUI* list = StoryLayouts::BuildChoiceList(stage.canvas);
    std::vector<std::string> picked;

    void SetUp() override {
        // A fatal failure here leaves SetUp before the pointer is used, and gtest then skips the
        // test body.
        ASSERT_NE(list, nullptr);
        list->SetVisible(true);
    }
    // The action holds a copy of the name but only a pointer to the fixture, so it must not run
    // after the test has ended.
    std::function<void()> Pick(std::string what) {
        return [this, what] { picked.push_back(what); };
    }
};

TEST(TextSpacingTest, SpacesBecomeNoBreakSpaces) {
    // Spaces are replaced one for one: the two before "Lee" become two no-break spaces, not one.
    EXPECT_EQ(TextSpacing::ReplaceSpacesWithNoBreak("Mary Ann  Lee"), "Mary\u00A0Ann\u00A0\u00A0Lee");
    EXPECT_EQ(TextSpacing::ReplaceSpacesWithNoBreak("tab\tand\nline"), "tab\tand\nline");
    EXPECT_EQ(TextSpacing::ReplaceSpacesWithNoBreak(""), "");
}

TEST_F(ChoiceListTest, TheTemplateFollowsThePriceAndTheBadgeTheTag) {
    struct Case {
        const char* text;
        int price;
        const char* tag;
        const char* templateName;
        const char* priceShown;  // null: the template has no price label
        bool badge;
    };
    // Price 1 is the lowest that gets the premium template. The tag "aid" shows no badge, so the
    // tag must match as a whole, not by its first letters.
    const Case cases[] = {
        {"Walk home", 0, "", "Choice", nullptr, false},
        {"Take a taxi", 5, "", "PremiumChoice", "5", false},
        {"Ask her", 0, "ai", "Choice", nullptr, true},
        {"Ask him", 120, "ai", "PremiumChoice", "120", true},
        {"Shout", -3, "AI", "Choice", nullptr, false},   // below 1 is free; the tag is case-sensitive
        {"Wave", 1, "aid", "PremiumChoice", "1", false},
    };
    for (const Case& c : cases) list->AddChoice(c.text, c.price, c.tag, Pick(c.text));
    const std::vector<QuestionChoiceUI*> choices = list->Choices();
    // Fatal, because the loop below uses the index of a choice to read the case table.
    ASSERT_EQ(choices.size(), std::size(cases));
    for (size_t i = 0; i < choices.size(); ++i) {
        const Case& c = cases[i];
        const QuestionChoiceUI& choice = *choices[i];
        EXPECT_EQ(choice.Owner().Name(), c.templateName) << c.text;
        // Compares addresses: the button has to be a direct child of the list's content object.
        EXPECT_EQ(&choice.Owner().Parent()->GetComponent<platform::ui::RectTransform>()->Owner(),
                  &list->_content->Owner())
            << c.text;
        EXPECT_EQ(choice._choiceText->GetText(), c.text);
        if (c.priceShown) {
            ASSERT_TRUE(choice._priceText) << c.text;
            EXPECT_EQ(choice._priceText->GetText(), c.priceShown) << c.text;
        } else {
            EXPECT_FALSE(choice._priceText) << c.text;
        }
        EXPECT_EQ(choice._aiLabel->Owner().ActiveSelf(), c.badge) << c.text;
        EXPECT_TRUE(choice.Owner().ActiveSelf());
    }
}

TEST_F(ChoiceListTest, JapaneseChoicesLoseTheirMarkupAndDoNotBreakAtSpaces) {
    list->japaneseMode = true;
    const std::string text = "<b>公園へ</b> 行って <color=#ff0000>長い散歩</color>をしましょう、それから家に帰りましょう";
    list->AddChoice(text, 0, "", Pick("jp"));
    const std::string shown = list->Choices().front()->_choiceText->GetText();
    // The order matters: markup goes first, so that tags are not part of the text being wrapped,
    // and spaces are replaced last. The plain text has 31 characters, more than the 18 passed as
    // the limit, so a line break has to appear.
    EXPECT_EQ(shown, TextSpacing::ReplaceSpacesWithNoBreak(
                         story::TextLayout::WrapLines(story::RichText(text).GetPlainText(), 18)));
    EXPECT_EQ(shown.find('<'), std::string::npos);
    EXPECT_EQ(shown.find(' '), std::string::npos);
    EXPECT_NE(shown.find('\n'), std::string::npos);

    list->japaneseMode = false;
    // The mode is switched between two additions to the same list, and the new choice follows the
    // new value: its tags and plain spaces stay.
    list->AddChoice("<b>kept</b> as is", 0, "", Pick("en"));
    EXPECT_EQ(list->Choices().back()->_choiceText->GetText(), "<b>kept</b> as is");
}

TEST_F(ChoiceListTest, SelectChoicePicksRandomlyBelowZeroAndTheLastPastTheEnd) {
    list->SelectChoice(-1);
    list->SelectChoice(0);
    EXPECT_TRUE(picked.empty()) << "an empty list does nothing";

    for (const char* what : {"one", "two", "three"}) list->AddChoice(what, 0, "", Pick(what));
    // Index 7 is past the end of three choices and falls on the last one, the same choice that
    // index 2 names directly.
    list->SelectChoice(7);
    list->SelectChoice(2);
    list->SelectChoice(0);
    EXPECT_EQ(picked, (std::vector<std::string>{"three", "three", "one"}));

    picked.clear();
    // The fixed seed keeps the outcome repeatable. With 60 uniform draws the chance of missing one
    // of three choices is about one in ten billion.
    platform::Random random(42);
    for (int i = 0; i < 60; ++i) list->SelectChoice(-1, random);
    const std::set<std::string> seen(picked.begin(), picked.end());
    EXPECT_EQ(picked.size(), 60u);
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"})) << "uniform over the three";

    // Becomes index 3, a valid position, so the empty result below comes from the null action and
    // not from the index.
    list->AddChoice("silent", 0, "", nullptr);
    picked.clear();
    list->SelectChoice(3);
    EXPECT_TRUE(picked.empty()) << "a button without an action ignores the pick";
}

TEST_F(ChoiceListTest, AClickThatClearsTheListFinishesOnALiveButton) {
    list->AddChoice("Stay", 0, "", [this] {
        picked.push_back("Stay");
        // Runs inside the click of a button that belongs to this list, so clearing must not
        // destroy that button before its handler returns.
        list->Clear();
        list->Clear();  // clearing twice is harmless
    });
    list->AddChoice("Leave", 0, "", Pick("Leave"));
    stage.ui->Frame();
    ASSERT_TRUE(stage.ui->Click("UI/ChoiceList/Content/Choice")) << stage.ui->LastError();
    EXPECT_EQ(picked, std::vector<std::string>{"Stay"});
    EXPECT_FALSE(list->IsVisible());
    // The list forgets its choices at once, while their objects are only required to be gone after
    // the next frame.
    EXPECT_TRUE(list->Choices().empty());
    stage.ui->Frame();
    EXPECT_EQ(list->_content->Owner().ChildCount(), 0u) << "the buttons are gone after the frame";

    // The next choice point starts from an empty list.
    list->SetVisible(true);
    list->AddChoice("Again", 0, "", Pick("Again"));
    stage.ui->Frame();
    ASSERT_TRUE(stage.ui->Click("UI/ChoiceList/Content/Choice")) << stage.ui->LastError();
    EXPECT_EQ(picked.back(), "Again");
}

}  // namespace
}  // namespace plotwave::ui
