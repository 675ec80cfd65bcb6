/*
 * Feeds scripted input through a real Input and Engine to check when a timed press count is
 * decided, where the story continues and what is logged. Each simulated frame queues its events,
 * refreshes the input state and then steps the engine, so the story sees a press in the frame it
 * was scripted for. Outcomes are read from the RecordingModule, from captured log lines and from
 * the running CountEvent. The remaining tests cover the resources a rhythm command requests, and
 * which clicks reach the story as taps when they fall outside the screen or on a widget.
 */
#include "story/QTE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "resources/ResourceProvider.h"
#include "resources/TextureLoader.h"
#include "story/EngineTestSupport.h"
#include "story/InputPointerSource.h"

namespace plotwave::story {
namespace {

using namespace test;
using platform::InputEvent;
using platform::LogCapture;
using platform::LogLevel;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kWidth = 640;
constexpr int kHeight = 960;

// Here time places the command in the story, while seconds goes into the command's own time field
// and is how long the player has. Either target may be std::nullopt.
std::shared_ptr<cmd::qte::Count> CountAt(std::string id, float time, int count, float seconds, storage::Text next,
                                         storage::Text fail) {
    auto command = With<cmd::qte::Count>(std::move(id), time);
    command->count = count;
    command->time = seconds;
    command->nextID = std::move(next);
    command->failID = std::move(fail);
    return command;
}

// A press and a release of the primary button inside one frame, at a top-left-origin position.
platform::ScriptedInput::Frame Click(float x = 100, float y = 100) {
    // The button is up again when the frame ends, so clicks in consecutive frames count as
    // separate presses.
    return {InputEvent::Press(x, y), InputEvent::Release(x, y)};
}

class QTETest : public ::testing::Test {
protected:
    void SetUp() override {
        input->SetScreenSize(kWidth, kHeight);
        input->SetSource(script);
        engine().SetPointerSource(InputPointerSource());
        engine().RegisterModule(&recorder);
        qte = world->CreateObject("QTE")->AddComponent<QTE>();
    }

    static Engine& engine() { return Engine::Instance(); }
    // One frame of the app: the input state first, then the story.
    void Frame(platform::ScriptedInput::Frame events = {}, float dt = kFrame) {
        // An entry is added for every frame, even an empty one, which keeps the script in step
        // with the engine.
        script->Add(std::move(events));
        input->BeginFrame();
        engine().Step(dt);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Start(std::shared_ptr<Chapter> chapter) {
        engine().SetChapter(std::move(chapter));
        engine().LoadAt(std::nullopt);
    }
    // Gives null both when no event is active and when the active one is not a CountEvent. Tests
    // that need to know that nothing at all is active ask ActiveEvent() directly.
    const CountEvent* Running() const { return dynamic_cast<const CountEvent*>(qte->ActiveEvent()); }
    // Counts whole log entries, which reveals a text shown twice; lastText alone could not.
    size_t Shown(const std::string& text) const {
        return static_cast<size_t>(std::count(recorder.log.begin(), recorder.log.end(), "text:" + text));
    }

    RecordingModule recorder;
    // Declared after the recorder and before the world: the module leaves the engine with its world, then the
    // engine goes.
    Engine::Scoped scopedEngine;
    resources::ResourceProvider::Scoped scopedProvider;
    platform::ScopedWorld world;
    platform::Input::Scoped input;
    // Shared with the input, so the fixture can go on adding frames after handing the script over
    // in SetUp.
    std::shared_ptr<platform::ScriptedInput> script = std::make_shared<platform::ScriptedInput>();
    QTE* qte = nullptr;
};

TEST_F(QTETest, RegistersAtTheFrontAndLeavesWithItsObject) {
    ASSERT_EQ(engine().Modules().size(), 2u);
    // The recorder was registered first in SetUp, so index 0 shows that this module goes in ahead
    // of those already there.
    EXPECT_EQ(engine().Modules()[0], qte);
    // Deactivating the object is enough to take the module out of the engine; the object itself is
    // not destroyed here.
    qte->Owner().SetActive(false);
    EXPECT_EQ(engine().Modules().size(), 1u);
}

TEST_F(QTETest, CountIsDecidedWhenItsTimeIsUp) {
    struct Case {
        const char* name;
        int count;
        std::vector<platform::ScriptedInput::Frame> presses;  // one per frame, from the first frame on
        const char* continuesAt;
    };
    const auto space = platform::ScriptedInput::Frame{InputEvent::KeyPress(platform::Key::Space),
                                                      InputEvent::KeyRelease(platform::Key::Space)};
    // Positions on the screen run from 0 to 639 across and 0 to 959 down, so kWidth and kHeight
    // are the first values outside. The held button spans four frames but yields one press of the
    // two needed.
    const Case cases[] = {
        {"five presses of five", 5, {Click(), Click(), Click(), Click(), Click()}, "pass"},
        {"four presses of five", 5, {Click(), Click(), Click(), Click()}, "fail"},
        {"count 0 without a press", 0, {}, "pass"},
        {"a press outside the screen", 1, {Click(kWidth, 10)}, "fail"},
        {"a press below the screen", 1, {Click(10, kHeight)}, "fail"},
        {"the space key", 1, {space}, "pass"},
        {"a held button counts once", 2, {{InputEvent::Press(5, 5)}, {}, {}, {InputEvent::Release(5, 5)}}, "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        Start(MakeChapter("ch", {State("S", {CountAt("q", 0, c.count, 3, "pass", "fail")}),
                                 State("pass", {TextAt("p", 0, "pass")}), State("fail", {TextAt("f", 0, "fail")})}));
        // The first two frames are the hold frames after the jump: presses count, no time passes.
        for (const auto& press : c.presses) Frame(press);
        Frames(2);
        ASSERT_NE(Running(), nullptr);
        // With the two hold frames taken off, as many frames of play have passed as there were
        // press frames: five presses leave 3 - 5/30, about 2.83 s. The tolerance absorbs the
        // rounding of repeated subtraction.
        EXPECT_NEAR(Running()->TimeLeft(), 3 - static_cast<float>(c.presses.size()) * kFrame, 1e-4);
        // However early the presses came, nothing is decided before the 3 s of play are used up.
        Frames(80);
        EXPECT_NE(Running(), nullptr);
        EXPECT_EQ(recorder.lastText, "");
        // Three seconds are 90 frames. The longest case has played 85 so far and the shortest 80,
        // so twelve more take each of them past the end.
        Frames(12);
        EXPECT_EQ(Running(), nullptr);
        EXPECT_EQ(recorder.lastText, c.continuesAt);
        // The next round expects lastText to be empty until its own count is decided.
        recorder.lastText.clear();
    }
}

TEST_F(QTETest, TheClockStandsStillWhileTheStoryIsPaused) {
    Start(MakeChapter("ch", {State("S", {CountAt("q", 0, 1, 1, "pass", "fail")}),
                             State("pass", {TextAt("p", 0, "pass")}), State("fail", {TextAt("f", 0, "fail")})}));
    Frames(12);  // 2 hold frames, then 10 of play
    ASSERT_NE(Running(), nullptr);
    // Ten of the thirty frames in the one second are used up, so about 0.67 s should be left.
    const float left = Running()->TimeLeft();
    engine().SetPaused(true);
    for (int i = 0; i < 60; ++i) Frame(Click());  // presses behind the pause do not count
    ASSERT_NE(Running(), nullptr);
    // The 60 paused frames are two seconds, twice the whole time allowed, so a clock that kept
    // running would have ended the event.
    EXPECT_FLOAT_EQ(Running()->TimeLeft(), left);
    EXPECT_EQ(Running()->Presses(), 0);
    engine().SetPaused(false);
    // Twenty frames would use up the remaining time; the extra five let the story reach the
    // target. Ending at "fail" also confirms that no click made during the pause was kept.
    Frames(25);
    EXPECT_EQ(recorder.lastText, "fail");
}

TEST_F(QTETest, AFinishedEventLogsAndJumpsOnce) {
    struct Case {
        const char* name;
        std::shared_ptr<Chapter> chapter;
    };
    // The target a later section of the same state, whose wait continues to a third section.
    const Case cases[] = {
        {"later in the same state",
         MakeChapter("ch", {State("S", {CountAt("q", 0, 0, 0.5f, "after", "after"), TextAt("after", 1, "after"),
                                        WaitAt("w", 1, "t2"), TextAt("t2", 2, "two"),
                                        WaitAt("w2", 2, std::nullopt)})})},
        {"in another state",
         MakeChapter("ch", {State("S", {CountAt("q", 0, 0, 0.5f, "after", "after")}),
                            State("after", {TextAt("a", 0, "after"), WaitAt("w", 0, "t2"), TextAt("t2", 1, "two"),
                                            WaitAt("w2", 1, std::nullopt)})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        // Created anew for each case, so the counts below never include lines of the previous one.
        LogCapture log;
        Start(c.chapter);
        // A count of 0 is met without a press, and the half second is over well within 30 frames.
        // Both targets are the same, so the logged result is what tells success from failure.
        Frames(30);
        EXPECT_EQ(Shown("after"), 1u);
        EXPECT_EQ(log.Count(LogLevel::Info, "finished! True"), 1u);
        // The story moves on past the target; nothing pulls it back to the event.
        Frame(Click());
        Frames(30);
        EXPECT_EQ(recorder.lastText, "two");
        EXPECT_EQ(Shown("after"), 1u);
        EXPECT_EQ(qte->ActiveEvent(), nullptr);
        // The shorter text matches either result, so this also rules out a second finish that
        // logged False.
        EXPECT_EQ(log.Count(LogLevel::Info, "finished!"), 1u);
    }
}

TEST_F(QTETest, AMissingTargetLeavesTheStoryAtTheStopWithOneWarning) {
    LogCapture log;
    Start(MakeChapter("ch", {State("S", {CountAt("q", 0, 1, 0.2f, "pass", std::nullopt), TextAt("t", 1, "later")}),
                             State("pass", {TextAt("p", 0, "pass")})}));
    // Far more than the 0.2 s allowed, so an event that tried its missing target again each frame
    // would log more than one warning.
    Frames(40);
    EXPECT_EQ(log.Count(LogLevel::Info, "finished! False"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Count 'q' has no failID"), 1u);
    // The story stays in the section of the count; the text in section 1 is not reached.
    EXPECT_EQ(engine().Current().CurrentSection(), 0);
    EXPECT_EQ(recorder.lastText, "");
}

TEST_F(QTETest, ACountPassedOverBySeekStartsNothing) {
    Start(MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "t2"),
                                         CountAt("q", 1, 1, 0.5f, "pass", "fail"), TextAt("t2", 2, "two"),
                                         WaitAt("w2", 2, std::nullopt)}),
                             State("pass", {TextAt("p", 0, "pass")}), State("fail", {TextAt("f", 0, "fail")})}));
    Frames(3);
    Frame(Click());  // the wait continues at t2, over the count
    // Longer than the count's half second, so a count started by mistake would have run out and
    // led to "fail" by now.
    Frames(40);
    EXPECT_EQ(qte->ActiveEvent(), nullptr);
    EXPECT_EQ(recorder.lastText, "two");
}

TEST_F(QTETest, RythmLoadsItsFramesAndContinuesAtNextId) {
    auto rhythm = With<cmd::qte::Rythm>("r", 0);
    rhythm->frames = {"bar/1.png", "bar/2.png"};
    rhythm->nextID = "pass";
    rhythm->failID = "fail";

    // Records what Preload asks for without loading anything: the loader factory is ignored, and
    // keys and types grow together, one entry per request.
    struct Requests : resources::IResourceRequests {
        std::vector<std::string> keys;
        std::vector<std::type_index> types;
        void AddLoader(const std::vector<std::string>& loaderKeys, std::type_index type,
                       resources::ResourceLoaderFactory) override {
            keys.push_back(resources::MakeKey(loaderKeys));
            types.push_back(type);
        }
        void SetCapacityFor(std::type_index, int) override {}
    } requests;
    qte->Preload({rhythm, TextAt("t", 0, "text")}, requests);
    // Compares the full list, so the text command passed along must not add a request, and the
    // frames must come in their given order.
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"bar/1.png", "bar/2.png"}));
    // all_of is also true for an empty list, but the comparison above has already required two
    // requests.
    EXPECT_TRUE(std::all_of(requests.types.begin(), requests.types.end(),
                            [](std::type_index t) { return t == typeid(resources::TextureLoader); }));

    LogCapture log;
    Start(MakeChapter("ch", {State("S", {rhythm}), State("pass", {TextAt("p", 0, "pass")}),
                             State("fail", {TextAt("f", 0, "fail")})}));
    // No press is scripted, and the command still continues at nextID within these three frames.
    Frames(3);
    EXPECT_EQ(recorder.lastText, "pass");
    EXPECT_EQ(log.Count(LogLevel::Info, "finished! True"), 1u);
}

TEST_F(QTETest, AClickInTheWindowIsATapInTheStory) {
    Start(MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "t1"), TextAt("t1", 1, "one")})}));
    Frames(3);
    Frame(Click(kWidth, 5));  // outside the screen: no tap
    Frames(2);
    // The first text is still the last one, so the wait was not ended by the click at x = 640.
    EXPECT_EQ(recorder.lastText, "zero");
    Frame(Click(10, 10));
    Frames(2);
    EXPECT_EQ(recorder.lastText, "one");
}

TEST_F(QTETest, ATapOnAWidgetNeverReachesTheStory) {
    // A press is kept from the story only if the UI can claim it, which takes the event system, a
    // canvas with a raycaster and a graphic to hit.
    world->CreateObject("EventSystem")->AddComponent<platform::ui::EventSystem>();
    platform::SceneObject* canvas = world->CreateObject("HUD");
    canvas->AddComponent<platform::ui::Canvas>();
    canvas->AddComponent<platform::ui::GraphicRaycaster>();
    platform::SceneObject* button = world->CreateObject("Menu", canvas);
    platform::ui::RectTransform& rect = platform::ui::RectOf(*button);
    // Anchors and pivot at (0, 1) pin the button's top-left corner to that of its parent, as y
    // points up in the layout. Click positions count from the top, so (10, 10) hits the button and
    // (300, 500) misses it.
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetSizeDelta({100, 100});  // the top-left 100 × 100 pixels
    // The image is the graphic that the raycaster can hit; a bare rectangle would let the click
    // through.
    button->AddComponent<platform::ui::Image>();

    Start(MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "t1"), TextAt("t1", 1, "one")})}));
    Frames(3);
    Frame(Click(10, 10));
    Frames(2);
    EXPECT_EQ(recorder.lastText, "zero") << "the press landed on the menu button";
    // The same wait ends on a press beside the button, which shows that the earlier click was held
    // back by the widget and not by the setup.
    Frame(Click(300, 500));
    Frames(2);
    EXPECT_EQ(recorder.lastText, "one");
}

}  // namespace
}  // namespace plotwave::story
