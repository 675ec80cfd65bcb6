// The presenter over the real story UI with a recording listener: what the engine's calls show and report,
// choices with and without a price (one purchase per tap), the backlog, and the render layer.
#include "ui/story/GameUIPresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/RenderTexture.h"
#include "ui/story/StoryUiFixture.h"

namespace plotwave::ui {
namespace {

using platform::LogLevel;

// Choices get actions that write to taken, while the listener keeps its own log of what the
// presenter reports. Keeping the two apart lets a test show that a purchase was requested although
// no choice was taken yet.
struct GameUIPresenterTest : test::StoryUiFixture {
    std::vector<std::string> taken;
    GameUIPresenter::Action Take(std::string what) {
        return [this, what] { taken.push_back(what); };
    }
};

TEST_F(GameUIPresenterTest, RegisteringHidesTheTextBoxAndTheReadyIconWithoutReports) {
    // Compares addresses: the story content must hold this very presenter as its view.
    EXPECT_EQ(story::Content::View().get(), presenter.get());
    EXPECT_FALSE(Shown("StoryUI/TextBox"));
    EXPECT_FALSE(Shown("StoryUI/TextBox/ReadyIcon"));
    EXPECT_EQ(listener.Joined(), "") << "no listener was set while it registered";

    presenter->SetTextBoxVisible(true);
    presenter->SetText("Ann", "Hello there");
    EXPECT_TRUE(Shown("StoryUI/TextBox"));
    EXPECT_TRUE(Shown("StoryUI/TextBox/SpeakerBox"));
    // Typing counts as unfinished as soon as the text is set, before any frame has run. SkipTyping
    // then completes it without needing a frame either.
    EXPECT_FALSE(presenter->IsTypingDone());
    presenter->SkipTyping();
    EXPECT_TRUE(presenter->IsTypingDone());
    EXPECT_EQ(TextAt("StoryUI/TextBox/TextBg/Text"), "Hello there");
    presenter->SetAuto(true);
    EXPECT_TRUE(Shown("StoryUI/TextBox/BtnAutoOn"));
    presenter->SetReadyIconVisible(true);
    EXPECT_TRUE(Shown("StoryUI/TextBox/ReadyIcon"));
    presenter->SetTextBackgroundAlpha(0.25f);
    EXPECT_FLOAT_EQ(Box().BackgroundAlpha(), 0.25f);
    // Of all the calls above only the change of the box's visibility is reported; text, auto mode,
    // ready icon and background alpha leave the log alone.
    EXPECT_EQ(listener.Joined(), "TextBox(on)");
}

TEST_F(GameUIPresenterTest, HidingTheTextBoxMidTypingCompletesTheLine) {
    presenter->SetTextBoxVisible(true);
    presenter->SetText("", "A rather long line that takes a while to type");
    // Three frames are too few for the 45 characters. The assertion below guards that, since the
    // test would prove nothing if the line were already complete.
    ui->Frames(3);
    ASSERT_FALSE(presenter->IsTypingDone());
    // Hiding has to finish the line by itself, because the engine would otherwise wait for typing
    // in a box that nobody sees.
    presenter->SetTextBoxVisible(false);
    EXPECT_TRUE(presenter->IsTypingDone());
    EXPECT_EQ(TextAt("StoryUI/TextBox/TextBg/Text"), "A rather long line that takes a while to type");
    presenter->SetTextBoxVisible(true);
    ui->Frame();
    EXPECT_EQ(TextAt("StoryUI/TextBox/TextBg/Text"), "A rather long line that takes a while to type")
        << "showing the box again does not type the line again";
    // One report for each change of visibility; completing the line adds none.
    EXPECT_EQ(listener.Joined(), "TextBox(on) TextBox(off) TextBox(on)");
}

// --- Choices ----------------------------------------------------------------------------------------------------

TEST_F(GameUIPresenterTest, AFreeChoiceIsTakenAtOnceAndAPricedOneOnlyAfterItsPurchase) {
    // Prices are set before the choices are added, because AddChoice reads them. "Walk" has an
    // empty product and is free; "Fly" names "gem" and gets the premium template with the label 3.
    listener.prices = {{"gem", 3}};
    presenter->AddChoice("Walk", "", "", Take("walk"));
    presenter->AddChoice("Fly", "gem", "", Take("fly"));
    ASSERT_TRUE(Shown("StoryUI/ChoiceList"));
    ASSERT_EQ(Questions().Choices().size(), 2u);
    EXPECT_EQ(Questions().Choices()[0]->Owner().Name(), "Choice");
    EXPECT_EQ(Questions().Choices()[1]->Owner().Name(), "PremiumChoice");
    EXPECT_EQ(Questions().Choices()[1]->_priceText->GetText(), "3");

    ASSERT_TRUE(TapChoice(1));
    // Choices(on) appears twice because each AddChoice reports it. The tap itself adds only the
    // purchase request.
    EXPECT_EQ(listener.Joined(), "Choices(on) Choices(on) RunPurchase(gem)");
    EXPECT_TRUE(taken.empty()) << "nothing is taken before the purchase went through";
    // Plays the part of the shop: the purchase that was left open is answered, and only now does
    // the action run.
    listener.Answer(true);
    EXPECT_EQ(taken, std::vector<std::string>{"fly"});

    taken.clear();
    listener.log.clear();
    // The list still takes taps after "Fly" was taken: taking a choice does not clear it, that is
    // left to ClearChoices.
    ASSERT_TRUE(TapChoice(0));
    EXPECT_EQ(taken, std::vector<std::string>{"walk"});
    EXPECT_EQ(listener.Joined(), "") << "a free choice buys nothing";
}

TEST_F(GameUIPresenterTest, AFailedPurchaseLeavesTheListOpenAndALaterTapBuysAgain) {
    listener.prices = {{"gem", 2}};
    presenter->AddChoice("Fly", "gem", "", Take("fly"));
    ASSERT_TRUE(TapChoice(0));
    listener.Answer(false);
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(Shown("StoryUI/ChoiceList"));
    ASSERT_EQ(Questions().Choices().size(), 1u);
    // The failure must end the running state too, or the second tap below would be swallowed.
    EXPECT_FALSE(presenter->PurchaseRunning());

    ASSERT_TRUE(TapChoice(0));
    listener.Answer(true);
    EXPECT_EQ(taken, std::vector<std::string>{"fly"});
    // Two requests for two taps, so the failed attempt is neither remembered as bought nor
    // repeated by itself.
    EXPECT_EQ(listener.Joined(), "Choices(on) RunPurchase(gem) RunPurchase(gem)");
}

TEST_F(GameUIPresenterTest, TapsWhileAPurchaseRunsSendNoSecondPurchase) {
    listener.prices = {{"gem", 2}};
    presenter->AddChoice("Fly", "gem", "", Take("fly"));
    presenter->AddChoice("Walk", "", "", Take("walk"));
    ASSERT_TRUE(TapChoice(0));
    // The taps reach their buttons, hence the true results, but the presenter drops them while a
    // purchase is open. This holds for the free choice as well.
    ASSERT_TRUE(TapChoice(0));
    ASSERT_TRUE(TapChoice(1));
    EXPECT_EQ(listener.purchases.size(), 1u);
    EXPECT_TRUE(taken.empty()) << "the whole list waits for the purchase";
    listener.Answer(true);
    // "Walk" was tapped during the purchase and is missing here: such taps are dropped, not queued
    // until the answer.
    EXPECT_EQ(taken, std::vector<std::string>{"fly"});
}

TEST_F(GameUIPresenterTest, AChoiceStillPricedAfterItsPurchaseIsNotBoughtAgain) {
    listener.prices = {{"gem", 2}};
    // By default the fake listener lowers the price once something is bought. Here it stays at 2,
    // so the check after the purchase still finds a price.
    listener.pricesDropWhenBought = false;  // the listener has not caught up with the purchase
    presenter->AddChoice("Fly", "gem", "", Take("fly"));
    ASSERT_TRUE(TapChoice(0));
    listener.Answer(true);
    // Treating the success as a new tap would buy again, and with a price that never drops this
    // would repeat without end. The presenter logs one error instead and takes nothing.
    EXPECT_TRUE(listener.purchases.empty()) << "no second purchase from the success";
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "still has a price of 2"), 1u);
    EXPECT_TRUE(Shown("StoryUI/ChoiceList"));
    EXPECT_FALSE(presenter->PurchaseRunning()) << "a later tap may try again";
}

TEST_F(GameUIPresenterTest, TheShownPriceIsReadOnceAndAClearedListIgnoresALatePurchase) {
    listener.prices = {{"gem", 2}};
    presenter->AddChoice("Fly", "gem", "", Take("fly"));
    // Raised after the label was made, so the label has to keep the 2 that was read when the
    // choice was added.
    listener.prices["gem"] = 7;
    EXPECT_EQ(Questions().Choices()[0]->_priceText->GetText(), "2");
    ASSERT_TRUE(TapChoice(0));
    // Clears the list while the purchase is still open, so the answer below arrives for a choice
    // that no longer exists.
    presenter->ClearChoices();
    EXPECT_FALSE(Shown("StoryUI/ChoiceList"));
    listener.Answer(true);
    EXPECT_TRUE(taken.empty()) << "the answer belongs to a list that is gone";
    // Choices(off) is still the last entry after the late answer, so that answer reported nothing.
    EXPECT_EQ(listener.log.back(), "Choices(off)");
}

// --- Backlog ----------------------------------------------------------------------------------------------------

TEST_F(GameUIPresenterTest, TheBacklogButtonOpensTheTranscriptAndABlankOneOpensNothing) {
    // A missing text, an empty one and one of white space alone are separate cases, and all three
    // have to count as blank.
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool opens;
    };
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty", std::string(), false},
        {"white space", std::string(" \t\r\n "), false},
        {"a line", std::string("Ann: Hello"), true},
    };
    // The case that opens the backlog comes last: it leaves the panel open for the hide below, and
    // no later click has to get past an open panel.
    for (const Case& c : cases) {
        listener.log.clear();
        listener.backlog = c.text;
        ASSERT_TRUE(ui->Click("StoryUI/BtnBacklog")) << ui->LastError();
        EXPECT_EQ(Shown("StoryUI/Backlog"), c.opens) << c.name;
        // The text is asked for on each click, before the visibility is reported. A blank text
        // still reports, as Backlog(off).
        EXPECT_EQ(listener.Joined(), c.opens ? "BacklogText Backlog(on)" : "BacklogText Backlog(off)") << c.name;
    }
    listener.log.clear();
    presenter->HideBacklog();
    EXPECT_FALSE(Shown("StoryUI/Backlog"));
    EXPECT_EQ(listener.Joined(), "Backlog(off) Backlog(off)") << "the close action and the hide both report";
}

// --- Render layer -----------------------------------------------------------------------------------------------

TEST_F(GameUIPresenterTest, RenderingToATextureMidTypingCapturesTheWholeLineAndRefitsTheScreen) {
    // Brings the layout up to date first, so that the recorded scale and rectangle are the fitted
    // ones to compare with at the end.
    platform::ui::Canvas::ForceUpdateCanvases();
    const platform::Vector3 screenScale = view->_canvas->Rect().LocalScale();
    const platform::Rect screenRect = view->_canvas->Rect().GetRect();
    presenter->SetTextBoxVisible(true);
    presenter->SetText("", "Typing goes on and on and on");
    ui->Frames(2);
    ASSERT_FALSE(presenter->IsTypingDone());

    const auto texture = platform::RenderTexture::Create(540, 540);
    // Drops the renders recorded so far, so the checks below can only see those made by RenderTo.
    device.Clear();
    presenter->RenderTo(texture.get());
    ASSERT_FALSE(device.Renders().empty());
    EXPECT_EQ(device.Renders().back().targetTexture, texture.get());
    // An image taken in the middle of typing would show half a line, so RenderTo completes the
    // text. The frames below show that it stays complete.
    EXPECT_TRUE(presenter->IsTypingDone());
    EXPECT_EQ(TextAt("StoryUI/TextBox/TextBg/Text"), "Typing goes on and on and on");
    ui->Frames(3);
    EXPECT_EQ(TextAt("StoryUI/TextBox/TextBg/Text"), "Typing goes on and on and on") << "typing does not resume";

    // RenderTo borrows the camera and the canvas fit, and has to give both back: a leftover target
    // would keep later frames off the screen.
    EXPECT_EQ(view->_camera->view.targetTexture, nullptr) << "the camera points at the screen again";
    EXPECT_EQ(view->_canvas->Rect().LocalScale(), screenScale);
    EXPECT_FLOAT_EQ(view->_canvas->Rect().GetRect().width, screenRect.width) << "fitted to the screen, not the texture";
    EXPECT_EQ(presenter->GetDepth(), 10);

    presenter->SetVisible(false);
    EXPECT_FALSE(view->Owner().ActiveSelf());
    presenter->SetVisible(true);
    EXPECT_TRUE(view->Owner().ActiveSelf());
}

// FitCanvas on a bare canvas with the three scaler modes and no scaler (camera orthographic size 5).
TEST(GameUIViewFitTest, FitsTheCanvasRectangleAndScalePerScalerMode) {
    using Mode = platform::ui::CanvasScaler::ScaleMode;
    // Size 5 means the camera sees 10 world units in height. The scale is therefore 10 divided by
    // the canvas height, which makes the canvas fill the view from top to bottom.
    struct Case {
        const char* name;
        std::optional<Mode> mode;  // none: no scaler
        float factor;              // constant pixel size
        // The screen size passed to FitCanvas. Scaling with the screen keeps the reference height
        // of 1920 and derives the width: 720 × 1600 gives 1920 · 720 / 1600 = 864, so the offsets
        // are ±432.
        float width, height;
        // Half the fitted size on either side of the centred pivot. With a constant pixel size the
        // screen is divided by the factor: 800 × 600 at factor 2 gives 400 × 300, so ±200 and
        // ±150.
        platform::Vector2 offsetMin, offsetMax;
        // Scaling with the screen sets all three axes; constant pixel size and no scaler expect a
        // z of 0. A scale of 1 marks the cases that leave the canvas untouched.
        platform::Vector3 scale;
        bool error;
    };
    // Start: a 1080 × 1920 rectangle, pivot (0.5, 0.5); reference resolution 1080 × 1920.
    const Case cases[] = {
        {"scale with screen, taller", Mode::ScaleWithScreenSize, 1, 720, 1600, {-432, -960}, {432, 960},
         {10.0f / 1920, 10.0f / 1920, 10.0f / 1920}, false},
        {"scale with screen, wider", Mode::ScaleWithScreenSize, 1, 1920, 1080, {-1706.6666f, -960}, {1706.6666f, 960},
         {10.0f / 1920, 10.0f / 1920, 10.0f / 1920}, false},
        {"constant pixel size 2", Mode::ConstantPixelSize, 2, 800, 600, {-200, -150}, {200, 150},
         {10.0f / 300, 10.0f / 300, 0}, false},
        {"no scaler", std::nullopt, 1, 800, 600, {-400, -300}, {400, 300}, {10.0f / 600, 10.0f / 600, 0}, false},
        {"constant physical size", Mode::ConstantPhysicalSize, 1, 800, 600, {-540, -960}, {540, 960}, {1, 1, 1}, true},
        {"height 0", Mode::ScaleWithScreenSize, 1, 800, 0, {-540, -960}, {540, 960}, {1, 1, 1}, false},
        {"height 0, no scaler", std::nullopt, 1, 800, 0, {-540, -960}, {540, 960}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // A new world and a new log for each case, so no canvas is left over and the error count
        // below belongs to this case alone.
        platform::ScopedWorld world;
        platform::LogCapture log;
        platform::SceneObject* root = platform::World::Current().CreateObject("StoryUI");
        auto* canvas = root->AddComponent<platform::ui::Canvas>();
        canvas->SetRenderMode(platform::ui::RenderMode::WorldSpace);
        // Around the centred pivot this gives offsets of ±540 and ±960, the values expected
        // wherever FitCanvas changes nothing.
        platform::ui::RectOf(*root).SetSizeDelta({1080, 1920});
        if (c.mode) {
            auto* scaler = root->AddComponent<platform::ui::CanvasScaler>();
            scaler->uiScaleMode = *c.mode;
            scaler->referenceResolution = {1080, 1920};
            scaler->scaleFactor = c.factor;
        }
        platform::SceneObject* eye = platform::World::Current().CreateObject("UICamera", root);
        auto* camera = eye->AddComponent<platform::Camera>();
        auto* view = root->AddComponent<GameUIView>();
        // The view is added to a bare object, so its two references are set by hand before the
        // fit.
        view->_canvas = canvas;
        view->_camera = camera;
        view->FitCanvas(c.width, c.height);
        const platform::ui::RectTransform& rect = canvas->Rect();
        EXPECT_NEAR(rect.OffsetMin().x, c.offsetMin.x, 1e-2) << c.name;
        EXPECT_NEAR(rect.OffsetMin().y, c.offsetMin.y, 1e-2) << c.name;
        EXPECT_NEAR(rect.OffsetMax().x, c.offsetMax.x, 1e-2) << c.name;
        EXPECT_NEAR(rect.OffsetMax().y, c.offsetMax.y, 1e-2) << c.name;
        // The scales are small, 10 / 1920 is about 0.0052, so they need a much tighter tolerance
        // than the offsets.
        EXPECT_NEAR(rect.LocalScale().x, c.scale.x, 1e-6) << c.name;
        EXPECT_NEAR(rect.LocalScale().y, c.scale.y, 1e-6) << c.name;
        EXPECT_NEAR(rect.LocalScale().z, c.scale.z, 1e-6) << c.name;
        // Only the unsupported mode logs an error. A height of 0, which would otherwise be a
        // divisor, is passed over silently.
        EXPECT_EQ(log.Count(LogLevel::Error, "Canvas Scaler mode not supported."), c.error ? 1u : 0u) << c.name;
    }
}

}  // namespace
}  // namespace plotwave::ui
