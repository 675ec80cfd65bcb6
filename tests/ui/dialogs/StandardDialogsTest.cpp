/*
 * Opens the menu's dialogs in a built layout and answers them as a player would. The fixture loads
 * a text table and attaches the menu; a test then calls a Show method, runs a frame so the widgets
 * can be found by path, taps one and compares the recorded answers. Each kind of dialog has one
 * widget that is used again for later showings, so many tests open the same kind several times to
 * catch a caption, star or picture left from before. The last test checks FormatText by itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DialogStage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "ui/dialogs/DialogLayer.h"
#include "ui/dialogs/MenuModalUI.h"

namespace plotwave::ui {
namespace {

using platform::ui::UiTestDriver;

struct MenuDialogs : testing::DialogStage {
    MenuModalUI* menu = nullptr;
    UiTestDriver ui;
    MenuDialogs() {
        // The expected texts below come from this table. The last entry holds {0} twice and an
        // {x}, so that 15 rubies must give "15 rubies, {x} 15".
        app::LocalizedText::SetI18N({{"BUTTON_OK", "OK"},
                                     {"BUTTON_CANCEL", "Cancel"},
                                     {"MS_NOT_ENOUGH_RUBY", "Not enough rubies"},
                                     {"GET_TICKET_NOW", "Get tickets now"},
                                     {"LOGIN_BONUS_TITLE", "Login bonus"},
                                     {"LOGIN_BONUS_RUBY_MESSAGE", "You get a ruby"},
                                     {"LOGIN_BONUS_RUBIES_MESSAGE", "You get {0} rubies"},
                                     {"CHAPTER_COMPLETE_BONUS_TITLE", "Chapter complete"},
                                     {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "A ruby for you"},
                                     {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "{0} rubies, {x} {0}"}});
        menu = AttachMenuModalUI(MenuLayer());
        ui.Frame();
    }
    // Takes a path below "Menu/Dialogs/". A miss is recorded as a failure with the driver's
    // reason, but the test goes on, so later checks may fail as a consequence.
    bool Tap(std::string_view path) {
        const bool hit = ui.Click("Menu/Dialogs/" + std::string(path));
        EXPECT_TRUE(hit) << ui.LastError();
        return hit;
    }
};

TEST_F(MenuDialogs, TheLayoutGivesEveryWidgetOfTheMenu) {
    EXPECT_TRUE(menu->_messagePrefab && menu->_list && menu->_input && menu->_prizeRuby && menu->_notEnoughRuby &&
                menu->_notEnoughTicket && menu->_review && menu->_confirm && menu->_ad);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0u) << "every part is found";
    EXPECT_FALSE(Shown("Menu/Dialogs")) << "no dialog, no layer";
}

TEST_F(MenuDialogs, AConfirmShowsItsCaptionOnlyWhenItHasOneAndAnswersByButton) {
    std::vector<int> answers;
    struct Case {
        std::optional<std::string> caption;
        bool shown;
        const char* button;
        int answer;
    };
    // A null caption and an empty one both hide the caption line. The last case comes after
    // "Leave?" on purpose of order: it shows that a caption left visible by the previous dialog is
    // hidden again.
    const Case cases[] = {{std::nullopt, false, "Confirm/Ok", 1}, {"", false, "Confirm/Cancel", 0},
                          {"Leave?", true, "Confirm/Ok", 1}, {std::nullopt, false, "Confirm/Cancel", 0}};
    for (const Case& c : cases) {
        menu->ShowConfirm(c.caption, "Really leave the story?", [&](bool yes) { answers.push_back(yes ? 1 : 0); });
        ui.Frame();
        EXPECT_EQ(Shown("Menu/Dialogs/Confirm/Caption"), c.shown) << c.caption.value_or("(null)");
        EXPECT_EQ(TextAt("Menu/Dialogs/Confirm/Message"), "Really leave the story?");
        EXPECT_EQ(TextAt("Menu/Dialogs/Confirm/Ok/Text"), "OK") << "button texts are bound to their keys";
        EXPECT_EQ(TextAt("Menu/Dialogs/Confirm/Cancel/Text"), "Cancel");
        Tap(c.button);
        EXPECT_EQ(answers.back(), c.answer) << c.button;
        EXPECT_FALSE(menu->IsOpen());
    }
    EXPECT_EQ(answers.size(), 4u);
}

TEST_F(MenuDialogs, ADoubleTapAnswersOnceAndTheDialogBelowComesBack) {
    int below = 0, top = 0;
    menu->ShowMessage("First", "below", [&] { ++below; });
    menu->ShowMessage(std::nullopt, "on top", [&] { ++top; });
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/Message/Message"), "on top");
    EXPECT_FALSE(Shown("Menu/Dialogs/Message/Caption"));
    // Calls the handler directly, with no frame in between. The first call closes the top message
    // and puts the lower one into the same widget, so the second call reaches a different action
    // and each counter ends at 1.
    menu->_messagePrefab->OnOK();
    menu->_messagePrefab->OnOK();  // the second tap answers the dialog now shown: the one below
    EXPECT_EQ(top, 1);
    EXPECT_EQ(below, 1);
    EXPECT_FALSE(menu->IsOpen());

    menu->ShowMessage("Again", "text", [&] { ++top; });
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/Message/Caption"), "Again") << "a caption shows again with its own text";
    EXPECT_TRUE(Shown("Menu/Dialogs/Message/Caption"));
    menu->CloseTopmost();  // the back key runs the message's OK action
    EXPECT_EQ(top, 2);
}

TEST_F(MenuDialogs, BonusesUseTheSingularForOneRubyAndPutTheNumberInOtherwise) {
    struct Case {
        bool login;
        int rubies;
        const char* caption;
        const char* text;
    };
    // Only exactly 1 takes the singular text. 0 goes with the plural and shows its number, as in
    // "You get 0 rubies".
    const Case cases[] = {{true, 1, "Login bonus", "You get a ruby"},
                          {true, 2, "Login bonus", "You get 2 rubies"},
                          {true, 0, "Login bonus", "You get 0 rubies"},
                          {false, 1, "Chapter complete", "A ruby for you"},
                          {false, 15, "Chapter complete", "15 rubies, {x} 15"}};  // a stray brace stays
    for (const Case& c : cases) {
        // The dialog's action holds a reference to this loop local, so the tap must have answered
        // the dialog before the iteration ends.
        int closed = 0;
        if (c.login) {
            menu->ShowLoginBonus(c.rubies, [&] { ++closed; });
        } else {
            menu->ShowEpisodeBonus(c.rubies, [&] { ++closed; });
        }
        ui.Frame();
        EXPECT_EQ(TextAt("Menu/Dialogs/Prize/Caption"), c.caption) << c.rubies;
        EXPECT_EQ(TextAt("Menu/Dialogs/Prize/Message"), c.text) << c.rubies;
        EXPECT_TRUE(Shown("Menu/Dialogs/Prize/Icon"));
        EXPECT_FALSE(Shown("Menu/Dialogs/Prize/CustomIcon"));
        Tap("Prize/Ok");
        EXPECT_EQ(closed, 1) << c.text;
    }
}

TEST_F(MenuDialogs, TheNameInputKeepsOnlyLettersAndDigitsOfAnyScript) {
    std::vector<std::optional<std::string>> answers;
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Spaces and punctuation are dropped, while accented, Greek and Japanese letters and the
    // Arabic digit stay. In the last case nothing is left, and OK still answers with an empty
    // string rather than null, because null is the answer of a closed input.
    const Case cases[] = {{"a b-1", "ab1"}, {"é日", "é日"}, {"x.y_z!", "xyz"}, {"٣Ωß", "٣Ωß"}, {" -+", ""}};
    for (const Case& c : cases) {
        // The limit of 20 is longer than any typed text here, so whatever is missing from the
        // field was taken out by the filter and not by the limit.
        menu->ShowNameInput("Your name", "", 20, true, [&](std::optional<std::string> name) { answers.push_back(name); });
        ui.Frame();
        ASSERT_TRUE(ui.TypeText("Menu/Dialogs/Input/Field", c.typed)) << ui.LastError();
        EXPECT_EQ(menu->_input->_inputField->GetText(), c.kept) << c.typed;
        Tap("Input/Ok");
        ASSERT_TRUE(answers.back().has_value());
        EXPECT_EQ(*answers.back(), c.kept) << c.typed;
    }
}

TEST_F(MenuDialogs, ANameInputThatCannotBeClosedIgnoresCancelAndHidesItsCloseButtons) {
    std::vector<std::optional<std::string>> answers;
    menu->ShowNameInput("Name", "Alice", 8, false, [&](std::optional<std::string> name) { answers.push_back(name); });
    ui.Frame();
    EXPECT_FALSE(menu->CancelTopmost());
    EXPECT_FALSE(Shown("Menu/Dialogs/Input/Close"));
    EXPECT_FALSE(Shown("Menu/Dialogs/Input/Back"));
    // The close buttons are hidden and can't be tapped, so the handler is called directly: it must
    // refuse by itself, and no answer may be recorded.
    menu->_input->OnClose();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(menu->_input->_inputField->characterLimit, 8u);
    Tap("Input/Ok");
    ASSERT_EQ(answers.size(), 1u);
    // The field starts with the given name, so OK without typing returns "Alice".
    EXPECT_EQ(answers[0], "Alice");

    // The same widget is shown again as closable, so the close button hidden by the previous
    // showing has to come back.
    menu->ShowNameInput("Name", "", 0, true, [&](std::optional<std::string> name) { answers.push_back(name); });
    ui.Frame();
    EXPECT_TRUE(Shown("Menu/Dialogs/Input/Close"));
    Tap("Input/Close");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);
}

TEST_F(MenuDialogs, AListAnswersTheChosenOptionAndNullOncePastTheOptions) {
    std::vector<std::optional<std::string>> answers;
    auto record = [&](std::optional<std::string> pick) { answers.push_back(pick); };
    menu->ShowList("Language", {"English", "Deutsch", "日本語"}, record);
    ui.Frame();
    Tap("List/Dropdown");
    // Option names count from 0, so Option2 is the third entry, "日本語".
    Tap("List/Options/Option2");
    ui.Frame();
    Tap("List/Ok");
    menu->ShowList("Language", {"English"}, record);  // the selected index is kept: 2, past the one option
    ui.Frame();
    Tap("List/Ok");
    // Index 2 would now be a valid choice, "c", so the null recorded for this list can only come
    // from the cancel.
    menu->ShowList("Language", {"a", "b", "c", "d"}, record);
    ui.Frame();
    EXPECT_TRUE(menu->CancelTopmost()) << "the menu's lists can be dismissed";
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "日本語");
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], std::nullopt);
}

TEST_F(MenuDialogs, ReviewStarsFollowTheLastTapAndAreClearedOnEveryHide) {
    std::vector<int> answers;
    auto record = [&](int stars) { answers.push_back(stars); };
    menu->ShowReview(record);
    ui.Frame();
    // Tapping a star lights it and those before it and switches off those after it: Star4 gives
    // four, then Star2 leaves the first two. The names count from 1.
    Tap("Review/Stars/Star4");
    Tap("Review/Stars/Star2");
    std::vector<bool> on;
    for (const auto& star : menu->_review->_stars) on.push_back(star->IsOn());
    EXPECT_EQ(on, (std::vector<bool>{true, true, false, false, false}));
    Tap("Review/Stars/Star2");  // tapping a star that is on keeps it on
    EXPECT_EQ(menu->_review->StarsOn(), 2);
    Tap("Review/Submit");

    menu->ShowReview(record);
    ui.Frame();
    EXPECT_EQ(menu->_review->StarsOn(), 0) << "a new showing starts with no star";
    // Cancelling answers 0 even though five stars were lit.
    Tap("Review/Stars/Star5");
    Tap("Review/Cancel");
    menu->ShowReview(record);
    ui.Frame();
    Tap("Review/Stars/Star3");
    menu->CloseTopmost();
    // No star is tapped this time, so the submitted 0 shows that the three from the showing
    // before, which ended by the back key, were cleared. With 2 from the first submit and 0 from
    // the cancel, the answers are 2, 0, 0, 0.
    menu->ShowReview(record);
    ui.Frame();
    Tap("Review/Submit");
    EXPECT_EQ(answers, (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(TextAt("Menu/Dialogs/Review/Submit/Text"), "OK");
}

TEST_F(MenuDialogs, NotEnoughDialogsTakeTheirDefaultTextsAndAnswerFalseToTheBackKey) {
    std::vector<int> answers;
    auto record = [&](bool yes) { answers.push_back(yes ? 1 : 0); };
    // Null selects the dialog's default text from the table; the "Only 3 left" given further down
    // replaces it. The back key counts as a no, which is the leading 0 in the expected answers.
    menu->ShowNotEnoughRuby(std::nullopt, record);
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/NotEnoughRuby/Message"), "Not enough rubies");
    menu->CloseTopmost();
    menu->ShowNotEnoughTicket(std::nullopt, record);
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/NotEnoughTicket/Message"), "Get tickets now");
    Tap("NotEnoughTicket/Ok");
    menu->ShowNotEnoughRuby("Only 3 left", record);
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/NotEnoughRuby/Message"), "Only 3 left");
    Tap("NotEnoughRuby/Ok");
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 1}));
}

TEST_F(MenuDialogs, TheAdBannerFitsItsPictureAndReleasesItAfterTheAnswer) {
    std::vector<int> answers;
    auto record = [&](bool yes) { answers.push_back(yes ? 1 : 0); };
    // Without a picture the callback gets false before ShowAd returns, and nothing is put on the
    // stack.
    menu->ShowAd(nullptr, record);
    EXPECT_EQ(answers, (std::vector<int>{0}));
    EXPECT_FALSE(menu->IsOpen()) << "no picture, no dialog";

    // Watches the picture without owning it. The only other reference is moved into ShowAd, so the
    // pointer expires once the dialog and its image both let go.
    std::weak_ptr<platform::Texture2D> watched;
    {
        // 8 by 4 is twice as wide as high, so the image's height must come out as half the width
        // of the banner's rect.
        auto picture = platform::Texture2D::Solid(8, 4, 200, 10, 10, 255);
        watched = picture;
        menu->ShowAd(std::move(picture), record);
    }
    ui.Frame();
    const float width = menu->_ad->_rect->GetRect().width;
    EXPECT_FLOAT_EQ(platform::ui::RectOf(menu->_ad->_image->Owner()).SizeDelta().y, width / 2);
    Tap("Ad/Rect/Image/Ok");
    ui.Frame();
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    EXPECT_TRUE(watched.expired()) << "the banner's picture is released with its dialog";
    // The image must swap to the shared black texture, since keeping the picture as its texture
    // would hold the memory after the answer.
    EXPECT_EQ(menu->_ad->_image->GetTexture(), platform::Texture2D::Black());

    menu->ShowAd(platform::Texture2D::Solid(4, 4, 1, 1, 1, 255), record);
    menu->CloseTopmost();
    EXPECT_EQ(answers, (std::vector<int>{0, 1, 0}));
}

TEST_F(MenuDialogs, AnAnswerThatOpensTheSameKindOfDialogShowsTheNewOne) {
    std::vector<int> answers;
    // "Two" is opened from inside the answer to "One". If closing "One" came after its action, it
    // could hide the widget that "Two" already uses. The inner dialog records 11 or 10, so its
    // answers can't be mistaken for the outer 1 or 0.
    menu->ShowConfirm("One", "first", [&](bool yes) {
        answers.push_back(yes ? 1 : 0);
        menu->ShowConfirm("Two", "second", [&](bool again) { answers.push_back(again ? 11 : 10); });
    });
    ui.Frame();
    Tap("Confirm/Ok");
    ui.Frame();
    EXPECT_EQ(TextAt("Menu/Dialogs/Confirm/Caption"), "Two");
    EXPECT_TRUE(Shown("Menu/Dialogs/Confirm"));
    Tap("Confirm/Cancel");
    EXPECT_EQ(answers, (std::vector<int>{1, 10}));
    EXPECT_FALSE(Shown("Menu/Dialogs"));
}

TEST_F(MenuDialogs, CloseAllDropsThreeOpenDialogsUnanswered) {
    int answered = 0;
    // Three different kinds are stacked, so each has its own widget to take down. The counter is
    // shared, so a single callback run by CloseAll would show.
    menu->ShowConfirm("a", "a", [&](bool) { ++answered; });
    menu->ShowReview([&](int) { ++answered; });
    menu->ShowMessage("c", "c", [&] { ++answered; });
    ui.Frame();
    menu->CloseAll();
    ui.Frame();
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(Shown("Menu/Dialogs"));
}

TEST(FormatTextTest, EveryPlaceholderIsReplacedLiterallyAndStrayBracesStay) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Only a complete {0} is replaced. "{{0}}" becomes "{7}" because the outer braces are plain
    // text, and in "{1} {0" neither the other index nor the unclosed brace counts.
    const Case cases[] = {{"{0} rubies", "7 rubies"}, {"{0}{0}", "77"}, {"{1} {0", "{1} {0"}, {"}{", "}{"},
                          {"{{0}}", "{7}"},           {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(FormatText(c.text, "7"), c.shown) << c.text;
}

}  // namespace
}  // namespace plotwave::ui
