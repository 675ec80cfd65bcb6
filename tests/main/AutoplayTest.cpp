// The autoplay runner against a small UI built here: its steps through the UI test driver and the real
// raycaster, its time-outs and their messages, and the scenarios it refuses before running anything.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/Autoplay.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/Widgets.h"

namespace plotwave::launcher {
namespace {

using namespace platform;
using namespace platform::ui;

// Counts the frames in which the back key went down.
struct BackKeys : Component {
    // Must point at a live counter before the first frame, because Update writes through it
    // without a check; Stage sets it in the same statement that adds the component.
    int* count = nullptr;
    void Update() override {
        if (Input::Current().KeyDown(Key::Escape)) ++*count;
    }
};

// A 400 × 400 screen with one canvas: a start button that opens a panel with a name field, a greeting that
// follows the name, a full-screen story area that counts taps, and an exit button that asks the app to quit.
struct Stage {
    // Declared first so that the canvas and every object made below belong to this world, and so
    // that it is destroyed after the members that point into it.
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    // Swaps in fixed-width metrics and keeps the ones that were set before; the destructor puts
    // those back so that a later test does not inherit them.
    std::shared_ptr<const TextMetrics> metrics = Text::SetMetrics(std::make_shared<MonospaceMetrics>());
    SceneObject* canvas = World::Current().CreateObject("UI");
    SceneObject* panel = nullptr;
    Text* greeting = nullptr;
    int storyTaps = 0;
    // One flag for every way out: the exit button, the host's requestQuit and a test's own frame
    // work all set it, and the runner reads it through quitRequested.
    bool quit = false;
    // Goes up after the everyFrame work and before the driver's frame, so that work sees the
    // number of frames already played: 0 during the first one.
    int frames = 0;
    int backKeys = 0;
    std::vector<std::function<void()>> everyFrame;  // run before each frame
    UiTestDriver driver;
    std::vector<std::string> shots;

    // The listeners and the host capture this, and the key counter holds the address of a member,
    // so a Stage must stay where it was built.
    Stage() {
        Input::Current().SetScreenSize(400, 400);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        World::Current().CreateObject("EventSystem")->AddComponent<EventSystem>();
        World::Current().CreateObject("Keys")->AddComponent<BackKeys>()->count = &backKeys;

        // Created before its siblings, so it lies beneath them: a tap on Start hits Start, and
        // only a tap beside the other controls gets through to the story area.
        auto* story = Add<Button>("Story", {400, 400}, canvas, {0, 0});
        story->onClick.AddListener([this] { ++storyTaps; });
        auto* start = Add<Button>("Start", {100, 40}, canvas, {0, -150});
        panel = World::Current().CreateObject("Panel", canvas);
        RectOf(*panel).SetSizeDelta({300, 200});
        // Closed at the start, so the name field, the greeting and the exit button exist but are
        // inactive until Start is tapped.
        panel->SetActive(false);
        start->onClick.AddListener([this] { panel->SetActive(true); });
        auto* field = Add<InputField>("Name", {200, 30}, panel, {0, 50});
        greeting = World::Current().CreateObject("Greeting", panel)->AddComponent<Text>();
        // The greeting carries tags and a no-break space on purpose: a line step that looks for
        // "Hello, Kai!" can only match if the runner compares the text as a reader sees it.
        field->onValueChanged.AddListener(
            [this](const std::string& name) { greeting->SetText("<b>Hello</b>,\u00A0" + name + "!"); });
        auto* exit = Add<Button>("Exit", {100, 40}, panel, {0, -50});
        exit->onClick.AddListener([this] { quit = true; });
    }
    // Runs before the members are destroyed, so the old metrics are back while the world still
    // exists.
    ~Stage() { Text::SetMetrics(metrics); }

    template <class T>
    T* Add(const char* name, Vector2 size, SceneObject* parent, Vector2 at) {
        SceneObject* object = World::Current().CreateObject(name, parent);
        RectOf(*object).SetSizeDelta(size);
        RectOf(*object).SetAnchoredPosition(at);
        // Gives the raycaster a graphic to hit; without one, a button could not be found under a
        // tap.
        object->AddComponent<Image>();
        return object->AddComponent<T>();
    }

    // The callbacks refer to this stage, so the stage must outlive any runner that is given the
    // host.
    AutoplayHost Host() {
        AutoplayHost host;
        // The test's own work comes first, so a change it makes, such as hiding a cover or setting
        // quit, is already in force when the driver plays that frame.
        host.frame = [this] {
            for (auto& work : everyFrame) work();
            ++frames;
            driver.Frame();
        };
        host.screenshotFolder = "shots";
        // Records the path and reports success without writing a file. The generic form uses
        // forward slashes on each platform, so tests can compare with "shots/greeting.png".
        host.screenshot = [this](const std::filesystem::path& file, std::string&) {
            shots.push_back(file.generic_string());
            return true;
        };
        host.quitRequested = [this] { return quit; };
        host.requestQuit = [this] { quit = true; };
        return host;
    }

    // Parses and runs one scenario on the stage as it stands. A second call carries on from what
    // the first left behind: open panels, tap counts and the quit flag.
    AutoplayOutcome Play(std::string_view text) {
        std::string error;
        std::optional<AutoplayScenario> scenario = AutoplayScenario::Parse(text, error);
        // An ASSERT cannot be used in a function that returns a value, so a scenario that does not
        // parse is reported here and the caller gets a default outcome.
        EXPECT_TRUE(scenario) << error;
        if (!scenario) return {};
        return AutoplayRunner(std::move(*scenario), Host(), driver).Run();
    }
};

TEST(AutoplayTest, PlaysTapsTypingLinesScreenshotsAndAnExitThroughTheApp) {
    Stage stage;
    // Typing "Bo" and then "Kai" shows that a type step replaces the field's text instead of
    // adding to it. The second line step searches only below UI/Panel and asks for just a part of
    // the text.
    AutoplayOutcome outcome = stage.Play(R"({"timeout": 5, "steps": [
        {"do": "wait", "path": "UI/Panel", "active": false},
        {"do": "tap", "path": "UI/Start"},
        {"do": "wait", "path": "UI/Panel"},
        {"do": "type", "path": "UI/Panel/Name", "text": "Bo"},
        {"do": "type", "path": "UI/Panel/Name", "text": "Kai"},
        {"do": "line", "text": "Hello, Kai!"},
        {"do": "line", "text": "Hello", "path": "UI/Panel"},
        {"do": "tap", "at": [0.9, 0.9]},
        {"do": "back"},
        {"do": "frames", "count": 4},
        {"do": "screenshot", "name": "greeting"},
        {"do": "tap", "path": "UI/Panel/Exit"},
        {"do": "quit", "by": "app"},
        {"do": "tap", "path": "UI/Start"}
    ]})");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Step 12 taps Exit, which sets quit, and step 13 sees it. The tap listed as step 14 is not
    // run and does not make the run fail.
    EXPECT_EQ(outcome.stepsRun, 13u) << "the app's quit ends the scenario";
    // The stored text still has its tags, so the line steps matched a cleaned copy and not this
    // string.
    EXPECT_EQ(stage.greeting->GetText(), "<b>Hello</b>,\u00A0Kai!");
    // On the 400-wide screen 0.9 is 360, which is 160 from the centre: outside the panel's half
    // width of 150 and the buttons' 50.
    EXPECT_EQ(stage.storyTaps, 1) << "the tap at a point reached the story area below the buttons";
    EXPECT_EQ(stage.shots, std::vector<std::string>{"shots/greeting.png"});
    EXPECT_TRUE(stage.quit);
    // Only a lower bound, from the step that asks for four frames; the other steps may take frames
    // of their own.
    EXPECT_GE(stage.frames, 4);
    EXPECT_EQ(stage.backKeys, 1);
}

TEST(AutoplayTest, ATapAtAPointRepeatsUntilItsTextShows) {
    Stage stage;
    auto* line = World::Current().CreateObject("Line", stage.canvas)->AddComponent<Text>();
    // A second full-screen button laid over everything the stage built, so it takes each tap at
    // the point. If a tap also reached the first Story, the shared counter would run ahead of the
    // line.
    stage.Add<Button>("Story", {400, 400}, stage.canvas, {0, 0})->onClick.AddListener([&] {
        ++stage.storyTaps;
        line->SetText("Line " + std::to_string(stage.storyTaps));
    });
    AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "tap", "at": [0.5, 0.9], "until": "Line 3"},
                                                       {"do": "frames", "count": 40}]})");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(stage.storyTaps, 3) << "no tap after the text showed";
    outcome = stage.Play(R"({"steps": [{"do": "tap", "at": [0.5, 0.9], "until": "Never", "timeout": 0.05}]})");
    // Searching backwards from position 0 makes this a test of the prefix. The number after "Line
    // " is left open, as it depends on how many taps fit into the time-out.
    EXPECT_EQ(outcome.error.rfind("Autoplay: step 1 (tap at (0.5, 0.9) until \"Never\") timed out after 0.05 s: "
                                  "the last text seen was \"Line ", 0), 0u) << outcome.error;
    EXPECT_GT(stage.storyTaps, 3) << "it kept tapping";
}

TEST(AutoplayTest, ATapOnAPathCanPickTheSiblingThatShowsAText) {
    Stage stage;
    std::vector<std::string> picked;
    for (const char* label : {"Park", "Harbour"}) {
        // Both buttons have the path UI/Choice, so only the label can tell them apart. The list
        // doubles as a loop marker: empty gives a height of 100, and the blank entry pushed below
        // gives 150, which keeps the 40-high buttons from overlapping.
        auto* choice = stage.Add<Button>("Choice", {100, 40}, stage.canvas, {0, picked.empty() ? 100.0f : 150.0f});
        World::Current().CreateObject("Label", &choice->Owner())->AddComponent<Text>()->SetText(label);
        // The label is captured by value because the loop variable is gone by the time a tap
        // arrives.
        choice->onClick.AddListener([&picked, label] { picked.push_back(label); });
        picked.push_back("");
    }
    // Drops the blank entries used for placing the buttons, so that from here on the list holds
    // only taps.
    picked.clear();
    AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "tap", "path": "UI/Choice", "text": "Harbour"},
                                                       {"do": "tap", "path": "UI/Choice", "text": "Lake", "timeout": 0.05}]})");
    EXPECT_EQ(picked, std::vector<std::string>{"Harbour"});
    EXPECT_EQ(outcome.error, "Autoplay: step 2 (tap 'UI/Choice' showing \"Lake\") timed out after 0.05 s: "
                             "no active 'UI/Choice' shows \"Lake\"");
}

TEST(AutoplayTest, ATapWaitsUntilNothingCoversItsTarget) {
    Stage stage;
    // Added last, so it lies over the start button and takes the raycast there.
    auto* cover = stage.Add<Image>("Cover", {400, 400}, stage.canvas, {0, 0});
    int framesLeft = 5;
    stage.everyFrame.push_back([&] {
        // Counts 5 down to 0, so the cover goes just before the fifth frame is played; below zero
        // the test no longer matches and the cover is left alone.
        if (--framesLeft == 0) cover->Owner().SetActive(false);
    });
    AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "tap", "path": "UI/Start"}]})");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(stage.panel->ActiveSelf()) << "the tap reached the button once the cover had gone";
    EXPECT_EQ(stage.storyTaps, 0);
}

TEST(AutoplayTest, AStepThatIsNotMetInTimeEndsTheRunAndSaysWhatItSaw) {
    struct Case {
        const char* scenario;
        const char* error;
    };
    // The second case takes its 0.05 s from the scenario, the others with a time-out from the step
    // itself. Each message gives the step's number from 1, what it waited for and what it last
    // saw, so a missing object reads differently from an inactive one.
    const Case cases[] = {
        {R"({"steps": [{"do": "wait", "path": "UI/Nope", "timeout": 0.05}]})",
         "Autoplay: step 1 (wait for 'UI/Nope') timed out after 0.05 s: there is no such object"},
        {R"({"timeout": 0.05, "steps": [{"do": "frames", "count": 1}, {"do": "tap", "path": "UI/Panel/Exit"}]})",
         "Autoplay: step 2 (tap 'UI/Panel/Exit') timed out after 0.05 s: 'UI/Panel/Exit' is inactive"},
        {R"({"steps": [{"do": "line", "text": "Goodbye", "timeout": 0.05}]})",
         "Autoplay: step 1 (line \"Goodbye\") timed out after 0.05 s: no text shown"},
        {R"({"steps": [{"do": "tap", "path": "UI/Start"}, {"do": "type", "path": "UI/Panel/Name", "text": "Bo"},
                       {"do": "line", "text": "Bye", "timeout": 0.05}]})",
         "Autoplay: step 3 (line \"Bye\") timed out after 0.05 s: the last text seen was \"Hello, Bo!\""},
        {R"({"steps": [{"do": "wait", "path": "UI/Start", "active": false, "timeout": 0.05}]})",
         "Autoplay: step 1 (wait for no 'UI/Start') timed out after 0.05 s: it is still active"},
        {R"({"steps": [{"do": "quit", "by": "app", "timeout": 0.05}]})",
         "Autoplay: step 1 (quit by the app) timed out after 0.05 s: the app has not asked to quit"},
        {R"({"steps": [{"do": "sound", "timeout": 0.05}]})",
         "Autoplay: step 1 (a sound through the mixer) timed out after 0.05 s: there is no sound device mixer"},
    };
    for (const Case& c : cases) {
        // A fresh stage for each case: one of them opens the panel and types a name, which would
        // spoil the "no text shown" of another.
        Stage stage;
        AutoplayOutcome outcome = stage.Play(c.scenario);
        EXPECT_FALSE(outcome.ok) << c.scenario;
        EXPECT_EQ(outcome.error, c.error) << c.scenario;
    }
}

TEST(AutoplayTest, ASoundStepWaitsUntilTheDeviceMixerMixesASound) {
    Stage stage;
    auto mixer = std::make_shared<AudioMixer>();
    // Makes this mixer the device mixer for the rest of the test; without one, a sound step can
    // only time out saying that there is none.
    AudioMixer::Scoped device(mixer);
    SoftwareAudioOutput output(mixer, 1000);
    AudioSource source(mixer);
    // The clip holds 100 samples and a frame mixes 33, so the tone lasts only a few frames.
    source.SetClip(AudioClip::Create("tone", 1000, 1, std::vector<float>(100, 0.5f)));
    stage.everyFrame.push_back([&] {
        // Ten frames have been played when this holds, so the tone starts in the eleventh. Play
        // comes before the mixing, which puts the sound into that same frame.
        if (stage.frames == 10) source.Play();
        output.MixFrames(33);
    });
    AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "sound"}]})");
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_GE(stage.frames, 11) << "met once the sound was mixed, not before";

    // Heard once: a second step waits for a sound after the first; a whisper is no sound.
    source.SetClip(AudioClip::Create("whisper", 1000, 1, std::vector<float>(100, 0.005f)));
    // Replaces the earlier work and restarts the whisper whenever it ends, so the step fails
    // because the sound is too quiet and not because nothing is playing.
    stage.everyFrame = {[&] {
        if (!source.IsPlaying()) source.Play();
        output.MixFrames(33);
    }};
    // The mixer still has the tone of the first run behind it, so this also fails if a step counts
    // sound from before it began.
    outcome = stage.Play(R"({"steps": [{"do": "sound", "timeout": 0.2}]})");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error,
              "Autoplay: step 1 (a sound through the mixer) timed out after 0.2 s: the mixer has mixed only silence");
}

TEST(AutoplayTest, ACoveredTargetTimesOutNamingTheCoverAndIsNeverTapped) {
    Stage stage;
    // Borrows the story counter for clicks on the cover, so one check covers both the cover and
    // the story area.
    stage.Add<Button>("Cover", {400, 400}, stage.canvas, {0, 0})->onClick.AddListener([&] { ++stage.storyTaps; });
    AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "tap", "path": "UI/Start", "timeout": 0.05}]})");
    // The step works out where the tap would land without sending it, which is why the cover can
    // be named while its click count stays at 0.
    EXPECT_EQ(outcome.error, "Autoplay: step 1 (tap 'UI/Start') timed out after 0.05 s: the tap on 'UI/Start' landed on 'Cover'");
    EXPECT_EQ(stage.storyTaps, 0);
    EXPECT_FALSE(stage.panel->ActiveSelf());
    // The outcome of a failed run lists the active objects by path, each with its component.
    EXPECT_NE(outcome.screen.find("UI/Cover Button\n"), std::string::npos) << "the failure shows the screen:\n" << outcome.screen;
    EXPECT_EQ(outcome.screen.find("UI/Panel"), std::string::npos) << "inactive objects are left out";
}

TEST(AutoplayTest, TheAppQuittingUnderAStepFailsItAndAQuitStepEndsTheRun) {
    {
        Stage stage;
        // False for the first two frames and true from the third, so the app quits while the wait
        // is still pending and the error says failed, not timed out.
        stage.everyFrame.push_back([&] { stage.quit = stage.frames >= 2; });
        AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "wait", "path": "UI/Nope"}]})");
        EXPECT_EQ(outcome.error, "Autoplay: step 1 (wait for 'UI/Nope') failed: the app quit first");
    }
    {
        Stage stage;
        // Without "by", a quit step asks the app to quit through requestQuit and ends the run at
        // once, so the tap after it is not played.
        AutoplayOutcome outcome = stage.Play(R"({"steps": [{"do": "quit"}, {"do": "tap", "path": "UI/Start"}]})");
        EXPECT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.stepsRun, 1u);
        EXPECT_TRUE(stage.quit);
        EXPECT_FALSE(stage.panel->ActiveSelf());
    }
    {
        Stage stage;
        // Built by hand and not through Play, because the test swaps the screenshot callback
        // before the run.
        AutoplayHost host = stage.Host();
        // The text left in the error parameter ends up word for word in the step's message.
        host.screenshot = [](const std::filesystem::path&, std::string& error) {
            error = "no OpenGL ES device to draw with";
            return false;
        };
        std::string error;
        auto scenario = AutoplayScenario::Parse(R"({"steps": [{"do": "screenshot", "name": "a"}]})", error);
        ASSERT_TRUE(scenario) << error;
        // The scenario is not moved from, since the same one is run again below.
        AutoplayOutcome outcome = AutoplayRunner(*scenario, host, stage.driver).Run();
        EXPECT_EQ(outcome.error, "Autoplay: step 1 (screenshot 'a') failed: no OpenGL ES device to draw with");
        // The callback that fails is still in place, so a good outcome shows that an empty folder
        // keeps the step from depending on it.
        host.screenshotFolder.clear();
        outcome = AutoplayRunner(*scenario, host, stage.driver).Run();
        EXPECT_TRUE(outcome.ok) << "without a screenshots folder the picture is skipped: " << outcome.error;
    }
}

// No stage is built here: parsing alone must find these mistakes, before there is a host or a UI.
TEST(AutoplayTest, BadScenariosAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* scenario;
        const char* error;
    };
    // A mistake inside a step is prefixed with its number counted from 1, while one in the
    // scenario as a whole has no prefix. The table keeps the edges in view: 1.5 lies outside the
    // screen, 2.5 is no whole count, and a screenshot name may neither climb out of its folder nor
    // start with a dot.
    const Case cases[] = {
        {"[]", "a scenario must be a JSON object"},
        {R"({"steps": []})", "a scenario needs \"steps\", a list of at least one step"},
        {R"({"steps": {"do": "quit"}})", "a scenario needs \"steps\", a list of at least one step"},
        {R"({"timeout": -1, "steps": [{"do": "quit"}]})", "\"timeout\" must be a number of seconds above 0 and at most 3600"},
        {R"({"steps": [3]})", "step 1: a step must be an object"},
        {R"({"steps": [{"path": "UI"}]})", "step 1: a step needs \"do\""},
        {R"({"steps": [{"do": "quit"}, {"do": "dance"}]})", "step 2: unknown step \"dance\""},
        {R"({"steps": [{"do": "wait"}]})", "step 1: a wait needs \"path\""},
        {R"({"steps": [{"do": "tap"}]})", "step 1: a tap needs either \"path\" or \"at\""},
        {R"({"steps": [{"do": "tap", "path": "UI/Start", "at": [0.5, 0.5]}]})", "step 1: a tap needs either \"path\" or \"at\""},
        {R"({"steps": [{"do": "tap", "at": [0.5, 1.5]}]})", "step 1: \"at\" must be two fractions of the screen, [x, y] from 0 to 1"},
        {R"({"steps": [{"do": "tap", "at": "middle"}]})", "step 1: \"at\" must be two fractions of the screen, [x, y] from 0 to 1"},
        {R"({"steps": [{"do": "type", "text": "Kai"}]})", "step 1: a type step needs \"path\""},
        {R"({"steps": [{"do": "line"}]})", "step 1: a line needs \"text\""},
        {R"({"steps": [{"do": "line", "text": 5}]})", "step 1: \"text\" must be text"},
        {R"({"steps": [{"do": "screenshot", "name": "../../etc/x"}]})", "step 1: a screenshot needs a \"name\" that is a plain file name"},
        {R"({"steps": [{"do": "screenshot", "name": ".hidden"}]})", "step 1: a screenshot needs a \"name\" that is a plain file name"},
        {R"({"steps": [{"do": "frames", "count": 2.5}]})", "step 1: frames need a \"count\" from 1 to 100000"},
        {R"({"steps": [{"do": "frames"}]})", "step 1: frames need a \"count\" from 1 to 100000"},
        {R"({"steps": [{"do": "wait", "path": "UI", "active": "no"}]})", "step 1: \"active\" must be true or false"},
        {R"({"steps": [{"do": "quit", "by": "user"}]})", "step 1: \"by\" of a quit can only be \"app\""},
        {R"({"steps": [{"do": "wait", "path": "UI", "timeout": "soon"}]})",
         "step 1: \"timeout\" must be a number of seconds above 0 and at most 3600"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AutoplayScenario::Parse(c.scenario, error)) << c.scenario;
        EXPECT_EQ(error, c.error) << c.scenario;
    }
    std::string error;
    EXPECT_FALSE(AutoplayScenario::Parse("{\"steps\": [", error));
    // Only a fragment is checked, so the rest of the syntax message may change freely.
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    EXPECT_FALSE(AutoplayScenario::Load("no-such-scenario.json", error));
    // A file that cannot be read is reported through the same error string, with the path as it
    // was given.
    EXPECT_EQ(error, "cannot read 'no-such-scenario.json'");
}

TEST(AutoplayTest, VisibleTextDropsTagsAndReadsNoBreakSpacesAsSpaces) {
    struct Case {
        const char* text;
        const char* visible;
    };
    // A "<" opens a tag only if a name or a slash follows directly and a ">" closes it. So "1 < 2
    // and 3 > 2" stays whole, as do "<>" and the unclosed "<b", while "<size=20>big</size><" loses
    // its two tags and keeps the last "<".
    const Case cases[] = {
        {"<b>Hello</b>, <color=#ffcc00>Kai</color>", "Hello, Kai"},
        {"Same\u00A0time tomorrow", "Same time tomorrow"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<size=20>big</size><", "big<"},
        {"<>", "<>"},
        {"a <b unclosed", "a <b unclosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.visible) << c.text;
}

}  // namespace
}  // namespace plotwave::launcher
