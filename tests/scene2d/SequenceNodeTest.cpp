// The flip-book node: which frame shows at which time, looping or once, and its edge cases.
#include "scene2d/nodes/SequenceNode.h"

#include "SceneTestSupport.h"

namespace plotwave::scene2d::test {
namespace {

// Builds sequences of fake leaves and reads back which of them are visible. Tests move time only
// through `Update`, so each expected frame follows from the delays and the sum of the steps.
class SequenceNodeTest : public SceneFixture {
protected:
    // A sequence "seq" of leaf frames f0, f1 … with these delays, built under the rig.
    SequenceNodeInstance* MakeSequence(std::vector<float> delays, bool loop, std::vector<std::string> ids = {}) {
        auto d = std::make_shared<SequenceNode::Description>();
        d->id = "seq";
        d->loop = loop;
        for (size_t i = 0; i < delays.size(); ++i) {
            // An index beyond the end of `ids` falls back to "f" and its number, so most tests
            // pass only delays.
            d->AddFrame(Leaf(i < ids.size() ? ids[i] : "f" + std::to_string(i)), delays[i]);
        }
        Build(d);
        return dynamic_cast<SequenceNodeInstance*>(Node("seq"));
    }
    // The ids of the frame nodes shown now, joined by ",".
    std::string Shown(SequenceNodeInstance& sequence) {
        std::string shown;
        for (const auto& child : sequence.Children()) {
            auto* leaf = dynamic_cast<FakeLeaf*>(child.get());
            if (!leaf || !leaf->visible_) continue;
            // A leaf is named by asking the sequence for each known id and comparing pointers. A
            // visible frame whose id is not in this list goes unreported, so a test with new ids
            // must add them here.
            for (const char* id : {"f0", "f1", "f2", "same"}) {
                if (sequence.FindChild(id) == leaf) shown += (shown.empty() ? "" : ",") + std::string(id);
            }
        }
        return shown;
    }
};

TEST_F(SequenceNodeTest, ShowsTheFrameWhoseIntervalHoldsTheTime) {
    struct Case {
        bool loop;
        float time;
        const char* shown;
    } cases[] = {
        {true, 0.05f, "f0"}, {true, 0.15f, "f1"}, {true, 0.35f, "f2"}, {true, 0.65f, "f0"}, {true, 1.0f, "f2"},
        {false, 0.05f, "f0"}, {false, 0.35f, "f2"}, {false, 0.65f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.loop ? "looping" : "once") << " at " << c.time);
        SequenceNodeInstance* sequence = MakeSequence({0.1f, 0.2f, 0.3f}, c.loop);
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(Shown(*sequence), "") << "every frame starts hidden";
        EXPECT_FLOAT_EQ(sequence->Total(), 0.6f);
        sequence->Update(c.time);
        EXPECT_EQ(Shown(*sequence), c.shown);
        // Removes the sequence so the next row builds a new one at time 0 instead of reusing this
        // one.
        rig->Prune({});
    }
}

TEST_F(SequenceNodeTest, FramesStartHiddenWhenAddedDirectly) {
    SequenceNodeInstance* sequence = MakeSequence({}, true);
    auto* frame = sequence->NewChild<TransformNodeInstance>(std::string("frame"));
    EXPECT_FALSE(frame->Visible());
}

// Covers hiding after the end and hiding in the middle, at 0.15; both put the time back to 0.
TEST_F(SequenceNodeTest, AOneShotSequenceRestartsWhenHiddenOrShown) {
    SequenceNodeInstance* sequence = MakeSequence({0.1f, 0.2f, 0.3f}, false);
    sequence->Update(0.65f);
    EXPECT_EQ(Shown(*sequence), "");
    sequence->SetVisible(false);
    EXPECT_EQ(sequence->Time(), 0);
    sequence->SetVisible(true);
    sequence->Update(0.05f);
    EXPECT_EQ(Shown(*sequence), "f0");
    sequence->Update(0.1f);
    sequence->SetVisible(false);
    EXPECT_EQ(sequence->Time(), 0);
    // This is the node's own `Shown`, not the fixture's helper of the same name.
    EXPECT_FALSE(sequence->Shown());
}

TEST_F(SequenceNodeTest, ALoopingSequenceKeepsItsTimeAndAdvancesWhileHidden) {
    SequenceNodeInstance* sequence = MakeSequence({0.1f, 0.2f, 0.3f}, true);
    sequence->Update(0.15f);
    sequence->SetVisible(false);
    // Still counted while hidden: 0.15 + 0.2 = 0.35.
    sequence->Update(0.2f);
    EXPECT_FLOAT_EQ(sequence->Time(), 0.35f);
    sequence->SetVisible(true);
    EXPECT_FLOAT_EQ(sequence->Time(), 0.35f);
}

// The total is 0.0008, too short to wrap by, so the time is held at 0, which lies inside f0's
// interval.
TEST_F(SequenceNodeTest, ATotalBelowAMillisecondStaysAtTimeZero) {
    SequenceNodeInstance* sequence = MakeSequence({0.0004f, 0.0004f}, true);
    sequence->Update(0.5f);
    EXPECT_EQ(sequence->Time(), 0);
    EXPECT_EQ(Shown(*sequence), "f0");
    rig->Prune({});

    // With no delay the intervals are empty, so not even time 0 falls inside one.
    sequence = MakeSequence({0, 0}, true);
    sequence->Update(0.5f);
    EXPECT_EQ(Shown(*sequence), "") << "a frame of delay 0 never shows";
}

TEST_F(SequenceNodeTest, NoFramesShowsNothing) {
    SequenceNodeInstance* sequence = MakeSequence({}, true);
    EXPECT_EQ(sequence->Total(), 0);
    sequence->Update(1);
    EXPECT_EQ(sequence->ChildCount(), 0u);
    // Built without the fixture and with null pointers, so an update with no frames must not touch
    // them.
    SequenceNodeInstance loose(std::string("loose"), nullptr, nullptr, false);
    loose.Update(1);
    EXPECT_EQ(loose.Total(), 0);
}

// The two entries share one child. At 0.15 the second entry is current, and hiding the first
// entry's node must not hide the one just shown.
TEST_F(SequenceNodeTest, TwoFramesWithOneIdShowTheSameChild) {
    SequenceNodeInstance* sequence = MakeSequence({0.1f, 0.1f}, true, {"same", "same"});
    EXPECT_EQ(sequence->ChildCount(), 1u);
    sequence->Update(0.05f);
    EXPECT_EQ(Shown(*sequence), "same");
    sequence->Update(0.1f);
    EXPECT_EQ(Shown(*sequence), "same");
}

}  // namespace
}  // namespace plotwave::scene2d::test
