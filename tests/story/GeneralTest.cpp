/*
 * Runs small chapters through a real Engine and checks how jumps, conditions, assignments and a
 * text box margin take effect. The fixture registers a RecordingModule next to the General and
 * Experimental modules, so texts and waits end up in a log the tests can compare. A test loads a
 * chapter, steps the engine with a fixed frame length, taps through a scripted pointer source
 * where a wait has to end, and then reads the log and the engine's variables. Several tests seek
 * or resume past commands, which must then leave the variables alone.
 */
#include "story/General.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/core/World.h"
#include "resources/ResourceProvider.h"
#include "story/EngineTestSupport.h"
#include "story/Experimental.h"

namespace plotwave::story {
namespace {

using namespace test;

constexpr float kFrame = 1.0f / 30.0f;

class GeneralTest : public ::testing::Test {
protected:
    using SceneObject = platform::SceneObject;

    void SetUp() override {
        recorder.flow = false;  // the flow commands are the General module's here
        engine().RegisterModule(&recorder);
        // std::exchange reports a pending tap once and clears it, so one Tap() is one press
        // however many frames follow.
        engine().SetPointerSource([this] {
            PointerFrame frame;
            frame.pressedThisFrame = std::exchange(tap, false);
            frame.x = frame.y = 10;
            frame.screenWidth = frame.screenHeight = 100;
            return frame;
        });
        SceneObject* modules = world->CreateObject("Story modules");
        general = modules->AddComponent<General>();
        experimental = modules->AddComponent<Experimental>();
    }

    static Engine& engine() { return Engine::Instance(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine().Step(kFrame);
    }
    void Tap() {
        tap = true;
        engine().Step(kFrame);
    }
    // The chapter has to be set before loading. Tests that need variables in place at load time
    // make the two calls themselves and write the variables in between.
    void Start(std::shared_ptr<Chapter> chapter, const storage::Text& at = std::nullopt) {
        engine().SetChapter(std::move(chapter));
        engine().LoadAt(at);
    }
    // Uses find, so that a check never creates the variable. A missing entry and an entry that
    // holds no value give different markers.
    std::string Var(const std::string& name) {
        auto it = engine().Variables().find(name);
        return it == engine().Variables().end() ? "<unset>" : it->second.value_or("<absent>");
    }

    // The engine is given only a pointer to the recorder. Members are destroyed in reverse order,
    // so being declared first makes it outlive the engine.
    RecordingModule recorder;
    // Declared after the recorder and before the world: the modules leave the engine with their world, then the
    // engine goes.
    Engine::Scoped scopedEngine;
    resources::ResourceProvider::Scoped scopedProvider;
    platform::ScopedWorld world;
    General* general = nullptr;
    Experimental* experimental = nullptr;
    bool tap = false;
};

TEST_F(GeneralTest, BothModulesRegisterAtTheEnd) {
    // Asserted rather than expected, since the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(engine().Modules().size(), 3u);
    EXPECT_EQ(engine().Modules()[1], general);
    EXPECT_EQ(engine().Modules()[2], experimental);
}

TEST_F(GeneralTest, JumpContinuesAtItsTargetAndHoldsUntilThen) {
    Start(MakeChapter("ch", {State("S", {JumpAt("j", 0.5f, "Other"), TextAt("t", 0.6f, "never")}),
                             State("Other", {TextAt("o", 0, "other")})}));
    // Thirty frames are about one second, enough to reach the text at 0.6 if the jump at 0.5 did
    // not hold the story.
    Frames(30);
    EXPECT_EQ(recorder.Events(), "text:other");
}

// The branch a condition jumps over is replayed: its assignment does not run, and neither does it on a resume.
std::shared_ptr<Chapter> BranchChapter() {
    // Both branches end in a wait that continues at A, so going from T to A passes over E's
    // section, and going to E passes over T's. The last wait has no target and keeps the story in
    // section 3.
    return MakeChapter("ch", {State("S", {CondAt("c", 0, "flag == 1", "T", "E"),
                                          TextAt("T", 1, "then"), ExprAt("tx", 1, "thenRan++"), WaitAt("wt", 1, "A"),
                                          TextAt("E", 2, "else"), ExprAt("ex", 2, "elseRan++"), WaitAt("we", 2, "A"),
                                          TextAt("A", 3, "after"), ExprAt("ax", 3, "afterRan++"),
                                          WaitAt("wa", 3, std::nullopt)})});
}

TEST_F(GeneralTest, ConditionTakesOneBranchAndRunsOnlyItsAssignments) {
    struct Case {
        const char* flag;
        const char* shown;
        const char* thenRan;
        const char* elseRan;
    };
    const Case cases[] = {{"1", "then", "1", "<unset>"}, {"0", "else", "<unset>", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag ") + c.flag);
        engine().SetChapter(BranchChapter());
        // The second case expects thenRan to be unset although the first case set it, so variables
        // must start afresh with SetChapter. The flag is therefore written after that call, but
        // before LoadAt, as the condition sits at time 0.
        engine().EditVariables()["flag"] = c.flag;
        engine().LoadAt(std::nullopt);
        Frames(10);
        EXPECT_EQ(recorder.lastText, c.shown);
        EXPECT_EQ(Var("thenRan"), c.thenRan);
        EXPECT_EQ(Var("elseRan"), c.elseRan);
        Tap();
        Frames(5);
        EXPECT_EQ(recorder.lastText, "after");
        EXPECT_EQ(Var("afterRan"), "1");
        // Checked again because the tap moved the story from one branch to A; with flag 1 that
        // passes over elseRan++, which must still not run.
        EXPECT_EQ(Var("thenRan"), c.thenRan);
        EXPECT_EQ(Var("elseRan"), c.elseRan);
    }
}

TEST_F(GeneralTest, ResumingAfterBothBranchesRunsNeither) {
    engine().SetChapter(BranchChapter());
    engine().EditVariables()["flag"] = "0";
    engine().EditVariables()["elseRan"] = "1";  // as restored from the save
    engine().LoadAt(std::string("A"));
    Frames(10);
    EXPECT_EQ(recorder.lastText, "after");
    EXPECT_EQ(Var("thenRan"), "<unset>");
    // A replayed elseRan++ would turn the restored 1 into 2.
    EXPECT_EQ(Var("elseRan"), "1");
    EXPECT_EQ(Var("afterRan"), "1");
    EXPECT_EQ(engine().Current().CurrentSection(), 3);
}

TEST_F(GeneralTest, AnIncrementReachedTwiceInAStateAppliesOnce) {
    Start(MakeChapter("ch", {State("S", {ExprAt("e", 0, "n++"), TextAt("t", 0, "one"), WaitAt("w", 0, "t2"),
                                         TextAt("t2", 1, "two"), WaitAt("w2", 1, "e")})}));
    Frames(3);
    EXPECT_EQ(Var("n"), "1");
    Tap();
    Frames(3);
    Tap();  // back to the increment
    Frames(3);
    // The second "text:one wait:w" proves that the story really came back to the increment, so n
    // staying at 1 is not just a missed jump.
    EXPECT_EQ(recorder.Events(), "text:one wait:w text:two wait:w2 text:one wait:w") << recorder.Joined();
    EXPECT_EQ(Var("n"), "1");
}

TEST_F(GeneralTest, FlowEventsAreInertDuringASeekThatDoesNotPlay) {
    struct Case {
        const char* name;
        std::shared_ptr<Command> flow;  // in the section before the label
    };
    const Case cases[] = {
        {"a jump", JumpAt("f", 1, "Other")},
        {"a condition", CondAt("f", 1, "1 == 1", "Other", "Other")},
        {"an assignment", ExprAt("f", 1, "n++")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        // The wait w0 has no target and keeps the story in section 0, so the flow command in
        // section 1 is met only by the seek to L.
        Start(MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, std::nullopt), c.flow,
                                             WaitAt("w1", 1, std::nullopt), TextAt("L", 2, "label")}),
                                 State("Other", {TextAt("o", 0, "other")})}));
        Frames(3);
        engine().Jump(std::string("L"), false);
        Frames(10);
        // A jump or condition that acted would end at "other" instead, and an assignment that ran
        // would set n to 1.
        EXPECT_EQ(recorder.lastText, "label");
        EXPECT_EQ(Var("n"), "<unset>");
    }
}

TEST_F(GeneralTest, TextBoxLeftMarginMovesTheTextBoxSideways) {
    SceneObject* box = world->CreateObject("TextBox");
    box->GetTransform().SetLocalPosition({5, 7, 1});
    experimental->_textBoxRect = box;
    auto margin = With<cmd::experimental::TextBoxLeftMargin>("m", 0.1f);
    margin->value = 40;
    Start(MakeChapter("ch", {State("S", {margin, TextAt("t", 0.2f, "shown")})}));
    Frames(10);
    // The margin replaces x instead of being added to it: 5 becomes 40, not 45, while y and z keep
    // their values.
    EXPECT_EQ(box->GetTransform().LocalPosition(), platform::Vector3(40, 7, 1));
    EXPECT_EQ(recorder.lastText, "shown");  // no stop point after it

    // Without a text box the command does nothing.
    experimental->_textBoxRect = nullptr;
    Start(MakeChapter("ch", {State("S", {margin})}));
    Frames(10);
    EXPECT_EQ(box->GetTransform().LocalPosition(), platform::Vector3(40, 7, 1));
}

}  // namespace
}  // namespace plotwave::story
