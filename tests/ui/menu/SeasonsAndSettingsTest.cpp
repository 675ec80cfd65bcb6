/*
 * These tests drive the menu hub as the app and a user would: calls on the hub bind data and
 * actions, taps go through the UI driver, and the results are read back from the scene by path or
 * from the hub's panels. Binding calls change panels at once, while scroll resets, starts and the
 * removal of replaced objects wait for a frame, so where a test runs a frame is part of what it
 * checks. One group covers the season list, the other the game, general and user settings panels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuStage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

namespace plotwave::ui {
namespace {

// Expected texts are joined from pieces with this constant: written inside one literal, a letter
// such as b or e after the last escape would be read as another hex digit.
const std::string kNoBreak = "\xC2\xA0";

// The season tests share one log of picks, so the order and the number of action runs can be
// compared in a single check.
struct Seasons : testing::MenuStage {
    std::vector<std::string> picked;
    // Make(2) gives s1 and s2, titled "Season 1" and "Season 2", with no thumbnail. The actions
    // write into this fixture, so they must not run after it is gone.
    std::vector<SeasonInfo> Make(int count) {
        std::vector<SeasonInfo> seasons;
        for (int i = 1; i <= count; ++i) {
            const std::string id = "s" + std::to_string(i);
            seasons.push_back({id, "Season " + std::to_string(i), nullptr, [this, id] { picked.push_back(id); }});
        }
        return seasons;
    }
    SeasonSelectionUI& panel() { return *hub->_seasonSelection; }
    // Children not waiting for the end of the frame to go.
    size_t LiveChildren(std::string_view path) const {
        // A replaced item can stay in the child list until the frame ends. Counting it would make
        // a check right after a rebuild see old and new items together.
        size_t live = 0;
        for (const platform::SceneObject* child : At(path)->Children()) live += child->IsDestroyPending() ? 0 : 1;
        return live;
    }
};

TEST_F(Seasons, UpToThreeSitInTheFixedAreaAndFourScrollFromTheTop) {
    hub->ShowSeasonSelection(true);
    ui.Frame();
    hub->SetSeasons(Make(3));
    EXPECT_FALSE(Shown("Menu/MenuRoot/SeasonSelection/Scroll"));
    EXPECT_EQ(LiveChildren("Menu/MenuRoot/SeasonSelection/Content"), 3u);

    // The fourth season moves the whole list to the other container: up to three items sit in
    // Content, four sit in the scroll view's own Content.
    hub->SetSeasons(Make(4));
    // These frames also let this rebuild's own return to the top finish. Otherwise it could
    // overwrite the 0 set below by hand.
    ui.Frames(2);
    EXPECT_TRUE(Shown("Menu/MenuRoot/SeasonSelection/Scroll"));
    EXPECT_EQ(LiveChildren("Menu/MenuRoot/SeasonSelection/Scroll/Viewport/Content"), 4u);
    EXPECT_EQ(LiveChildren("Menu/MenuRoot/SeasonSelection/Content"), 0u) << "the three before are gone";
    platform::ui::ScrollRect* scroll = panel()._scroll.Get();
    // 0 is the bottom of the list and 1 the top, so the later change from 0 to 1 can come only
    // from the next rebuild.
    scroll->SetVerticalNormalizedPosition(0);
    hub->SetSeasons(Make(4));
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0) << "not before the end of the frame";
    ui.Frame();
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(Seasons, TheCurrentSeasonIsMarkedAcrossRebuildsAndTappingItDoesNothing) {
    hub->ShowSeasonSelection(true);
    // The id is set before any list exists, so the panel has to remember it and apply it when the
    // items are built.
    hub->SetCurrentSeason("s2");
    hub->SetSeasons(Make(3));
    ui.Frame();
    // Reads the panel's items anew on each call, so the same lambda serves before and after the
    // current season changes.
    auto selected = [&] {
        std::vector<std::string> ids;
        for (const auto& [id, item] : panel().Items())
            if (item->Selected()) ids.push_back(id);
        return ids;
    };
    EXPECT_EQ(selected(), std::vector<std::string>{"s2"});
    // Index 1 is s2, the marked one, so its click must leave the log empty.
    panel().Items()[1].second->OnClick();
    EXPECT_TRUE(picked.empty()) << "the current season";
    Tap("Menu/MenuRoot/SeasonSelection/Content/Item");
    EXPECT_EQ(picked, std::vector<std::string>{"s1"});

    // An id that matches no season clears the mark on the items already built, without a new
    // SetSeasons.
    hub->SetCurrentSeason("unknown");
    EXPECT_TRUE(selected().empty());
    // The log still holds the s1 from the tap above; the three clicks add s1, s2 and s3, which
    // makes four entries.
    for (const auto& [id, item] : panel().Items()) item->OnClick();
    EXPECT_EQ(picked, (std::vector<std::string>{"s1", "s1", "s2", "s3"})) << "every season can be tapped";
}

TEST_F(Seasons, AnActionThatRebuildsTheListIsSafe) {
    hub->ShowSeasonSelection(true);
    std::vector<SeasonInfo> seasons = Make(2);
    // The action replaces the list while the click on one of its items is still running. It then
    // uses its captures again for the push, so both the item and the action must outlive the
    // rebuild until the call returns.
    seasons[0].action = [&] { hub->SetSeasons(seasons); picked.push_back("rebuilt"); };
    hub->SetSeasons(seasons);
    ui.Frame();
    Tap("Menu/MenuRoot/SeasonSelection/Content/Item");
    // The replaced items go at the end of this frame. The checks after it show that one tap ran
    // one action and left two items, not four.
    ui.Frame();
    EXPECT_EQ(picked, std::vector<std::string>{"rebuilt"});
    EXPECT_EQ(panel().Items().size(), 2u);
}

TEST_F(Seasons, TitlesAndThumbnails) {
    std::vector<SeasonInfo> seasons = Make(2);
    seasons[0].title = "";
    seasons[1].title = "The long night";
    seasons[1].thumbnail = platform::Texture2D::Solid(64, 32, 200, 0, 0, 255);
    hub->SetSeasons(seasons);
    // This copy of the list points at items that the next SetSeasons replaces, so it is not read
    // after that call.
    const auto items = panel().Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].second->_titleRect->ActiveSelf()) << "an empty title shows no title part";
    EXPECT_TRUE(items[1].second->_titleRect->ActiveSelf());
    EXPECT_EQ(items[1].second->_title->GetText(), "The" + kNoBreak + "long" + kNoBreak + "night");
    // A season without a thumbnail shows the shared black texture stretched over the whole area; a
    // real picture keeps its proportions.
    const platform::ui::Image& black = *items[0].second->_image;
    EXPECT_EQ(black.GetSprite().texture, platform::ui::Graphic::Black());
    EXPECT_FALSE(black.PreserveAspect());
    const platform::ui::Image& picture = *items[1].second->_image;
    EXPECT_EQ(picture.GetSprite().texture, seasons[1].thumbnail);
    // At one pixel per unit the 64 × 32 texture measures 64 × 32 units.
    EXPECT_FLOAT_EQ(picture.GetSprite().pixelsPerUnit, 1);
    EXPECT_TRUE(picture.PreserveAspect());

    hub->SetSeasons(std::nullopt);
    EXPECT_TRUE(panel().Items().empty()) << "no list leaves the panel empty";
}

TEST_F(Seasons, TheBackButtonShowsOnlyFromTheMainMenuAndTheCloseButtonOnlyWhenClosable) {
    // False means the user has to choose: neither button shows, the back key does not close the
    // panel, and the hub does not count it as an open menu.
    hub->ShowSeasonSelection(false);
    EXPECT_FALSE(Shown("Menu/MenuRoot/SeasonSelection/Back"));
    EXPECT_FALSE(Shown("Menu/MenuRoot/SeasonSelection/Close"));
    EXPECT_FALSE(hub->IsMenuOpen());
    ui.PressBack();
    EXPECT_TRUE(Shown("Menu/MenuRoot/SeasonSelection")) << "a choice the user must make stays";
    // Entering from the main menu gives Back a screen to return to; the tap below ends there.
    hub->ShowMainMenu();
    hub->ShowSeasonSelection(true);
    EXPECT_TRUE(Shown("Menu/MenuRoot/SeasonSelection/Back"));
    EXPECT_TRUE(Shown("Menu/MenuRoot/SeasonSelection/Close"));
    Tap("Menu/MenuRoot/SeasonSelection/Back");
    EXPECT_TRUE(Shown("Menu/MenuRoot/MainMenu"));
}

struct Settings : testing::MenuStage {
    // Builds paths such as GameSettings/Content/MainVolume/SliderMainVolume. The object and its
    // Slider must exist, as the result is dereferenced without a check.
    platform::ui::Slider& SliderAt(std::string_view panel, std::string_view row, std::string_view name) {
        return *At(std::string(panel) + "/Content/" + std::string(row) + "/Slider" + std::string(name))->GetComponent<platform::ui::Slider>();
    }
};

TEST_F(Settings, BindingASliderTellsTheEarlierActionTheNewValueFirst) {
    std::vector<std::string> heard;
    hub->SetSlider(SliderID::MainVolume, 0.2f, [&](float v) { heard.push_back("old " + std::to_string(v).substr(0, 3)); });
    // Drops whatever the first binding reported, so that the list holds just the effect of the
    // second one.
    heard.clear();
    // The value is set while the old action is still attached, and the new action takes over
    // afterwards. The old one therefore hears 0.7 and the new one hears nothing yet.
    hub->SetSlider(SliderID::MainVolume, 0.7f, [&](float v) { heard.push_back("new " + std::to_string(v).substr(0, 3)); });
    EXPECT_EQ(heard, (std::vector<std::string>{"old 0.7", "old 0.7"})) << "once per panel: game and general settings";
    heard.clear();
    // Both panels have sliders of their own. The second still reads 0.7 after the first was moved
    // to 0.5, so they share the action but do not follow each other.
    for (const char* panel : {"Menu/MenuRoot/GameSettings", "Menu/MenuRoot/GeneralSettings/GameSettings"}) {
        platform::ui::Slider& slider = SliderAt(panel, "MainVolume", "MainVolume");
        EXPECT_FLOAT_EQ(slider.Value(), 0.7f) << panel;
        slider.SetValue(0.5f);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"new 0.5", "new 0.5"}));
    EXPECT_FLOAT_EQ(SliderAt("Menu/MenuRoot/GameSettings", "AutoModeSpeed", "AutoModeSpeed").Value(), 0) << "other sliders untouched";
}

TEST_F(Settings, TheTextAnimationToggleReportsOnlyUserChangesOnAnActivePanel) {
    std::vector<bool> heard;
    // The toggle has to start switched on, or setting it to false below would change nothing and
    // the silence would prove nothing.
    platform::ui::Toggle& toggle = *hub->_gameSettings->_textAnimation;
    ASSERT_TRUE(toggle.IsOn());
    hub->SetTextAnimation(false, [&](bool on) { heard.push_back(on); });
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_TRUE(heard.empty()) << "setting the value reports nothing";
    // The value does change to on here, though unreported. That is why the later tap switches it
    // off and reports false.
    toggle.SetIsOn(true);
    EXPECT_TRUE(heard.empty()) << "the panel is inactive";
    hub->ShowGameSettings();
    ui.Frame();
    Tap("Menu/MenuRoot/GameSettings/Content/TextAnimation/Toggle");
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(TextAt("Menu/MenuRoot/GameSettings/Content/MainVolume/Label"), "Volume") << "labels are bound";
}

TEST_F(Settings, TheUserIdIsShownCopiedAndNoticedWithAFadingPopup) {
    hub->SetUserId("12345");
    EXPECT_EQ(TextAt("Menu/MenuRoot/UserSettings/UserID"), "UserID: 12345");
    EXPECT_EQ(TextAt("Menu/MenuRoot/GeneralSettings/UserID"), "UserID: 12345");
    hub->ShowUserSettings();
    ui.Frame();
    Tap("Menu/MenuRoot/UserSettings/Profile");
    // The clipboard gets the bare id, without the "UserID: " that the labels put before it.
    EXPECT_EQ(platform::ui::Clipboard::Current().GetText(), "12345");
    ASSERT_TRUE(Shown("Menu/MenuRoot/UserSettings/Popup"));
    auto alpha = [&] { return At("Menu/MenuRoot/UserSettings/Popup/Text")->GetComponent<platform::ui::Text>()->GetColor().a; };
    auto imageAlpha = [&] { return At("Menu/MenuRoot/UserSettings/Popup")->GetComponent<platform::ui::Image>()->GetColor().a; };
    ui.Frames(12);  // 0.4 s after the tap frame
    EXPECT_FLOAT_EQ(alpha(), 1) << "opaque for the first half second";
    // 12 + 15 frames at 30 a second make 0.9 s. The fade runs from 0.5 s to 1.5 s, so alpha is 1 -
    // 0.4 = 0.6; one frame changes it by about 0.03, within the tolerance.
    ui.Frames(15);  // about 0.9 s
    EXPECT_NEAR(alpha(), 0.6f, 0.05f);
    EXPECT_NEAR(imageAlpha(), 0.6f, 0.05f);
    hub->_userSettings->OnProfile();
    EXPECT_FLOAT_EQ(alpha(), 1) << "a second tap restarts the notice";
    // 44 frames are about 1.47 s, just short of the end; two more make about 1.53 s, just past it.
    ui.Frames(44);
    EXPECT_TRUE(Shown("Menu/MenuRoot/UserSettings/Popup"));
    ui.Frames(2);
    EXPECT_FALSE(Shown("Menu/MenuRoot/UserSettings/Popup")) << "gone 1.5 s after the second tap";
}

TEST_F(Settings, UserButtonsBindOnBothPanelsAndAMissingOneIsLogged) {
    int changes = 0;
    hub->SetUserButton(SettingsButtonID::ChangeName, [&] { ++changes; });
    // A null action hides the button instead of leaving one that does nothing.
    hub->SetUserButton(SettingsButtonID::Language, nullptr);
    hub->ShowGeneralSettings();
    ui.Frame();
    EXPECT_FALSE(Shown("Menu/MenuRoot/GeneralSettings/Content/BtnLanguage"));
    Tap("Menu/MenuRoot/GeneralSettings/Content/BtnChangeName");
    EXPECT_EQ(changes, 1);
    // Taking the button out of the user panel makes just that lookup fail. The general panel's
    // button is still found though hidden, so one warning is logged, not two.
    At("Menu/MenuRoot/UserSettings/Content/BtnLanguage")->SetParent(nullptr);
    hub->SetUserButton(SettingsButtonID::Language, [] {});
    EXPECT_EQ(log.Count(platform::LogLevel::Warning, "Button BtnLanguage not found"), 1u);
}

}  // namespace
}  // namespace plotwave::ui
