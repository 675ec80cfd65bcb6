#include "story/Transcript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "resources/ResourceCache.h"
#include "storage/UserDataStore.h"
#include "story/EngineTestSupport.h"
#include "story/RichText.h"

namespace plotwave::story {
namespace {

using namespace test;

std::shared_ptr<cmd::ui::Text> Line(std::string speaker, std::string text, bool untyped = false) {
    auto command = With<cmd::ui::Text>("", 0);
    command->speaker = std::move(speaker);
    command->text = std::move(text);
    command->disableTyping = untyped;
    return command;
}

class TranscriptTest : public ::testing::Test {
protected:

    // Shows the lines one after the other, as a state's timeline reaches them.
    void Show(Transcript& transcript, const std::vector<std::shared_ptr<cmd::ui::Text>>& lines) {
        Timeline timeline;
        for (const auto& line : lines) EXPECT_FALSE(transcript.Apply(timeline, line, cache));
        timeline.Advance(1);
    }
    // The next state is prepared: its Preload, then the Restore of its time-0 event.
    void NextState(Transcript& transcript) {
        Timeline timeline;
        transcript.Preload({}, cache);
        transcript.Restore(timeline, {}, cache);
    }

    plotwave::testing::TempDir folder;
    storage::UserDataStore::Scoped store{storage::UserDataStore(folder.Path())};
    Engine::Scoped scopedEngine;
    resources::ResourceCache cache;
};

TEST_F(TranscriptTest, LinesNameTheirSpeakerAfterVariableSubstitution) {
    Engine::Instance().EditVariables()["hero"] = "Mia";
    Transcript transcript;
    Show(transcript, {Line("Ann", "Hello."), Line("", "Rain falls."),
                      Line("<variable hero/>", "I am <variable hero/>."), Line("", "<b>Bold</b> stays")});
    EXPECT_EQ(transcript.GetText(), "Ann: Hello.\nRain falls.\nMia: I am Mia.\n<b>Bold</b> stays\n");
}

TEST_F(TranscriptTest, ARepeatedUntypedLineIsRecordedOnce) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<cmd::ui::Text>> lines;
        const char* recorded;
    };
    const Case cases[] = {
        {"untyped twice", {Line("", "again", true), Line("", "again", true)}, "again\n"},
        {"typed twice", {Line("", "again"), Line("", "again")}, "again\nagain\n"},
        {"typed, then the same untyped", {Line("", "again"), Line("", "again", true)}, "again\n"},
        {"untyped, another, untyped", {Line("", "a", true), Line("", "b"), Line("", "a", true)}, "a\nb\na\n"},
        {"the same untyped text by another speaker", {Line("Ann", "hm", true), Line("Bob", "hm", true)}, "Ann: hm\n"},
    };
    for (const Case& c : cases) {
        Transcript transcript;
        Show(transcript, c.lines);
        EXPECT_EQ(transcript.GetText(), c.recorded) << c.name;
    }
}

TEST_F(TranscriptTest, SaveKeepsOnlyThePreviousStatesLines) {
    Transcript transcript;
    transcript.Open("en/backlog-1.txt");
    Show(transcript, {Line("Ann", "first state")});
    ASSERT_TRUE(transcript.Save());
    EXPECT_EQ(storage::UserDataStore::ReadText("en/backlog-1.txt").value_or("<none>"), "");

    NextState(transcript);
    Show(transcript, {Line("Ann", "second state")});
    ASSERT_TRUE(transcript.Save());
    EXPECT_EQ(storage::UserDataStore::ReadText("en/backlog-1.txt").value_or("<none>"), "Ann: first state\n");
    EXPECT_EQ(transcript.GetText(), "Ann: first state\nAnn: second state\n");

    // Opened again, the stored lines come back; pending lines stay where they are.
    Transcript reopened;
    Show(reopened, {Line("", "pending")});
    reopened.Open("en/backlog-1.txt");
    EXPECT_EQ(reopened.GetText(), "Ann: first state\npending\n");
}

TEST_F(TranscriptTest, RestoreDropsPendingLinesAndClearLeavesTheFileUntilSave) {
    Transcript transcript;
    transcript.Open("backlog.txt");
    Show(transcript, {Line("", "one")});
    NextState(transcript);
    Show(transcript, {Line("", "two")});
    Timeline timeline;
    transcript.Restore(timeline, {}, cache);  // the position is restored: its lines are recorded again
    EXPECT_EQ(transcript.GetText(), "one\n");
    ASSERT_TRUE(transcript.Save());

    transcript.Clear();
    EXPECT_EQ(transcript.GetText(), "");
    EXPECT_EQ(storage::UserDataStore::ReadText("backlog.txt").value_or("<none>"), "one\n");
    ASSERT_TRUE(transcript.Save());
    EXPECT_EQ(storage::UserDataStore::ReadText("backlog.txt").value_or("<none>"), "");
}

TEST_F(TranscriptTest, AMissingFileOpensEmpty) {
    Transcript transcript;
    Show(transcript, {Line("", "before")});
    NextState(transcript);
    transcript.Open("never-written.txt");
    EXPECT_EQ(transcript.GetText(), "");
    // A name the store refuses opens empty too, and cannot be saved.
    transcript.Open("../outside.txt");
    EXPECT_EQ(transcript.GetText(), "");
    EXPECT_FALSE(transcript.Save());
}

TEST_F(TranscriptTest, WrappedLinesLoseTheirTagsAndBreakAtWrapWidth) {
    Transcript transcript;
    transcript.SetWrapLines(true);
    const std::string forty = "abcdefghijklmnopqr" "<color=#ff0000>stuvwxyzABCDEFGHIJ</color>" "KLMN";
    ASSERT_EQ(RichText(forty).GetPlainText().size(), 40u);
    Show(transcript, {Line("", forty), Line("", "short")});
    EXPECT_EQ(transcript.GetText(), "abcdefghijklmnopqr\nstuvwxyzABCDEFGHIJ\nKLMN\nshort\n");
}

TEST_F(TranscriptTest, PlayedThroughTheEngineEachStatesLinesAreCommittedOnce) {
    RecordingModule recorder;  // shows the lines and waits for taps
    bool tap = false;
    Engine& engine = Engine::Instance();
    engine.RegisterModule(&recorder);
    engine.SetPointerSource([&] {
        PointerFrame frame;
        frame.pressedThisFrame = std::exchange(tap, false);
        frame.screenWidth = frame.screenHeight = 100;
        return frame;
    });
    auto transcript = std::make_shared<Transcript>();
    engine.RegisterModule(std::make_shared<Transcript>(), true, 0);
    engine.RegisterModule(transcript, true, 0);  // replaces the earlier transcript
    ASSERT_EQ(engine.Modules().size(), 2u);
    transcript->Open("backlog.txt");

    auto speaking = [](std::string id, float time, std::string text) {
        auto line = TextAt(std::move(id), time, std::move(text));
        line->speaker = "Ann";
        return line;
    };
    engine.SetChapter(MakeChapter("ch", {State("A", {speaking("a1", 0, "one"), WaitAt("w1", 0, "a2"),
                                                      speaking("a2", 1, "two"), WaitAt("w2", 1, "B")}),
                                         State("B", {speaking("b1", 0, "three"), WaitAt("w3", 0, std::nullopt)})}));
    engine.LoadAt(std::nullopt);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) engine.Step(1.0f / 30);
    };
    frames(3);
    tap = true;
    frames(3);
    EXPECT_EQ(transcript->GetText(), "Ann: one\nAnn: two\n");
    tap = true;
    frames(3);
    EXPECT_EQ(transcript->GetText(), "Ann: one\nAnn: two\nAnn: three\n");
    ASSERT_TRUE(transcript->Save());
    EXPECT_EQ(storage::UserDataStore::ReadText("backlog.txt").value_or("<none>"), "Ann: one\nAnn: two\n");
    engine.UnregisterModule(&recorder);
}

}  // namespace
}  // namespace plotwave::story
