#include "story/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/codec/Zlib.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "resources/LocalFileProvider.h"
#include "storage/BinarySerializer.h"
#include "story/EngineHost.h"
#include "story/EngineTestSupport.h"
#include "story/StoryFileLoader.h"
#include "story/StoryRecords.h"
#include "support/TempDir.h"

namespace plotwave::story {
namespace {

using namespace test;
using platform::LogCapture;
using platform::LogLevel;

constexpr float kFrame = 1.0f / 30.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingLoader::ResetCounts();
        engine().RegisterModule(&recorder);
        engine().SetPointerSource([this] {
            PointerFrame frame;
            frame.pressedThisFrame = tap;
            frame.x = tapX;
            frame.y = 100;
            frame.screenWidth = 640;
            frame.screenHeight = 960;
            frame.overUi = overUi;
            tap = false;
            return frame;
        });
    }
    static Engine& engine() { return Engine::Instance(); }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) engine().Step(dt);
    }
    void Tap() {
        tap = true;
        engine().Step(kFrame);
    }
    std::string Var(const std::string& name) {
        auto it = engine().Variables().find(name);
        return it == engine().Variables().end() ? "<unset>" : it->second.value_or("<absent>");
    }
    void Start(std::shared_ptr<Chapter> chapter, const storage::Text& at = std::nullopt) {
        engine().SetChapter(std::move(chapter));
        bool ready = false;
        engine().LoadAt(at, [&] { ready = true; });
        ASSERT_TRUE(ready);
    }

    RecordingModule recorder;
    bool tap = false;
    float tapX = 10;
    bool overUi = false;
    // Declared after the modules: the engine goes first.
    Engine::Scoped scopedEngine;
    resources::ResourceProvider::Scoped scopedProvider;
};

// --- Playing a chapter -----------------------------------------------------------------------------------------

TEST_F(EngineTest, ThreeStateChapterPlaysToItsEndByFrameSteps) {
    auto chapter = MakeChapter("ch", {State("A", {LineAt("a1", 0, "hello")}),
                                      State("B", {TextAt("b1", 0, "in B"), ExprAt("e1", 0.5f, "count++"),
                                                  JumpAt("j1", 1.0f, "C")}),
                                      State("C", {LineAt("c1", 0, "last")})});
    Start(chapter);
    EXPECT_TRUE(engine().IsPlaying());
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1");
    // The line of A waits for a tap, which continues at the next state.
    Frames(10);
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1");
    Tap();
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1 text:in B");
    Frames(45);
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1 text:in B expr:count++ jump:C text:last wait:c1");
    EXPECT_EQ(Var("count"), "1");
    EXPECT_EQ(recorder.variableNotices, 1);
    // At its end the last line waits with nowhere to go; a tap does nothing more.
    Tap();
    Frames(5);
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1 text:in B expr:count++ jump:C text:last wait:c1");
    // Every entry into a state restored the module from that state's commands (twice: seek and first advance).
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "restore:2"), 4);  // A and C
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "restore:3"), 2);  // B
}

TEST_F(EngineTest, TheTwoFramesAfterAJumpPassNoTime) {
    Start(MakeChapter("ch", {State("A", {TextAt("t", 5, "late")})}));
    recorder.updates.clear();
    Frames(3);
    EXPECT_EQ(recorder.updates, (std::vector<float>{0, 0, kFrame}));
    EXPECT_EQ(engine().Current().CurrentTimeMs(), 33);
    engine().Jump(std::string("t"));
    recorder.updates.clear();
    Frames(3);
    EXPECT_EQ(recorder.updates, (std::vector<float>{0, 0, kFrame}));
    EXPECT_EQ(engine().HoldFrames(), 0);
}

// --- Jumps -----------------------------------------------------------------------------------------------------

std::shared_ptr<Chapter> ThreeSectionChapter() {
    return MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "t1"), TextAt("t1", 1, "one"),
                                          WaitAt("w1", 1, "t2"), TextAt("t2", 2, "two"),
                                          WaitAt("w2", 2, std::nullopt)}),
                              State("Other", {TextAt("o", 0, "other")})});
}

TEST_F(EngineTest, JumpsForwardBackwardAndToAnotherState) {
    struct Case {
        const char* name;
        std::vector<std::string> jumps;  // from the start of state S
        std::string events;              // recorded by the last jump
        std::string shown;
    };
    const Case cases[] = {
        {"forward over a section", {"t2"}, "text:one~ wait:w1~ text:two wait:w2", "two"},
        {"backward to the previous section", {"t2", "t1"}, "text:zero~ wait:w0~ text:one wait:w1", "one"},
        {"to another state", {"t1", "Other"}, "text:other", "other"},
        {"to an id that is nowhere", {"t1", "nowhere"}, "", "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(ThreeSectionChapter());
        Frames(3);
        for (const auto& id : c.jumps) {
            recorder.Clear();
            bool ready = false;
            engine().Jump(id, true, [&] { ready = true; });
            EXPECT_TRUE(ready);
            Frames(3);
        }
        EXPECT_EQ(recorder.Events(), c.events);
        EXPECT_EQ(recorder.lastText, c.shown);
        EXPECT_TRUE(engine().IsPlaying());
    }
}

TEST_F(EngineTest, TapsAdvanceThroughTheSectionsOfAState) {
    Start(ThreeSectionChapter());
    Tap();
    Frames(3);
    Tap();
    Frames(3);
    EXPECT_EQ(recorder.Events(), "text:zero wait:w0 text:one wait:w1 text:two wait:w2");
    EXPECT_EQ(engine().Current().CurrentSection(), 2);
}

TEST_F(EngineTest, JumpsFiredByTimelineEventsRunAfterTheFiringAndChainSafely) {
    // A jumps to B at once, B to C, C to a label of its own: all inside timeline events.
    auto chapter = MakeChapter("ch", {State("A", {JumpAt("ja", 0, "B")}), State("B", {JumpAt("jb", 0, "C")}),
                                      State("C", {JumpAt("jc", 0, "end"), TextAt("skipped", 0.5f, "skipped"),
                                                  WaitAt("ws", 0.5f, std::nullopt), TextAt("end", 1, "end")})});
    Start(chapter);
    Frames(3);
    EXPECT_EQ(recorder.Events(), "jump:B jump:C jump:end text:skipped~ wait:ws~ text:end");
    EXPECT_EQ(engine().GetChapter(), chapter);
    EXPECT_TRUE(engine().IsPlaying());
}

TEST_F(EngineTest, JumpsBackAndForthBetweenTwoStatesAreCutOff) {
    LogCapture log;
    Start(MakeChapter("ch", {State("A", {JumpAt("ja", 0, "B")}), State("B", {JumpAt("jb", 0, "A")})}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "too many jumps"), 1u);
    Frames(3);  // still alive and stepping
}

TEST_F(EngineTest, CommandsNoModuleTakesAreJumpLabels) {
    auto label = With<UnknownCommand>("mark", 1.5f);
    auto unnamed = With<UnknownCommand>("", 1.0f);
    Start(MakeChapter("ch", {State("S", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "mark"), unnamed, label,
                                          TextAt("t1", 1.5f, "after mark")})}));
    EXPECT_TRUE(engine().HasLabel(std::string("mark")));
    EXPECT_TRUE(engine().HasLabel(std::string("S")));
    EXPECT_FALSE(engine().HasLabel(std::string("none")));
    EXPECT_TRUE(engine().Current().HasEvent(std::string_view("mark")));
    EXPECT_FALSE(engine().Current().HasEvent(std::string_view("")));
    Tap();
    EXPECT_EQ(recorder.Events(), "text:zero wait:w0 text:after mark");
}

// --- Resuming at a saved command -------------------------------------------------------------------------------

std::shared_ptr<Chapter> ResumeChapter(std::shared_ptr<Command> resumeAt) {
    // count++ and a jump run before the saved position; the resumed section starts with `resumeAt`.
    return MakeChapter("ch", {State("S", {ExprAt("e0", 0, "count++"), JumpAt("j0", 0, "L"),
                                          TextAt("L", 0.5f, "after jump"), WaitAt("wL", 0.5f, "T2"),
                                          std::move(resumeAt), TextAt("T2", 1, "resumed"),
                                          ExprAt("e2", 1, "seen = count"), WaitAt("w2", 1, std::nullopt)}),
                              State("Other", {TextAt("o", 0, "other")})});
}

TEST_F(EngineTest, PlayingStraightThroughRunsEachAssignmentOnce) {
    Start(ResumeChapter(TextAt("T1", 1, "first of section")));
    Tap();
    EXPECT_EQ(Var("count"), "1");
    EXPECT_EQ(Var("seen"), "1");
    EXPECT_EQ(recorder.lastText, "resumed");
}

TEST_F(EngineTest, LoadAtACommandReplaysEarlierAssignmentsAndJumpsWithoutRunningThem) {
    auto chapter = ResumeChapter(TextAt("T1", 1, "first of section"));
    engine().SetChapter(chapter);
    engine().EditVariables()["count"] = "1";  // as restored from the save
    bool ready = false;
    engine().LoadAt(std::string("T2"), [&] { ready = true; });
    EXPECT_TRUE(ready);
    Frames(10);
    EXPECT_EQ(Var("count"), "1");
    EXPECT_EQ(Var("seen"), "1");  // at the saved position: runs
    EXPECT_EQ(recorder.Events(),
              "expr:count++~ jump:L~ text:after jump~ wait:wL~ text:first of section text:resumed expr:seen = count "
              "wait:w2");
    EXPECT_EQ(recorder.lastText, "resumed");
    EXPECT_EQ(engine().Current().CurrentSection(), 2);

    // Resuming there again does the same: nothing counts twice.
    engine().SetChapter(chapter);
    engine().EditVariables()["count"] = "1";
    engine().LoadAt(std::string("T2"));
    Frames(10);
    EXPECT_EQ(Var("count"), "1");
}

TEST_F(EngineTest, LoadAtACommandOfTheFirstSectionReplaysWhatLiesBeforeItAsItPlays) {
    struct Case {
        const char* name;
        std::shared_ptr<Command> flow;  // at 0.5 s, before the saved command in time; leaves for "Other" when it acts
        const char* replayed;
    };
    const Case cases[] = {
        {"a jump", JumpAt("j0", 0.5f, "Other"), "jump:Other~"},
        {"a condition", CondAt("c0", 0.5f, "count == 1", "Other", ""), "cond:count == 1~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed after the saved command, so it stays in the first section; it sorts before it by time.
        auto chapter = MakeChapter("ch", {State("S", {ExprAt("e0", 0, "count++"), TextAt("T1", 1, "saved"),
                                                      ExprAt("e1", 1, "after++"), c.flow}),
                                          State("Other", {TextAt("o", 0, "other")})});

        // Played from the start, the flow command acts.
        Start(chapter);
        Frames(20);
        EXPECT_EQ(recorder.lastText, "other");

        for (int resume = 1; resume <= 2; ++resume) {
            SCOPED_TRACE("resume " + std::to_string(resume));
            engine().SetChapter(chapter);
            engine().EditVariables()["count"] = "1";  // as restored from the save
            recorder.Clear();
            bool ready = false;
            engine().LoadAt(std::string("T1"), [&] { ready = true; });
            EXPECT_TRUE(ready);
            Frames(40);
            EXPECT_EQ(Var("count"), "1");
            EXPECT_EQ(Var("after"), "1");  // at and after the saved command: runs, once
            EXPECT_EQ(recorder.Events(), std::string("expr:count++~ ") + c.replayed + " text:saved expr:after++");
            EXPECT_EQ(recorder.lastText, "saved");
            EXPECT_EQ(engine().Current().CurrentSection(), 0);
            EXPECT_TRUE(engine().IsPlaying());
        }
    }
}

TEST_F(EngineTest, LoadAtAConditionActsOnTheConditionItself) {
    engine().SetChapter(ResumeChapter(CondAt("c2", 1, "count == 1", "Other", "S")));
    engine().EditVariables()["count"] = "1";
    engine().LoadAt(std::string("c2"));
    Frames(3);
    EXPECT_EQ(Var("count"), "1");
    EXPECT_EQ(recorder.lastText, "other");
}

TEST_F(EngineTest, LoadAtTable) {
    struct Case {
        const char* name;
        storage::Text id;
        std::string shown;
        bool loaded;
    };
    const Case cases[] = {
        {"no id: the first state", std::nullopt, "zero", true},
        {"a state id", std::string("Other"), "other", true},
        {"a command of a later section", std::string("t2"), "two", true},
        {"a command of the first section plays from the start", std::string("w0"), "zero", true},
        {"neither", std::string("nowhere"), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.lastText.clear();
        engine().SetChapter(ThreeSectionChapter());
        bool ready = false;
        engine().LoadAt(c.id, [&] { ready = true; });
        EXPECT_TRUE(ready);
        Frames(3);
        EXPECT_EQ(recorder.lastText, c.shown);
        EXPECT_EQ(engine().IsPlaying(), c.loaded);
    }
}

// --- Faults ----------------------------------------------------------------------------------------------------

TEST_F(EngineTest, AModuleThatThrowsIsLoggedAndTheChapterGoesOn) {
    LogCapture log;
    ThrowingModule thrower;
    engine().RegisterModule(&thrower, false, -100);
    Start(MakeChapter("ch", {State("A", {LineAt("a1", 0, "hello")}), State("B", {TextAt("b1", 0, "in B")})}));
    Frames(2);
    Tap();
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1 text:in B");
    EXPECT_GT(thrower.calls, 0);
    EXPECT_GE(log.Count(LogLevel::Error, "Story: a module failed to preload a state: broken module"), 2u);
    EXPECT_GE(log.Count(LogLevel::Error, "Story: a module failed to apply a command"), 2u);
    EXPECT_GE(log.Count(LogLevel::Error, "Story: a module failed to restore a state"), 2u);
    EXPECT_GE(log.Count(LogLevel::Error, "Story: a module failed in its frame step"), 3u);
    engine().UnregisterModule(&thrower);
}

TEST_F(EngineTest, ExpansionToleratesAbsentEntriesAndUnknownCommands) {
    Start(MakeChapter("ch", {State("A", {LineAt("a1", 0, "hello"), nullptr, With<UnknownCommand>("u", 0),
                                         nullptr, LineAt("a2", 0, "again")})}));
    EXPECT_FALSE(engine().IsBusy());
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1");
    EXPECT_EQ(recorder.waitingFor, "u");
    Tap();
    EXPECT_EQ(recorder.Events(), "text:hello wait:a1 text:again wait:a2");
}

// Does nothing; tests override what they need.
class OtherModuleBase : public IEngineModule {
public:
    void SetEnabled(bool) override {}
    void Preload(const CommandList&, resources::IResourceRequests&) override {}
    bool Apply(Timeline&, const std::shared_ptr<Command>&, resources::IResourceSource&) override { return false; }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override {}
    void UpdateModule(Timeline&, float) override {}
};

// --- Resources -------------------------------------------------------------------------------------------------

class ResourceEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        provider = std::make_shared<resources::LocalFileProvider>(root.string());
        resources::ResourceProvider::Replace(provider);
    }
    plotwave::testing::TempDir temp{"engine"};
    const std::filesystem::path& root = temp.Path();
    std::shared_ptr<resources::LocalFileProvider> provider;
};

std::shared_ptr<Chapter> SoundChapter() {
    return MakeChapter("ch", {State("A", {SfxAt("s1", 0, "shared"), SfxAt("s2", 0, "onlyA"), WaitAt("wa", 0, "B")}),
                              State("B", {SfxAt("s3", 0, "shared"), SfxAt("s4", 0, "onlyB")})});
}

TEST_F(ResourceEngineTest, TheNextStateTakesOverWhatItStillNeeds) {
    Start(SoundChapter());
    EXPECT_EQ(recorder.Events(), "sfx:shared=v:shared sfx:onlyA=v:onlyA wait:wa");
    Tap();
    EXPECT_EQ(recorder.Events(), "sfx:shared=v:shared sfx:onlyA=v:onlyA wait:wa sfx:shared=v:shared sfx:onlyB=v:onlyB");
    EXPECT_EQ(CountingLoader::loads["shared"], 1);
    EXPECT_EQ(CountingLoader::unloads["shared"], 0);
    EXPECT_EQ(CountingLoader::unloads["onlyA"], 1);
    EXPECT_EQ(CountingLoader::loads["onlyB"], 1);
    ASSERT_NE(engine().Cache(), nullptr);
    EXPECT_NE(engine().Cache()->Find("shared"), nullptr);
    EXPECT_EQ(engine().Cache()->Find("onlyA"), nullptr);

    // Another provider: the previous cache is released first and everything loads again.
    resources::ResourceProvider::Replace(std::make_shared<resources::LocalFileProvider>(root.string()));
    engine().Jump(std::string("A"));
    EXPECT_EQ(CountingLoader::unloads["shared"], 1);
    EXPECT_EQ(CountingLoader::loads["shared"], 2);
    EXPECT_EQ(CountingLoader::unloads["onlyB"], 1);
}

TEST_F(ResourceEngineTest, WhileAStateLoadsTheEngineIsBusyAndDropsJumps) {
    CountingLoader::Deferred = true;
    engine().SetChapter(SoundChapter());
    bool ready = false;
    engine().LoadAt(std::nullopt, [&] { ready = true; });
    EXPECT_FALSE(ready);
    EXPECT_TRUE(engine().IsBusy());
    EXPECT_FALSE(engine().IsPlaying());
    bool dropped = false;
    engine().Jump(std::string("B"), true, [&] { dropped = true; });
    EXPECT_TRUE(dropped);
    Frames(3);
    EXPECT_EQ(recorder.Events(), "");
    CountingLoader::CompleteDeferred();
    EXPECT_TRUE(ready);
    EXPECT_TRUE(engine().IsPlaying());
    EXPECT_EQ(recorder.Events(), "sfx:shared=v:shared sfx:onlyA=v:onlyA wait:wa");
}

TEST_F(ResourceEngineTest, ResetCancelsALoadingStateAndReleasesItsResources) {
    CountingLoader::Deferred = true;
    engine().SetChapter(SoundChapter());
    bool ready = false;
    engine().LoadAt(std::nullopt, [&] { ready = true; });
    engine().GetFixedVariables()["player"] = "Ann";
    engine().EditVariables()["count"] = "3";
    engine().Reset();
    EXPECT_FALSE(engine().IsBusy());
    EXPECT_FALSE(engine().IsPlaying());
    EXPECT_EQ(engine().GetChapter(), nullptr);
    EXPECT_TRUE(engine().Variables().empty());
    EXPECT_EQ(engine().GetFixedVariables().at("player"), "Ann");
    EXPECT_EQ(CountingLoader::unloads["shared"], 1);
    CountingLoader::CompleteDeferred();  // reports to nothing
    Frames(3);
    EXPECT_FALSE(ready);
    EXPECT_EQ(recorder.Events(), "");
    EXPECT_EQ(CountingLoader::unloads["shared"], 1);
}

TEST_F(ResourceEngineTest, AJumpFromATimelineEventToALoadingStateWaitsForItsResources) {
    auto chapter = MakeChapter("ch", {State("A", {TextAt("t", 0, "in A"), JumpAt("j", 0.5f, "B"),
                                                  TextAt("never", 1, "never")}),
                                      State("B", {SfxAt("s", 0, "late")})});
    Start(chapter);
    CountingLoader::Deferred = true;
    Frames(20);
    EXPECT_TRUE(engine().IsBusy());
    EXPECT_EQ(recorder.Events(), "text:in A jump:B");
    EXPECT_EQ(engine().Current().EntryCount(0), 0);  // the old state's timeline was cleared
    CountingLoader::CompleteDeferred();
    Frames(3);
    EXPECT_FALSE(engine().IsBusy());
    EXPECT_EQ(recorder.Events(), "text:in A jump:B sfx:late=v:late");
}

TEST_F(ResourceEngineTest, BareCommandsReportReadyOnceTheirResourcesHaveLoaded) {
    CountingLoader::Deferred = true;
    int readies = 0;
    engine().SetCommands({SfxAt("s", 0, "late"), TextAt("t", 0, "shown")}, [&] {
        ++readies;
        engine().Jump(std::string("t"));  // plays the prepared commands
    });
    EXPECT_EQ(readies, 0);
    EXPECT_TRUE(engine().IsBusy());
    bool dropped = false;
    engine().SetCommands({TextAt("x", 0, "other")}, [&] { dropped = true; });  // busy: only reports
    EXPECT_TRUE(dropped);
    CountingLoader::CompleteDeferred();
    EXPECT_EQ(readies, 1);
    Frames(3);
    EXPECT_EQ(recorder.Events(), "sfx:late=v:late text:shown");
}

// Resets the engine once, from the operation named by `at`, as a module reacting to a story ending would.
class ResettingModule : public OtherModuleBase {
public:
    std::string at;
    void Preload(const CommandList&, resources::IResourceRequests&) override { Maybe("preload"); }
    bool Apply(Timeline&, const std::shared_ptr<Command>&, resources::IResourceSource&) override {
        Maybe("apply");
        return false;
    }
    void Restore(Timeline&, const CommandList&, resources::IResourceSource&) override { Maybe("restore"); }

private:
    void Maybe(const char* operation) {
        if (at != operation) return;
        at.clear();
        Engine::Instance().Reset();
    }
};

TEST_F(ResourceEngineTest, AModuleThatResetsTheEngineWhileAStateIsPreparedCancelsIt) {
    for (const char* at : {"preload", "apply", "restore"}) {
        for (const bool deferred : {false, true}) {
            SCOPED_TRACE(std::string(at) + (deferred ? ", loads later" : ", loads at once"));
            LogCapture log;
            ResettingModule resetting;
            engine().RegisterModule(&resetting, false, -100);
            engine().SetChapter(SoundChapter());
            resetting.at = at;
            CountingLoader::ResetCounts();  // the previous round's state is released by now
            CountingLoader::Deferred = deferred;
            recorder.Clear();
            bool ready = false;
            engine().LoadAt(std::nullopt, [&] { ready = true; });
            CountingLoader::CompleteDeferred();
            EXPECT_FALSE(engine().IsBusy());
            EXPECT_FALSE(engine().IsPlaying());
            EXPECT_EQ(engine().GetChapter(), nullptr);
            EXPECT_FALSE(ready);  // a cancelled state reports to nothing
            EXPECT_EQ(recorder.Events(), "");
            EXPECT_EQ(log.Count(LogLevel::Error, "Story: loading the resources"), 0u);
            EXPECT_EQ(CountingLoader::loads["shared"], CountingLoader::unloads["shared"]);
            EXPECT_EQ(CountingLoader::loads["onlyA"], CountingLoader::unloads["onlyA"]);

            // The engine goes on as after any reset.
            CountingLoader::Deferred = false;
            Start(SoundChapter());
            EXPECT_EQ(recorder.Events(), "sfx:shared=v:shared sfx:onlyA=v:onlyA wait:wa");
            engine().UnregisterModule(&resetting);
        }
    }
}

class ThrowingLoader : public resources::TypedResourceLoader<int> {
public:
    void Load(const std::vector<std::string>&, std::function<void()>) override {
        throw std::runtime_error("decoder crashed");
    }
    void Unload() override {}
};

// Requests a throwing loader for every voice line.
class VoiceModule : public OtherModuleBase {
public:
    void Preload(const CommandList& commands, resources::IResourceRequests& requests) override {
        for (const auto& command : commands)
            if (dynamic_cast<cmd::audio::PlayVoice*>(command.get())) requests.Add<ThrowingLoader>({"voice"});
    }
};

TEST_F(ResourceEngineTest, ALoaderThatThrowsDoesNotLeaveTheEngineBusy) {
    LogCapture log;
    VoiceModule voices;
    engine().RegisterModule(&voices);
    Start(MakeChapter("ch", {State("A", {With<cmd::audio::PlayVoice>("v", 0), TextAt("t", 0, "still here")})}));
    EXPECT_FALSE(engine().IsBusy());
    EXPECT_EQ(recorder.Events(), "text:still here");
    EXPECT_EQ(log.Count(LogLevel::Error, "Story: loading the resources of a state failed: decoder crashed"), 1u);
    engine().UnregisterModule(&voices);
}

// --- A chapter read from a story file --------------------------------------------------------------------------

TEST_F(ResourceEngineTest, AChapterFileWithAnUnknownCommandTypeLoadsAndPlays) {
    RegisterStoryRecords();
    auto chapter = MakeChapter("file", {State("A", {TextAt("t0", 0, "zero"), WaitAt("w0", 0, "spark"),
                                                    With<cmd::ui::HideText>("spark", 1),
                                                    TextAt("t1", 1, "after spark")})});
    storage::BinaryWriteOptions options;
    options.compression = storage::BinaryCompression::None;
    auto bytes = storage::BinarySerializer::Serialize(*chapter, options);
    ASSERT_TRUE(bytes);
    // Rename the stored type to one that does not exist (same length), and fix the body's checksum.
    const std::string known = "Plotwave.Player.Commands.UI.HideText";
    const std::string unknown = "Plotwave.Player.Commands.UI.Sparkles";
    auto at = std::search(bytes->begin(), bytes->end(), known.begin(), known.end());
    ASSERT_NE(at, bytes->end());
    std::copy(unknown.begin(), unknown.end(), at);
    const uint32_t crc = platform::Zlib::Crc32(std::span<const uint8_t>(*bytes).subspan(14));
    for (int i = 0; i < 4; ++i) (*bytes)[10 + i] = static_cast<uint8_t>(crc >> (8 * i));
    {
        std::ofstream out(root / "chapter.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }

    int results = 0;
    std::shared_ptr<Chapter> loaded;
    StoryFileLoader::LoadChapter("chapter.bin", [&](std::shared_ptr<Chapter> c) {
        ++results;
        loaded = std::move(c);
    });
    ASSERT_EQ(results, 1);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->states.size(), 1u);
    const auto& commands = loaded->states[0]->commands;
    ASSERT_EQ(commands.size(), 4u);
    auto* placeholder = dynamic_cast<UnknownCommand*>(commands[2].get());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->id, "spark");
    EXPECT_FLOAT_EQ(placeholder->startTime, 1);

    Start(loaded);
    EXPECT_TRUE(engine().HasLabel(std::string("spark")));
    Tap();
    EXPECT_EQ(recorder.Events(), "text:zero wait:w0 text:after spark");

    // A file the provider does not have, and a file that is not a container: null, exactly once.
    for (const char* name : {"missing.bin", "junk.bin"}) {
        SCOPED_TRACE(name);
        std::ofstream(root / "junk.bin") << "not a story file";
        results = 0;
        loaded = std::make_shared<Chapter>();
        StoryFileLoader::LoadChapter(name, [&](std::shared_ptr<Chapter> c) {
            ++results;
            loaded = std::move(c);
        });
        EXPECT_EQ(results, 1);
        EXPECT_EQ(loaded, nullptr);
    }
}

// --- Modules, input and variables -----------------------------------------------------------------------------

class OtherModule : public RecordingModule {};

TEST_F(EngineTest, RegistrationKeepsTheFirstOfATypeUnlessReplacedAndOrdersByOrder) {
    RecordingModule second;
    engine().RegisterModule(&second);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder}));
    OtherModule front;
    engine().RegisterModule(&front, false, -100);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&front, &recorder}));
    engine().RegisterModule(&second, true, 0);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&front, &second}));
    engine().UnregisterModule(&front);
    engine().UnregisterModule(&second);
    EXPECT_TRUE(engine().Modules().empty());
}

// Unregisters itself when told of a disable (which is ignored), or in its frame step (which is not).
class LeavingModule : public OtherModule {
public:
    bool leaveOnUpdate = false;
    void SetEnabled(bool enabled) override {
        if (!enabled) Engine::Instance().UnregisterModule(this);
    }
    void UpdateModule(Timeline& timeline, float dt) override {
        OtherModule::UpdateModule(timeline, dt);
        if (leaveOnUpdate) Engine::Instance().UnregisterModule(this);
    }
};

TEST_F(EngineTest, ModulesMayUnregisterWhileTheEngineWalksThem) {
    LeavingModule leaving;
    engine().RegisterModule(&leaving, false, -100);
    engine().SetEnabled(false);
    EXPECT_EQ(engine().Modules().size(), 2u);
    Frames(1);
    EXPECT_TRUE(recorder.updates.empty());  // disabled: no frame steps
    engine().SetEnabled(true);
    leaving.leaveOnUpdate = true;
    Frames(2);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder}));
    EXPECT_EQ(leaving.updates.size(), 1u);
    EXPECT_EQ(recorder.updates.size(), 2u);
}

// Registers `other` when told of an enable.
class JoiningModule : public OtherModule {
public:
    IEngineModule* other = nullptr;
    void SetEnabled(bool enabled) override {
        if (enabled && other) Engine::Instance().RegisterModule(static_cast<OtherModule*>(other));
    }
};

TEST_F(EngineTest, RegistrationsAreIgnoredFromADisableUntilTheModulesAreToldOfTheEnable) {
    OtherModule late;
    JoiningModule joining;
    joining.other = &late;
    engine().RegisterModule(&joining);
    engine().RegisterExtraCommand<cmd::audio::PlayVoice>({}, {});
    ASSERT_EQ(engine().Modules().size(), 3u);
    engine().SetEnabled(false);

    // While disabled: nothing joins; an extra command registration only removes the earlier one.
    engine().RegisterModule(&late);
    EXPECT_EQ(engine().RegisterExtraInput([](int, int, int, int) { return true; }), 0);
    engine().RegisterExtraCommand<cmd::audio::PlayVoice>({}, {});
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder, &joining}));
    // A module may still leave (it may be going away).
    engine().UnregisterModule(&joining);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder}));
    engine().RegisterModule(&joining);
    EXPECT_EQ(engine().Modules().size(), 1u);

    // Modules told of the enable cannot register yet; afterwards they can.
    engine().SetEnabled(true);
    engine().RegisterModule(&joining);
    engine().SetEnabled(false);
    engine().SetEnabled(true);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder, &joining}));
    engine().RegisterModule(&late);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&recorder, &joining, &late}));
    engine().UnregisterModule(&late);
    engine().UnregisterModule(&joining);
}

// Takes every tap and records it.
class TapModule : public OtherModule {
public:
    int taps = 0;
    bool take = true;
    bool OnInput(int, int, int, int) override {
        ++taps;
        return take;
    }
};

TEST_F(EngineTest, TapRouting) {
    TapModule front;
    engine().RegisterModule(&front, false, -100);
    int extraTaps = 0;
    const int token = engine().RegisterExtraInput([&](int, int, int, int) {
        ++extraTaps;
        return true;
    });
    EXPECT_NE(token, 0);
    EXPECT_EQ(engine().RegisterExtraInput([](int, int, int, int) { return true; }), 0);  // one at a time

    struct Case {
        const char* name;
        float x;
        bool overUi;
        bool blocks;
        bool frontTakes;
        int frontTaps;
        int extraTaps;
    };
    const Case cases[] = {
        {"the first module takes it", 10, false, false, true, 1, 0},
        {"passed on when not taken", 10, false, false, false, 1, 1},
        {"at x equal to the screen width", 640, false, false, true, 0, 0},
        {"over the user interface", 10, true, false, true, 0, 0},
        {"while a module blocks input", 10, false, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        front.taps = 0;
        extraTaps = 0;
        front.take = c.frontTakes;
        tapX = c.x;
        overUi = c.overUi;
        recorder.blocks = c.blocks;
        Tap();
        EXPECT_EQ(front.taps, c.frontTaps);
        EXPECT_EQ(extraTaps, c.extraTaps);
    }
    engine().UnregisterExtraInput(token);
    engine().UnregisterExtraInput(12345);
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&front, &recorder}));
    engine().UnregisterModule(&front);
}

// Records the auto-mode calls; throws first when `fails`.
class AutoModule : public OtherModule, public IAutoModeModule {
public:
    bool fails = false;
    std::vector<std::string> calls;
    void SetAutoMode(bool on, bool tapStops, bool staysOff) override {
        if (fails) throw std::runtime_error("auto broke");
        calls.push_back(std::string(on ? "on" : "off") + (tapStops ? "+tap" : "") + (staysOff ? "+stays" : ""));
    }
};
class OtherAutoModule : public AutoModule {};

TEST_F(EngineTest, AutoModeReachesEveryAutoModuleEvenAfterOneFails) {
    engine().SetAutoMode(true);  // none registered: nothing happens
    LogCapture log;
    AutoModule broken;
    broken.fails = true;
    OtherAutoModule content;
    engine().RegisterModule(&broken, false, -100);
    engine().RegisterModule(&content, false, -100);
    engine().SetAutoMode(true);
    engine().SetAutoMode(false, true, true);
    EXPECT_EQ(content.calls, (std::vector<std::string>{"on+tap+stays", "off+tap+stays"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "Story: a module failed to set the auto mode: auto broke"), 2u);
    Frames(2);  // the walks after it still work
    EXPECT_EQ(content.updates.size(), 2u);
    engine().UnregisterModule(&broken);
    engine().UnregisterModule(&content);
}

// Hears the settings and records them; `removes` leaves the engine when it hears them.
class SettingsModule : public OtherModule, public ISettingsListener {
public:
    std::vector<std::string> heard;
    IEngineModule* removes = nullptr;
    void ApplySettings(const storage::PlaybackSettings& settings) override {
        heard.push_back("volume " + std::to_string(settings.mainVolume).substr(0, 4));
        if (removes) Engine::Instance().UnregisterModule(removes);
    }
};
class RemovingSettingsModule : public SettingsModule {};

TEST_F(EngineTest, SideInterfacesAreTheModulesOwnEvenWhenRegisteredThroughItsBase) {
    SettingsModule listener;
    engine().RegisterModule(static_cast<IEngineModule*>(&listener));  // the type says nothing of the settings
    storage::PlaybackSettings settings;
    settings.mainVolume = 0.25f;
    engine().ApplySettings(nullptr);
    engine().ApplySettings(&settings);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"volume 0.25"}));

    // One removed by an earlier module in the same walk is skipped.
    RemovingSettingsModule remover;
    remover.removes = &listener;
    engine().RegisterModule(&remover, false, -100);
    settings.mainVolume = 0.5f;
    engine().ApplySettings(&settings);
    EXPECT_EQ(remover.heard, (std::vector<std::string>{"volume 0.50"}));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"volume 0.25"}));
    EXPECT_EQ(engine().Modules(), (std::vector<IEngineModule*>{&remover, &recorder}));
    engine().UnregisterModule(&remover);
}

TEST_F(EngineTest, VariableListenersHearOfRealChangesOnly) {
    engine().EditVariables();
    Frames(1);
    EXPECT_EQ(recorder.variableNotices, 0);
    engine().EditVariables()["a"] = "1";
    engine().EditVariables().erase("a");
    Frames(1);
    EXPECT_EQ(recorder.variableNotices, 0);
    engine().EditVariables()["a"] = "1";
    Frames(2);
    EXPECT_EQ(recorder.variableNotices, 1);
    engine().ExecuteOnce(nullptr, "a = 2");
    Frames(1);
    EXPECT_EQ(recorder.variableNotices, 2);
    // The save store's copy.
    auto copy = engine().CopyVariables();
    ASSERT_NE(copy.Find("a"), nullptr);
    EXPECT_EQ(*copy.Find("a"), "2");
}

TEST_F(EngineTest, ExecuteOnceRunsOncePerCommandPerEntryIntoItsState) {
    auto expression = ExprAt("e", 0, "n++");
    Start(MakeChapter("ch", {State("S", {expression, TextAt("t", 0, "x"), WaitAt("w", 0, "S")})}));
    EXPECT_EQ(Var("n"), "1");
    engine().ExecuteOnce(expression.get(), "n++");
    EXPECT_EQ(Var("n"), "1");
    Tap();  // enters S again
    EXPECT_EQ(Var("n"), "2");
}

TEST_F(EngineTest, ChoicesWithoutAPurchaseIdAreNamedByStateGroup) {
    auto choice = [](std::string purchase) {
        auto c = std::make_shared<cmd::ui::Choice>();
        if (!purchase.empty()) c->purchaseID = purchase;
        return c;
    };
    auto a1 = choice(""), kept = choice("shop_item"), c1 = choice("");
    auto a2 = std::make_shared<cmd::ui::PremiumChoice>();
    auto chapter = MakeChapter("X", {State("A", {a1, kept, a2}), State("B", {TextAt("t", 0, "t")}),
                                     State("C", {c1})});
    engine().SetChapter(chapter);
    EXPECT_EQ(a1->purchaseID, "choice_X_0_0");
    EXPECT_EQ(a2->purchaseID, "choice_X_0_1");
    EXPECT_EQ(kept->purchaseID, "shop_item");
    EXPECT_EQ(c1->purchaseID, "choice_X_1_0");
}

TEST_F(EngineTest, ExtraCommandsApplyOncePerIdPerState) {
    std::vector<std::string> preloaded, applied;
    engine().RegisterExtraCommand<cmd::audio::PlayVoice>(
        [&](cmd::audio::PlayVoice& c) { preloaded.push_back(c.id.value_or("")); },
        [&](cmd::audio::PlayVoice& c) { applied.push_back(c.id.value_or("")); });
    Start(MakeChapter("ch", {State("S", {With<cmd::audio::PlayVoice>("v", 0), WaitAt("w", 0, "t"),
                                          TextAt("t", 1, "x"), WaitAt("w2", 1, "w")})}));
    Frames(3);
    EXPECT_EQ(applied, (std::vector<std::string>{"v"}));  // the time-0 entries fire twice on entry, it applies once
    Tap();
    engine().Jump(std::string("v"));  // back to the first section: the modules restore, and it applies again
    Frames(3);
    EXPECT_EQ(preloaded, (std::vector<std::string>{"v"}));
    EXPECT_EQ(applied, (std::vector<std::string>{"v", "v"}));
}

TEST_F(EngineTest, AJumpWaitingForItsFiringStillReportsWhenAResetDropsIt) {
    int readies = 0;
    engine().RegisterExtraCommand<cmd::audio::PlayVoice>({}, [&](cmd::audio::PlayVoice&) {
        engine().Jump(std::string("B"), true, [&] { ++readies; });  // waits for the firing to return
        engine().Reset();
    });
    Start(MakeChapter("ch", {State("A", {With<cmd::audio::PlayVoice>("v", 0)}), State("B", {TextAt("b", 0, "b")})}));
    Frames(3);
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(engine().GetChapter(), nullptr);
    EXPECT_FALSE(engine().IsPlaying());
    EXPECT_EQ(recorder.Events(), "");
}

TEST_F(EngineTest, BareCommandListsAndSpans) {
    bool ready = false;
    engine().SetCommands({TextAt("a", 0, "first"), TextAt("b", 2, "second")}, [&] { ready = true; });
    EXPECT_TRUE(ready);
    EXPECT_EQ(engine().GetChapter(), nullptr);
    EXPECT_EQ(recorder.Events(), "");  // prepared, not current
    engine().Jump(std::string("b"));  // in the first section: it plays from the start
    Frames(70);
    EXPECT_EQ(recorder.Events(), "text:first text:second");
    EXPECT_TRUE(engine().HasLabel(std::string("a")));

    // A span restarts the chapter's first state and plays only part of it.
    Start(MakeChapter("ch", {State("S", {TextAt("a", 0, "first"), TextAt("b", 2, "second")})}));
    recorder.Clear();
    engine().SetSpan(0, 1, false);
    engine().SetPaused(false);
    Frames(90);
    EXPECT_EQ(recorder.Events().find("second"), std::string::npos);
    EXPECT_EQ(engine().Current().GetEndTime(), 999);
}

TEST_F(EngineTest, TheEngineHostStepsTheEngineWithTheWorldsFrames) {
    platform::ScopedWorld world;
    auto* host = world->CreateObject("Engine")->AddComponent<EngineHost>();
    EXPECT_EQ(EngineHost::Active(), host);
    world->Loop().Step(kFrame);
    world->Loop().Step(kFrame);
    EXPECT_EQ(recorder.updates.size(), 2u);
    host->SetEnabled(false);
    world->Loop().Step(kFrame);
    EXPECT_EQ(recorder.updates.size(), 2u);
    EXPECT_EQ(EngineHost::Active(), nullptr);
}

}  // namespace
}  // namespace plotwave::story
