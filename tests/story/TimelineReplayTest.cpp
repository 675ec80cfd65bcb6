#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "story/Timeline.h"

namespace plotwave::story {
namespace {

// Three sections: a0@0 a1@1 | b0@1 b1@2 b2@2 | c0@3. Each entry records its name, with "~" when replayed.
struct ReplayFixture {
    Timeline timeline;
    std::vector<std::string> log;

    ReplayFixture() {
        auto add = [this](const char* id, float time) {
            timeline.AddEvent(std::string(id), time, [this, id](float) {
                log.push_back(std::string(id) + (timeline.IsReplaying() ? "~" : ""));
            });
        };
        add("a0", 0);
        add("a1", 1);
        timeline.AddStop();
        add("b0", 1);
        add("b1", 2);
        add("b2", 2);
        timeline.AddStop();
        add("c0", 3);
    }
    std::string Joined() const {
        std::string all;
        for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
        return all;
    }
};

TEST(TimelineReplayTest, SeeksReplayWhatLiesBeforeTheirTarget) {
    struct Case {
        const char* name;
        bool playFirst;  // play the first section through before seeking
        const char* target;
        bool play;
        const char* expected;
    };
    const Case cases[] = {
        {"a fresh timeline sought to a later section", false, "b1", true, "a0~ a1~ b0~ b1 b2"},
        {"the rest of a playing section is finished live", true, "c0", true, "a0 a1 b0~ b1~ b2~ c0"},
        {"back to an earlier section", true, "a1", false, "a0 a1 a0~ a1"},
        {"within the playing section", true, "a1", true, "a0 a1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayFixture f;
        if (c.playFirst) {
            f.timeline.Advance(1.0f);
        }
        f.timeline.Seek(std::string_view(c.target), c.play);
        EXPECT_EQ(f.Joined(), c.expected);
        EXPECT_FALSE(f.timeline.IsReplaying());
    }
}

TEST(TimelineReplayTest, ReplayUntilReplaysTheCurrentSectionUpToItsTargetAsItPlays) {
    struct Case {
        const char* name;
        const char* target;
        std::function<void(Timeline&)> play;
        const char* expected;
    };
    const Case cases[] = {
        {"played through", "a1", [](Timeline& t) { t.Advance(5); }, "a0~ a1"},
        {"frame by frame", "a1", [](Timeline& t) { t.Advance(0.5f); t.Advance(0.5f); t.Advance(0.5f); }, "a0~ a1"},
        {"skipped to the stop", "a1", [](Timeline& t) { t.SkipToStop(); }, "a0~ a1"},
        {"a target at the start has nothing before it", "a0", [](Timeline& t) { t.Advance(5); }, "a0 a1"},
        {"a target in another section", "b1", [](Timeline& t) { t.Advance(5); }, "a0 a1"},
        {"ended by a seek", "a1",
         [](Timeline& t) {
             t.Seek(std::string_view("a0"), false);
             t.Advance(5);
         },
         "a0 a0 a1"},
        {"over once its target is reached", "a1",
         [](Timeline& t) {
             t.Advance(5);
             t.SetSpeed(-1);
             t.Advance(0.5f);
         },
         "a0~ a1 a0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayFixture f;
        f.timeline.ReplayUntil(c.target);
        c.play(f.timeline);
        EXPECT_EQ(f.Joined(), c.expected);
        EXPECT_FALSE(f.timeline.IsReplaying());
    }
}

TEST(TimelineReplayTest, PlayingIsNeverAReplay) {
    ReplayFixture f;
    f.timeline.Advance(5);
    f.timeline.SkipToStop();
    EXPECT_EQ(f.Joined(), "a0 a1");
}

}  // namespace
}  // namespace plotwave::story
