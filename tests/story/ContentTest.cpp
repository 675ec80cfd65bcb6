#include "story/Content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/RecordingDevice.h"
#include "platform/services/UrlOpener.h"
#include "resources/ResourceProvider.h"
#include "story/EngineTestSupport.h"
#include "story/General.h"
#include "story/InputPointerSource.h"
#include "story/StoryUIFakes.h"

namespace plotwave::story {
namespace {

using namespace test;
using platform::InputEvent;
using platform::LogCapture;
using platform::LogLevel;
using resources::ByteArray;
using resources::OnBytes;
namespace ui = cmd::ui;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kWidth = 640;
constexpr int kHeight = 960;

// Pictures by name, delivered inside the call.
class PictureProvider : public resources::ResourceProvider {
public:
    std::map<std::string, ByteArray> files;
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
        std::optional<ByteArray> bytes;
        if (auto it = files.find(name); it != files.end()) bytes = it->second;
        onLoaded(std::move(bytes));
    }
};

ByteArray ReadPicture() {
    std::ifstream in(std::string(PLOTWAVE_FIXTURES_DIR) + "/images/pattern.png", std::ios::binary);
    return ByteArray(std::istreambuf_iterator<char>(in), {});
}

// Stretches its section: a lerp of `seconds` from its start (stands in for an interpolation of another module).
class StretchingModule : public IEngineModule {
public:
    float seconds = 3;
    void SetEnabled(bool) override {}
    void Preload(const CommandList&, resources::IResourceRequests&) override {}
    bool Apply(Timeline& timeline, const std::shared_ptr<Command>& command, resources::IResourceSource&) override {
        if (!std::dynamic_pointer_cast<cmd::experimental::TextBoxLeftMargin>(command)) return false;
        timeline.AddLerp(command->id, command->startTime, seconds, [](float) {});
        return true;
    }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override {}
    void UpdateModule(Timeline&, float) override {}
};

class NoResources : public resources::IResourceSource {
protected:
    resources::ResourceLoader* FindLoader(const std::string&) override { return nullptr; }
};

platform::ScriptedInput::Frame Click() { return {InputEvent::Press(100, 100), InputEvent::Release(100, 100)}; }
platform::ScriptedInput::Frame Back() {
    return {InputEvent::KeyPress(platform::Key::Escape), InputEvent::KeyRelease(platform::Key::Escape)};
}

std::shared_ptr<ui::Text> Line(std::string id, float time, std::string text, bool disableTyping = false) {
    auto line = With<ui::Text>(std::move(id), time);
    line->speaker = "Ann";
    line->text = std::move(text);
    line->disableTyping = disableTyping;
    return line;
}
std::shared_ptr<ui::Choice> ChoiceAt(std::string id, float time, std::string text, storage::Text next,
                                     std::string condition = "") {
    auto choice = With<ui::Choice>(std::move(id), time);
    choice->text = std::move(text);
    choice->nextID = std::move(next);
    choice->condition = std::move(condition);
    return choice;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        input->SetScreenSize(kWidth, kHeight);
        input->SetSource(script);
        engine().SetPointerSource(InputPointerSource());
        content = world->CreateObject("Content")->AddComponent<Content>();
        general = world->CreateObject("General")->AddComponent<General>();
        Content::SetView(view);
        Content::SetCallbacks(app);
        view->Clear();
    }
    void TearDown() override {
        Content::SetView(nullptr);
        Content::SetCallbacks(nullptr);
        Content::SetObjectVariableHook(nullptr);
    }

    static Engine& engine() { return Engine::Instance(); }
    // For a case run on a fresh engine: the modules join it, the fakes start empty.
    void Rejoin() {
        engine().SetPointerSource(InputPointerSource());
        for (platform::Component* module : {static_cast<platform::Component*>(content), static_cast<platform::Component*>(general)}) {
            module->Owner().SetActive(false);
            module->Owner().SetActive(true);
        }
        view->Clear();
        view->choices.clear();
        view->dialogs.clear();
        view->typingDone = true;
        app->Clear();
        app->chats.clear();
    }
    void Frame(platform::ScriptedInput::Frame events = {}, float dt = kFrame) {
        script->Add(std::move(events));
        input->BeginFrame();
        engine().Step(dt);
        elapsed += dt;
    }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) Frame({}, dt);
    }
    void Start(std::vector<std::shared_ptr<Chapter::CommandState>> states) {
        engine().SetChapter(MakeChapter("ch", std::move(states)));
        engine().LoadAt(std::nullopt);
        Frames(3);
    }
    // The speakers and texts the view was given, in order.
    std::string Lines() const {
        std::string all;
        for (const auto& entry : view->log)
            if (entry.starts_with("SetText(")) all += (all.empty() ? "" : " ") + entry.substr(8, entry.size() - 9);
        return all;
    }

    platform::RecordingDevice device;
    platform::ScopedDevice scopedDevice{device};
    Engine::Scoped scopedEngine;
    std::shared_ptr<PictureProvider> provider = std::make_shared<PictureProvider>();
    resources::ResourceProvider::Scoped scopedProvider{provider};
    std::shared_ptr<platform::RecordingUrlOpener> opener = std::make_shared<platform::RecordingUrlOpener>();
    platform::UrlOpener::Scoped scopedOpener{opener};
    platform::ScopedWorld world;
    platform::Input::Scoped input;
    std::shared_ptr<platform::ScriptedInput> script = std::make_shared<platform::ScriptedInput>();
    std::shared_ptr<RecordingStoryUI> view = std::make_shared<RecordingStoryUI>();
    std::shared_ptr<RecordingAppCallbacks> app = std::make_shared<RecordingAppCallbacks>();
    Content* content = nullptr;
    General* general = nullptr;
    float elapsed = 0;
};

// --- Module, view and commands ---------------------------------------------------------------------------------

TEST_F(ContentTest, RegistersAtTheFrontAndLeavesWithItsObject) {
    ASSERT_EQ(engine().Modules().size(), 2u);
    EXPECT_EQ(engine().Modules()[0], content);
    content->Owner().SetActive(false);
    EXPECT_EQ(engine().Modules().size(), 1u);
}

TEST_F(ContentTest, ACopyKeepsTheReadingSettingsUnderItsParent) {
    storage::PlaybackSettings settings;
    settings.autoModeSpeed = 1;
    content->ApplySettings(settings);
    platform::SceneObject* parent = world->CreateObject("Parent");
    auto copy = content->Create(&parent->GetTransform());
    auto* made = dynamic_cast<Content*>(copy.get());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, content);
    EXPECT_EQ(made->Owner().Parent(), parent);
    EXPECT_FLOAT_EQ(made->MinAutoDelay(), 1.0f);
    EXPECT_FLOAT_EQ(made->AutoDelayPerChar(), 0.01f);
}

TEST_F(ContentTest, SetViewHidesTheTextBoxAndTheReadyIcon) {
    auto other = std::make_shared<RecordingStoryUI>();
    Content::SetView(other);
    EXPECT_EQ(other->Joined(), "TextBox(off) Ready(off)");
}

TEST_F(ContentTest, TakesTheDialogueAndInputCommandsOnlyWithAView) {
    struct Case {
        std::shared_ptr<Command> command;
        bool taken;
        bool stop;
    };
    const Case cases[] = {
        {Line("a", 0, "x"), true, false},
        {With<ui::HideText>("a", 0), true, false},
        {WaitAt("a", 0, "n"), true, true},
        {ChoiceAt("a", 0, "c", "n"), true, false},
        {With<ui::PremiumChoice>("a", 0), true, false},
        {With<ui::Popup>("a", 0), true, true},
        {With<ui::PopupYesNo>("a", 0), true, true},
        {With<ui::Banner>("a", 0), true, true},
        {With<ui::ChapterEnd>("a", 0), true, true},
        {With<ui::JumpToChapter>("a", 0), true, true},
        {With<ui::EpisodeEnd>("a", 0), true, true},
        {With<ui::AIChat>("a", 0), true, true},
        {With<ui::AIYesNoChat>("a", 0), true, true},
        {With<ui::TextArrow>("a", 0), false, false},
        {JumpAt("a", 0, "n"), false, false},
    };
    NoResources resources;
    for (const Case& c : cases) {
        const std::string name = std::string(c.command->Type().ShortName());
        Timeline withView;
        EXPECT_EQ(content->Apply(withView, c.command, resources), c.taken) << name;
        EXPECT_EQ(withView.SectionCount(), c.stop ? 2 : 1) << name;
        EXPECT_EQ(withView.HasEvent("a"), c.taken) << name;
    }
    Content::SetView(nullptr);
    for (const Case& c : cases) {
        Timeline noView;
        EXPECT_FALSE(content->Apply(noView, c.command, resources)) << std::string(c.command->Type().ShortName());
        EXPECT_EQ(noView.SectionCount(), 1) << std::string(c.command->Type().ShortName());
    }
}

TEST_F(ContentTest, WithoutAViewTheStoryStillReachesItsLabels) {
    Content::SetView(nullptr);
    Start({State("S", {JumpAt("j", 0, "t1"), Line("t1", 1, "one")}), State("T", {Line("t2", 0, "two")})});
    Frames(40);
    EXPECT_EQ(view->log.size(), 0u);
    EXPECT_FALSE(content->TextShown());
    EXPECT_TRUE(engine().Current().HasEvent("t1"));  // kept as a plain label
}

// --- Text, taps, pause ------------------------------------------------------------------------------------------

TEST_F(ContentTest, ATapRunsTheSectionThenCompletesTheTypingThenContinues) {
    struct Case {
        const char* name;
        bool atStop;      // the section has reached its WaitInput
        bool typingDone;  // the view has revealed the whole text
        bool used;
        const char* viewAfter;  // what the tap made the view do
        bool jumped;
    };
    const Case cases[] = {
        {"running, typing", false, false, true, "SkipTyping", false},
        {"running, typed", false, true, true, "", false},
        {"at the stop, typing", true, false, true, "SkipTyping", false},
        {"at the stop, typed", true, true, true, "SetText(Ann|two) TextBox(on)", true},
    };
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        app->Clear();
        Start({State("S", {Line("t0", 0, "one"), WaitAt("w0", c.atStop ? 0.0f : 5.0f, "t1"), Line("t1", 6, "two")})});
        ASSERT_EQ(Lines().substr(Lines().rfind("Ann|")), "Ann|one") << c.name;
        view->typingDone = c.typingDone;
        view->Clear();
        EXPECT_EQ(content->Advance(), c.used) << c.name;
        EXPECT_EQ(view->Joined(), c.viewAfter) << c.name;
        EXPECT_EQ(content->PendingNextId().has_value(), !c.jumped) << c.name;
        EXPECT_EQ(app->Joined(), c.jumped ? "OnInput(t1)" : "") << c.name;
    }
}

TEST_F(ContentTest, ThreeTapsRunTheSectionFinishTheTextAndGoOn) {
    Start({State("S", {Line("t0", 0, "one"), WaitAt("w0", 4, "t1"), Line("t1", 5, "two")})});
    Frame(Click());
    EXPECT_TRUE(content->PendingNextId().has_value());
    EXPECT_EQ(view->Count("SkipTyping"), 1);  // the first tap also finished the typing of a section run at once
    view->typingDone = false;                 // still typing
    Frame(Click());
    EXPECT_EQ(view->Count("SkipTyping"), 2);
    EXPECT_EQ(app->Joined(), "");
    Frame(Click());
    EXPECT_EQ(app->Joined(), "OnInput(t1)");
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|one Ann|two");
}

TEST_F(ContentTest, ALineWithoutTypingIsShownWhole) {
    struct Case {
        const char* name;
        bool disableTyping;
        bool animation;
        bool skipped;
    };
    const Case cases[] = {{"typed", false, true, false},
                          {"disableTyping", true, true, true},
                          {"animation off", false, false, true}};
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        storage::PlaybackSettings settings;
        settings.textAnimation = c.animation;
        content->ApplySettings(settings);
        view->Clear();
        Start({State("S", {Line("t0", 0, "one", c.disableTyping), WaitAt("w0", 0, "t1")})});
        EXPECT_EQ(view->Count("SkipTyping"), c.skipped ? 1 : 0) << c.name;
    }
}

TEST_F(ContentTest, PauseHidesTheTextBoxUntilATapOrTheBackKey) {
    for (const bool byBackKey : {false, true}) {
        Engine::Scoped fresh;
        Rejoin();
        app->Clear();
        Start({State("S", {Line("t0", 0, "one"), WaitAt("w0", 0, "t1")}), State("T", {Line("t1", 0, "two")})});
        view->typingDone = true;
        content->Pause();
        EXPECT_TRUE(engine().IsPaused());
        view->Clear();
        Frames(2);
        EXPECT_EQ(view->Count("TextBox"), 1);
        EXPECT_FALSE(view->textBoxVisible);
        EXPECT_TRUE(content->Paused());
        Frame(byBackKey ? Back() : Click());
        EXPECT_FALSE(engine().IsPaused()) << byBackKey;
        Frame();
        EXPECT_TRUE(view->textBoxVisible) << byBackKey;
        EXPECT_EQ(app->Joined(), "OnPause(on) OnPause(off)") << byBackKey;  // the tap only resumed
        EXPECT_TRUE(content->PendingNextId().has_value()) << byBackKey;
    }
}

TEST_F(ContentTest, ATapInAutoModeOnlyStopsIt) {
    Start({State("S", {Line("t0", 0, "one"), WaitAt("w0", 5, "t1")})});
    engine().SetAutoMode(true);
    EXPECT_TRUE(content->AutoMode());
    view->Clear();
    Frame(Click());
    EXPECT_FALSE(content->AutoMode());
    EXPECT_EQ(view->Joined(), "Auto(off)");
    EXPECT_FALSE(content->PendingNextId().has_value());  // the section was not run to its stop
}

TEST_F(ContentTest, AutoModeAdvancesAfterTheReadingDelay) {
    struct Case {
        const char* name;
        float speed;
        size_t length;       // of the line, in 16-bit units
        float waitAt;        // start of the WaitInput
        float typedAt;       // the view has finished typing (0: at once)
        bool target;         // the WaitInput names where to go
        float advancesAt;    // seconds after the line appeared; 0: never
    };
    const Case cases[] = {
        {"100 units at 0.5", 0.5f, 100, 0, 0, true, 3.0f},
        {"20 units at 0.5 (the minimum)", 0.5f, 20, 0, 0, true, 2.0f},
        {"100 units at 1", 1.0f, 100, 0, 0, true, 1.0f},
        {"10 units at 0", 0.0f, 10, 0, 0, true, 3.0f},
        {"damaged speed", std::numeric_limits<float>::quiet_NaN(), 20, 0, 0, true, 2.0f},
        {"speed above 1", 40.0f, 20, 0, 0, true, 1.0f},
        {"typing ends late", 0.5f, 20, 0, 5.0f, true, 5.0f},
        {"the stop comes late", 0.5f, 20, 4.0f, 0, true, 4.0f},
        {"no target", 0.5f, 20, 0, 0, false, 0},
    };
    constexpr float dt = 0.05f;
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        app->Clear();
        storage::PlaybackSettings settings;
        settings.autoModeSpeed = c.speed;
        settings.textAnimation = c.typedAt > 0;
        content->ApplySettings(settings);
        engine().SetChapter(MakeChapter(
            "ch", {State("S", {Line("t0", 0, std::string(c.length, 'x')),
                               WaitAt("w0", c.waitAt, c.target ? storage::Text("t1") : std::nullopt),
                               Line("t1", 10, "after")})}));
        engine().SetAutoMode(true);
        engine().LoadAt(std::nullopt);
        elapsed = 0;
        float advancedAt = 0;
        while (elapsed < 8 && advancedAt == 0) {
            if (c.typedAt > 0 && elapsed >= c.typedAt) view->typingDone = true;
            Frame({}, dt);  // the first two are hold frames: the timeline stands, real time runs
            if (!app->log.empty()) advancedAt = elapsed;
        }
        if (c.advancesAt == 0) {
            EXPECT_EQ(advancedAt, 0) << c.name;
        } else {
            EXPECT_NEAR(advancedAt, c.advancesAt + (c.waitAt > 0 ? 2 * dt : 0), 2.5f * dt) << c.name;
            EXPECT_EQ(app->Joined(), "OnInput(t1)") << c.name;
        }
    }
}

TEST_F(ContentTest, AChangedVariableReplacesTheShownLineWithoutTyping) {
    Start({State("S", {Line("t0", 0, "Hi <variable name/>"), WaitAt("w0", 0, "t1")})});
    EXPECT_EQ(Lines(), "Ann|Hi ");
    engine().EditVariables()["name"] = "Bo";
    Frames(2);
    EXPECT_EQ(Lines(), "Ann|Hi  Ann|Hi Bo");
    view->Clear();
    engine().EditVariables()["other"] = "1";
    Frames(2);
    EXPECT_EQ(view->Joined(), "");  // the line reads the same
    engine().EditVariables()["name"] = "Cy";
    Frames(2);
    EXPECT_EQ(view->Joined(), "SetText(Ann|Hi Cy) SkipTyping");
}

// --- Choices ----------------------------------------------------------------------------------------------------

TEST_F(ContentTest, OnlyChoicesWhoseConditionHoldsAreShown) {
    struct Case {
        const char* first;
        const char* second;
        const char* shown;
    };
    const Case cases[] = {{"x == 0", "x == 1", "AddChoice(B|choice_ch_0_1|)"},
                          {"x == 0", "x == 2", ""},
                          {"", "x == 1", "AddChoice(A|choice_ch_0_0|) AddChoice(B|choice_ch_0_1|)"}};
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        engine().GetFixedVariables()["x"] = "1";
        view->Clear();
        view->choices.clear();
        Start({State("S", {ChoiceAt("c1", 0, "A", "a", c.first), ChoiceAt("c2", 0, "B", "b", c.second),
                           WaitAt("w0", 0, "t1")})});
        std::string shown;
        for (const auto& entry : view->log)
            if (entry.starts_with("AddChoice")) shown += (shown.empty() ? "" : " ") + entry;
        EXPECT_EQ(shown, c.shown) << c.first << " / " << c.second;
        EXPECT_EQ(content->BlocksInput(), !std::string(c.shown).empty());
    }
}

TEST_F(ContentTest, APickedChoiceAsksTheAppAndJumps) {
    Start({State("S", {ChoiceAt("c1", 0, "A", "T"), WaitAt("w0", 0, "t1")}), State("T", {Line("t2", 0, "two")})});
    ASSERT_EQ(view->choices.size(), 1u);
    EXPECT_TRUE(content->BlocksInput());
    const auto pick = view->choices[0].onChoice;  // the pick clears the recorded buttons
    pick();
    pick();  // a second run does nothing
    Frames(3);
    EXPECT_EQ(app->Joined(), "OnChoice(c1|T|choice_ch_0_0)");
    EXPECT_EQ(Lines(), "Ann|two");
    EXPECT_EQ(view->Count("ClearChoices"), 1);  // removed when the target state starts
    EXPECT_FALSE(content->BlocksInput());
}

TEST_F(ContentTest, ARefusedChoiceLeavesTheButtonsAndThePosition) {
    app->acceptChoices = false;
    Start({State("S", {ChoiceAt("c1", 0, "A", "T"), WaitAt("w0", 0, "t1")}), State("T", {Line("t2", 0, "two")})});
    const auto pick = view->choices[0].onChoice;
    pick();
    Frames(3);
    EXPECT_EQ(Lines(), "");
    EXPECT_TRUE(content->ChoicesShown());
    EXPECT_EQ(view->Count("ClearChoices"), 0);
    app->acceptChoices = true;  // bought after all: the same button may be picked again
    pick();
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|two");
}

TEST_F(ContentTest, AChoiceTheAppPausesForJumpsOnTheFirstPlayingFrame) {
    app->duringChoice = [] { Engine::Instance().SetPaused(true); };
    Start({State("S", {ChoiceAt("c1", 0, "A", "T"), WaitAt("w0", 0, "t1")}), State("T", {Line("t2", 0, "two")})});
    view->choices[0].onChoice();
    EXPECT_EQ(content->DeferredJumpId(), storage::Text("T"));
    EXPECT_TRUE(content->BlocksInput());
    Frames(5);
    EXPECT_EQ(Lines(), "");
    engine().SetPaused(false);
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|two");
    EXPECT_FALSE(content->DeferredJumpId().has_value());
}

TEST_F(ContentTest, AChoiceWithNoTargetOrPickedWhileNotPlayingDoesNothing) {
    Start({State("S", {ChoiceAt("c1", 0, "A", ""), ChoiceAt("c2", 0, "B", "T"), WaitAt("w0", 0, "t1")}),
           State("T", {Line("t2", 0, "two")})});
    ASSERT_EQ(view->choices.size(), 2u);
    const auto pickNoTarget = view->choices[0].onChoice;
    const auto pickT = view->choices[1].onChoice;
    pickNoTarget();
    engine().SetPaused(true);
    pickT();
    engine().SetPaused(false);
    Frames(3);
    EXPECT_EQ(app->Joined(), "");
    pickT();  // picked again while playing
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|two");
}

// --- Dialogs ----------------------------------------------------------------------------------------------------

TEST_F(ContentTest, APopupAndABannerContinueRightAfterThemselves) {
    provider->files["ad.png"] = ReadPicture();
    auto popup = With<ui::Popup>("p", 1);
    popup->title = "Title <name/>";
    popup->text = "Text";
    auto banner = With<ui::Banner>("b", 2);
    banner->image = "ad.png";
    Start({State("S", {Line("t0", 0, "zero"), popup, Line("t1", 1, "one"), banner, Line("t2", 2, "two"),
                       WaitAt("w", 2, "x")})});
    Frames(40);
    EXPECT_EQ(view->Count("ShowMessage(Title <name/>|Text)"), 1);  // passed as stored
    EXPECT_TRUE(content->BlocksInput());
    EXPECT_EQ(content->OpenDialogs(), 1);
    EXPECT_EQ(Lines(), "Ann|zero");
    view->dialogs.back().first();
    Frames(40);
    EXPECT_EQ(Lines(), "Ann|zero Ann|one");
    EXPECT_EQ(view->Count("ShowBanner(picture)"), 1);
    EXPECT_TRUE(content->BlocksInput());
    view->dialogs.back().second();  // cancelled
    view->dialogs.back().first();   // and OK as well: only one of the two runs
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|zero Ann|one Ann|two");
    EXPECT_FALSE(content->BlocksInput());
    EXPECT_EQ(content->OpenDialogs(), 0);
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(ContentTest, ABannerWithoutAPictureContinuesAtOnceFromInsideItsEvent) {
    auto banner = With<ui::Banner>("b", 0);
    banner->image = "missing.png";
    Start({State("S", {banner, Line("t1", 0, "after"), WaitAt("w", 0, "x")})});
    EXPECT_EQ(view->Count("ShowBanner"), 0);
    EXPECT_EQ(content->OpenDialogs(), 0);
    EXPECT_EQ(Lines(), "Ann|after");
}

TEST_F(ContentTest, ABannerOpensOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {{"http://example.org/a", true},   {"https://example.org/?q=1", true},
                          {"HTTPS://example.org", true},    {"file:///etc/passwd", false},
                          {"plotwave://store/item", false}, {"", false},
                          {"https://", false},              {"https://ex ample.org", false},
                          {"--help", false}};
    provider->files["ad.png"] = ReadPicture();
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        opener->opened.clear();
        auto banner = With<ui::Banner>("b", 0);
        banner->image = "ad.png";
        banner->url = c.url;
        Start({State("S", {banner, Line("t1", 0, "after"), WaitAt("w", 0, "x")})});
        ASSERT_FALSE(view->dialogs.empty()) << c.url;
        LogCapture log;
        view->dialogs.back().first();
        Frames(3);
        EXPECT_EQ(opener->opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(log.Count(LogLevel::Warning, "not opening"), !c.opened && *c.url ? 1u : 0u) << c.url;
        EXPECT_EQ(Lines().substr(Lines().rfind("Ann|")), "Ann|after") << c.url;  // goes on as after OK
    }
}

TEST_F(ContentTest, AYesNoQuestionContinuesAtTheAnswersTarget) {
    auto question = With<ui::PopupYesNo>("q", 0);
    question->nextYesID = "Y";
    question->nextNoID = "";
    for (const bool yes : {true, false}) {
        Engine::Scoped fresh;
        Rejoin();
        view->Clear();
        Start({State("S", {question}), State("Y", {Line("y", 0, "yes")})});
        ASSERT_EQ(view->dialogs.size(), 1u);
        LogCapture log;
        yes ? view->dialogs[0].first() : view->dialogs[0].second();
        Frames(3);
        EXPECT_EQ(Lines(), yes ? "Ann|yes" : "") << yes;
        EXPECT_EQ(content->OpenDialogs(), 0) << yes;
        EXPECT_EQ(log.Count(LogLevel::Warning, "'q'"), yes ? 0u : 1u) << yes;
    }
}

TEST_F(ContentTest, AContinuationLabelPastAStretchedSectionStillOpensTheNextOne) {
    StretchingModule stretch;
    engine().RegisterModule(&stretch);
    Start({State("S", {With<cmd::experimental::TextBoxLeftMargin>("m", 0), With<ui::Popup>("p", 1),
                       Line("t1", 3, "after"), WaitAt("w", 3, "x")})});
    Frames(150);
    ASSERT_EQ(view->dialogs.size(), 1u);
    view->dialogs[0].first();
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|after");
    engine().UnregisterModule(&stretch);
}

TEST_F(ContentTest, RestoreClearsChoicesAndDialogsAndDisarmsTheirActions) {
    Start({State("S", {ChoiceAt("c1", 0, "A", "T"), With<ui::Popup>("p", 0), Line("t1", 0, "one")}),
           State("T", {Line("t2", 0, "two")}), State("U", {Line("t3", 0, "three")})});
    ASSERT_EQ(view->dialogs.size(), 1u);
    auto stalePopup = view->dialogs[0].first;
    auto staleChoice = view->choices[0].onChoice;
    view->Clear();
    engine().Jump("U");
    Frames(3);
    EXPECT_EQ(view->Count("ClearChoices"), 1);
    EXPECT_EQ(view->Count("CloseAllModals"), 1);
    EXPECT_FALSE(content->BlocksInput());
    stalePopup();
    staleChoice();
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|three");
    EXPECT_EQ(content->OpenDialogs(), 0);
    EXPECT_EQ(app->Joined(), "");
}

TEST_F(ContentTest, ChapterAndEpisodeEndsTellTheAppAndHold) {
    auto next = With<ui::JumpToChapter>("j", 0);
    next->chapterId = "ch2";
    struct Case {
        std::shared_ptr<Command> command;
        const char* told;
    };
    const Case cases[] = {{With<ui::ChapterEnd>("e", 0), "OnChapterEnd(e)"},
                          {next, "OnNextChapter(j|ch2)"},
                          {With<ui::EpisodeEnd>("x", 0), "OnEpisodeEnd(x)"}};
    for (const Case& c : cases) {
        Engine::Scoped fresh;
        Rejoin();
        app->Clear();
        engine().SetAutoMode(true);
        Start({State("S", {c.command, Line("t", 0, "after")})});
        EXPECT_EQ(app->Joined(), c.told);
        EXPECT_FALSE(content->AutoMode());
        EXPECT_EQ(Lines(), "");
    }
}

// --- Character chats --------------------------------------------------------------------------------------------

TEST_F(ContentTest, AYesNoChatRecordsTheAnswerOnceAndIsNotAskedAgain) {
    for (const bool yes : {true, false}) {
        Engine::Scoped fresh;
        Rejoin();
        app->Clear();
        app->chats.clear();
        view->Clear();
        auto chat = With<ui::AIYesNoChat>("c", 0);
        chat->response = "liked";
        chat->affection = "2 + 3";
        chat->text = "hello";
        chat->name = "Bo";
        Start({State("S", {chat, Line("t1", 0, "after"), WaitAt("w", 0, "x")})});
        ASSERT_EQ(app->chats.size(), 1u);
        EXPECT_EQ(app->chats[0].affection, 5);
        app->chats[0].onResult(yes);
        app->chats[0].onResult(!yes);  // only the first answer counts
        Frames(3);
        engine().Jump("c");  // back to the chat in the same state
        Frames(3);
        EXPECT_EQ(engine().Variables().at("liked"), yes ? "1" : "0");
        EXPECT_EQ(app->chats.size(), 1u);  // the jump back went on without asking again
        EXPECT_GE(view->Count("SetText(Ann|after)"), 2);
    }
}

TEST_F(ContentTest, AChatReportsEmotionsThroughTheSceneHookAndWorksWithoutTheApp) {
    std::vector<std::string> set;
    auto chat = With<ui::AIChat>("c", 0);
    chat->objectID = "bo";
    chat->affection = "lots";
    Start({State("S", {chat, Line("t1", 0, "after"), WaitAt("w", 0, "x")})});
    ASSERT_EQ(app->chats.size(), 1u);
    EXPECT_EQ(app->chats[0].affection, 0);
    app->chats[0].onEmotion("happy");  // no hook: dropped
    Content::SetObjectVariableHook([&](const std::string& id, const std::string& key, const std::string& value) {
        set.push_back(id + "." + key + "=" + value);
        return true;
    });
    app->chats[0].onEmotion("sad");
    EXPECT_EQ(set, std::vector<std::string>{"bo.expression=sad"});
    app->chats[0].onDone();
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|after");

    Content::SetCallbacks(nullptr);
    engine().Jump("S");
    Frames(3);
    EXPECT_EQ(Lines(), "Ann|after Ann|after");
}

}  // namespace
}  // namespace plotwave::story
