#include "story/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace plotwave::story {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Records what fired, in order: "name" for events, "name=value" when the value matters.
struct Recorder {
    std::vector<std::string> log;
    std::vector<float> values;

    Timeline::Action Event(std::string name) {
        return [this, name](float value) {
            log.push_back(name);
            values.push_back(value);
        };
    }
    std::string Joined() const {
        std::string out;
        for (const auto& entry : log) out += (out.empty() ? "" : " ") + entry;
        return out;
    }
    void Reset() {
        log.clear();
        values.clear();
    }
};

// --- time conversion -------------------------------------------------------------------------------------------

TEST(TimelineTimeTest, SecondsToMillisecondsTruncatesTheSinglePrecisionProduct) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float seconds;
        int32_t ms;
    };
    const Case cases[] = {
        {1.0f, 999},      {0.5f, 499},     {0.3f, 300},   {1.0f / 30.0f, 33}, {0.0f, 0},    {2.5f, 2499},
        {-1.0f, -999},    {0.0005f, 0},    {0.001f, 1},   {inf, std::numeric_limits<int32_t>::min()},
        {-inf, std::numeric_limits<int32_t>::min()},      {std::nanf(""), 0},
        {3.0e6f, std::numeric_limits<int32_t>::max()},    {-3.0e6f, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsToMs(c.seconds), c.ms) << c.seconds << " s";
    EXPECT_EQ(MsToSeconds(999), 999.0f * 0.001f);
    EXPECT_EQ(MsToSeconds(-1), -0.001f);
}

// --- building and playing --------------------------------------------------------------------------------------

TEST(TimelineTest, EventAtOneSecondFiresOnTheFirstAdvanceWithNoLateness) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent("a", 1.0f, r.Event("a"));
    EXPECT_EQ(timeline.SectionEnd(0), 999);
    EXPECT_TRUE(timeline.IsFresh());
    timeline.Advance(1.0f);
    ASSERT_EQ(r.Joined(), "a");
    EXPECT_EQ(r.values[0], 0.0f);
    EXPECT_FALSE(timeline.IsFresh());
    EXPECT_EQ(timeline.CurrentTimeMs(), 999);
}

TEST(TimelineTest, FreshTimelineFiresEventsAtTimeZeroAndReportsLateness) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.0f, r.Event("zero"));
    timeline.AddEvent({}, 0.1f, r.Event("early"));
    timeline.AddEvent({}, 2.0f, r.Event("end"));
    timeline.Advance(0.5f);
    EXPECT_EQ(r.Joined(), "zero early");
    EXPECT_FLOAT_EQ(r.values[0], 0.499f);
    EXPECT_FLOAT_EQ(r.values[1], static_cast<float>(499 - SecondsToMs(0.1f)) * 0.001f);
}

TEST(TimelineTest, EqualTimesFireInInsertionOrderAndLaterLerpsAfterThem) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.5f, r.Event("first"));
    timeline.AddLerp({}, 0.5f, 1.0f, r.Event("lerp"));
    timeline.AddEvent({}, 0.2f, r.Event("earlier"));
    timeline.AddEvent({}, 0.5f, r.Event("second"));
    timeline.AddLerp({}, 0.5f, 1.0f, r.Event("later-lerp"));
    timeline.Advance(0.6f);
    EXPECT_EQ(r.Joined(), "earlier first lerp second later-lerp");
}

TEST(TimelineTest, LerpShorterThanAMillisecondBecomesAnEventPassingOne) {
    Timeline timeline;
    Recorder r;
    timeline.AddLerp("short", 0.2f, 0.0005f, r.Event("short"));
    timeline.AddEasedLerp({}, 0.2f, 0.0f, EaseType::OutExpo, r.Event("eased"));
    EXPECT_EQ(timeline.SectionEnd(0), SecondsToMs(0.2f));
    EXPECT_TRUE(timeline.HasEvent("short"));
    timeline.Advance(0.1f);
    EXPECT_TRUE(r.log.empty());
    timeline.Advance(0.2f);
    ASSERT_EQ(r.Joined(), "short eased");
    EXPECT_EQ(r.values[0], 1.0f);
    EXPECT_EQ(r.values[1], 1.0f - std::ldexp(1.0f, -10));
    timeline.Advance(0.2f);
    EXPECT_EQ(r.log.size(), 2u);
}

TEST(TimelineTest, LerpAtTheSectionEndStopsAtItsLastWholeMillisecond) {
    Timeline timeline;
    Recorder r;
    timeline.AddLerp({}, 1.0f, 1.0f, r.Event("lerp"));
    EXPECT_EQ(timeline.SectionEnd(0), 1998);

    timeline.SetTime(1.5f);
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r.values.back(), 0.5f);

    Timeline other;
    Recorder s;
    other.AddLerp({}, 1.0f, 1.0f, s.Event("lerp"));
    other.Advance(0.5f);
    EXPECT_TRUE(s.values.empty());
    other.Advance(2.5f);
    ASSERT_EQ(s.values.size(), 1u);
    // 0.001 × 999 in single precision: just short of 1, which it reaches only when fired for a time after its end.
    EXPECT_EQ(s.values[0], 0.001f * 999.0f);
    EXPECT_LT(s.values[0], 1.0f);
    EXPECT_EQ(other.CurrentTimeMs(), 1998);
    other.Advance(1.0f);
    EXPECT_EQ(s.values.size(), 1u);
}

TEST(TimelineTest, LerpReachesOneWhenTheSectionRunsOnPastIt) {
    Timeline timeline;
    Recorder r;
    timeline.AddLerp({}, 0.0f, 1.0f, r.Event("lerp"));
    timeline.AddEvent({}, 3.0f, r.Event("later"));
    timeline.Advance(0.5f);
    timeline.Advance(0.6f);  // 499 → 1098: the lerp's range (…, 999] is touched from 499
    EXPECT_EQ(r.values.back(), 1.0f);
    const size_t fired = r.values.size();
    timeline.Advance(0.5f);  // entirely after the lerp
    EXPECT_EQ(r.values.size(), fired);
}

TEST(TimelineTest, EasedLerpPassesTheCurvedProgress) {
    Timeline timeline;
    Recorder r;
    timeline.AddEasedLerp({}, 0.0f, 1.0f, EaseType::InQuad, r.Event("quad"));
    timeline.AddEasedLerp({}, 0.0f, 1.0f, static_cast<EaseType>(99), r.Event("unknown"));
    timeline.SetTime(0.5f);  // 499 ms, progress 0.499
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_FLOAT_EQ(r.values[0], 0.499f * 0.499f);
    EXPECT_FLOAT_EQ(r.values[1], 0.499f);
}

TEST(TimelineTest, OrderedLerpsRunAgainAfterAllOthersInAscendingOrder) {
    Timeline timeline;
    Recorder r;
    timeline.AddLerp({}, 0.0f, 2.0f, r.Event("o2"), 2);
    timeline.AddLerp({}, 0.0f, 2.0f, r.Event("o1"), 1);
    timeline.AddLerp({}, 0.0f, 2.0f, r.Event("plain"));
    timeline.AddLerp({}, 0.0f, 0.1f, r.Event("o3-ended"), 3);
    timeline.Advance(0.5f);
    // The short lerp is touched by the first range (from before the start) but not at its end time.
    EXPECT_EQ(r.Joined(), "o2 o1 plain o3-ended o1 o2");
    r.Reset();
    timeline.Advance(0.5f);
    EXPECT_EQ(r.Joined(), "o2 o1 plain o1 o2");
}

TEST(TimelineTest, PlaybackHoldsAtTheSectionEndUntilSomethingSeeksPastIt) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.5f, r.Event("a"));
    timeline.AddStop();
    EXPECT_EQ(timeline.SectionStart(1), 499);
    timeline.AddEvent({}, 0.4f, r.Event("dropped"));  // before the new section's start
    timeline.AddEvent("b", 1.0f, r.Event("b"));
    EXPECT_EQ(timeline.EntryCount(1), 1);

    timeline.Advance(2.0f);
    EXPECT_EQ(r.Joined(), "a");
    EXPECT_EQ(timeline.CurrentTimeMs(), 499);
    EXPECT_FALSE(timeline.SkipToStop());
    timeline.Advance(1.0f);
    EXPECT_EQ(r.Joined(), "a");
    EXPECT_FLOAT_EQ(timeline.GetRemaining(), 0.0f);
}

TEST(TimelineTest, SkipToStopFiresTheRestOfTheSectionAtOnce) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.0f, r.Event("zero"));
    timeline.AddEvent({}, 1.0f, r.Event("one"));
    timeline.AddStop();
    timeline.AddEvent({}, 2.0f, r.Event("next-section"));
    EXPECT_TRUE(timeline.SkipToStop());
    EXPECT_EQ(r.Joined(), "zero one");
    EXPECT_EQ(timeline.CurrentTimeMs(), 999);
    EXPECT_FALSE(timeline.SkipToStop());
}

TEST(TimelineTest, DurationAndRemainingFollowTheEndTime) {
    Timeline timeline;
    timeline.AddEvent({}, 2.5f, [](float) {});
    EXPECT_EQ(timeline.GetEndTime(), 2499);
    EXPECT_FLOAT_EQ(timeline.GetDuration(), 2.499f);
    EXPECT_FLOAT_EQ(timeline.GetRemaining(), 2.499f);
    timeline.Advance(1.0f);
    EXPECT_FLOAT_EQ(timeline.GetRemaining(), MsToSeconds(2499) - MsToSeconds(999));
}

TEST(TimelineTest, SpanLimitsPlaybackAndLoopsWithinIt) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.5f, r.Event("before"));
    timeline.AddEvent({}, 1.2f, r.Event("in"));
    timeline.AddEvent({}, 3.0f, r.Event("after"));
    timeline.SetSpan(1.0f, 2.0f, true);  // 999 .. 1998
    EXPECT_EQ(timeline.GetEndTime(), 999 + 999);
    EXPECT_EQ(timeline.CurrentTimeMs(), 999);
    EXPECT_EQ(r.Joined(), "before");  // everything up to the clamped time fires again
    r.Reset();
    timeline.Advance(0.5f);  // fresh: fires from the beginning up to 1498
    EXPECT_EQ(r.Joined(), "before in");
    r.Reset();
    timeline.Advance(0.6f);  // past 1998: wraps to 999 + (target − 999) mod 999
    EXPECT_EQ(r.Joined(), "before");
    EXPECT_EQ(timeline.CurrentTimeMs(), 999 + (1498 + SecondsToMs(0.6f) - 999) % 999);

    timeline.SetSpan(2.0f, 1.0f, false);  // a negative length becomes 0
    EXPECT_EQ(timeline.GetEndTime(), 1999);
}

TEST(TimelineTest, NegativeSpeedReplaysFromTheStartToTheEarlierTime) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.2f, r.Event("a"));
    timeline.AddEvent({}, 0.8f, r.Event("b"));
    timeline.Advance(1.0f);
    r.Reset();
    timeline.SetSpeed(-1.0f);
    timeline.Advance(0.5f);  // 799 − 499 = 300
    EXPECT_EQ(r.Joined(), "a");
    EXPECT_EQ(timeline.CurrentTimeMs(), 300);
}

TEST(TimelineTest, FinishAllFiresEverySectionAndMovesToTheEnd) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.0f, r.Event("a"));
    timeline.AddStop();
    timeline.AddEvent({}, 1.0f, r.Event("b"));
    timeline.AddStop();
    timeline.AddLerp({}, 1.0f, 1.0f, r.Event("c"));
    timeline.FinishAll();
    EXPECT_EQ(r.Joined(), "a b c");
    EXPECT_EQ(r.values.back(), 0.001f * 999.0f);
    EXPECT_EQ(timeline.CurrentSection(), 2);
    EXPECT_EQ(timeline.CurrentTimeMs(), 1998);
}

TEST(TimelineTest, FailingCallbacksAreSkippedAndFiringGoesOn) {
    Timeline timeline;
    Recorder r;
    timeline.AddEvent({}, 0.1f, [](float) { throw std::runtime_error("bad"); });
    timeline.AddLerp({}, 0.0f, 1.0f, [](float) { throw 7; });
    timeline.AddEvent({}, 0.2f, r.Event("after"));
    timeline.Advance(0.5f);
    EXPECT_EQ(r.Joined(), "after");
}

TEST(TimelineTest, ConditionalEventsRunOnlyWhenTheirConditionHoldsWhenFired) {
    bool open = false;
    std::vector<std::string> asked;
    Timeline timeline([&](std::string_view condition) {
        asked.emplace_back(condition);
        return open;
    });
    Recorder r;
    timeline.AddConditionalEvent({}, "door == 1", 0.1f, r.Event("guarded"));
    timeline.AddConditionalEvent({}, "", 0.1f, r.Event("unguarded"));
    timeline.AddConditionalEvent({}, "door == 1", 0.3f, r.Event("guarded-later"));
    timeline.Advance(0.2f);
    EXPECT_EQ(r.Joined(), "unguarded");
    open = true;
    timeline.Advance(0.2f);
    EXPECT_EQ(r.Joined(), "unguarded guarded-later");
    EXPECT_EQ(asked, (std::vector<std::string>{"door == 1", "door == 1"}));

    LogCapture capture;
    Timeline unchecked;
    unchecked.AddConditionalEvent({}, "x", 0.0f, r.Event("never"));
    unchecked.Advance(0.1f);
    EXPECT_EQ(r.log.size(), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "no condition check"), 1u);

    // A process-wide check serves timelines without their own.
    Timeline::SetDefaultConditionCheck([](std::string_view condition) { return condition == "x"; });
    Timeline defaulted;
    defaulted.AddConditionalEvent({}, "x", 0.0f, r.Event("default-check"));
    defaulted.Advance(0.1f);
    Timeline::SetDefaultConditionCheck({});
    EXPECT_EQ(r.log.back(), "default-check");
}

TEST(TimelineTest, HasEventMatchesIdsOrdinallyAndAbsentIdsToUnnamedEvents) {
    Timeline timeline;
    EXPECT_FALSE(timeline.HasEvent(std::nullopt));
    timeline.AddEvent("Label", 0.5f, [](float) {});
    EXPECT_TRUE(timeline.HasEvent("Label"));
    EXPECT_FALSE(timeline.HasEvent("label"));
    EXPECT_FALSE(timeline.HasEvent(std::nullopt));
    timeline.AddStop();
    timeline.AddLerp({}, 1.0f, 1.0f, [](float) {});
    EXPECT_TRUE(timeline.HasEvent(std::nullopt));
}

TEST(TimelineTest, ClearRestoresTheInitialState) {
    Timeline timeline;
    timeline.AddEvent("a", 1.0f, [](float) {});
    timeline.AddStop();
    timeline.SetSpeed(2.0f);
    timeline.SetSpan(0.0f, 0.5f, true);
    timeline.Advance(0.1f);
    timeline.Clear();
    EXPECT_EQ(timeline.SectionCount(), 1);
    EXPECT_EQ(timeline.EntryCount(0), 0);
    EXPECT_EQ(timeline.SectionEnd(0), 0);
    EXPECT_EQ(timeline.CurrentTimeMs(), 0);
    EXPECT_EQ(timeline.Speed(), 1.0f);
    EXPECT_EQ(timeline.GetEndTime(), 0);
    EXPECT_TRUE(timeline.IsFresh());
    EXPECT_FALSE(timeline.HasEvent("a"));
}

// --- seeking ---------------------------------------------------------------------------------------------------

// Three sections: [a 0.0, b 0.5 "b", c 1.0] stop [d 1.5 "d", e 2.0 "e"] stop [f 3.0 "f", g 3.0, h 3.5].
struct ThreeSections {
    Timeline timeline;
    Recorder r;
    ThreeSections() {
        timeline.AddEvent({}, 0.0f, r.Event("a"));
        timeline.AddEvent("b", 0.5f, r.Event("b"));
        timeline.AddEvent({}, 1.0f, r.Event("c"));
        timeline.AddStop();
        timeline.AddEvent("d", 1.5f, r.Event("d"));
        timeline.AddEvent("e", 2.0f, r.Event("e"));
        timeline.AddStop();
        timeline.AddEvent("f", 3.0f, r.Event("f"));
        timeline.AddEvent({}, 3.0f, r.Event("g"));
        timeline.AddEvent({}, 3.5f, r.Event("h"));
    }
};

TEST(TimelineSeekTest, SeekTable) {
    struct Case {
        const char* name;
        float playFirst;  // seconds advanced before the seek (0: none)
        std::optional<std::string> id;
        bool play;
        const char* fired;
        int32_t section;
        int32_t time;
    };
    const Case cases[] = {
        {"same section with play changes nothing", 0.3f, "b", true, "", 0, 300},
        {"same section without play replays up to and including it", 0.7f, "b", false, "a b", 0, 499},
        {"later section with play finishes the current one", 0.3f, "e", true, "b c d e", 1, 1999},
        {"later section without play stops at the target", 0.3f, "f", false, "b c d e f", 2, 2999},
        {"later section with play fires its other entries at that time", 0.3f, "f", true, "b c d e f g", 2, 2999},
        {"fresh timeline finishes its first section from the start", 0.0f, "d", true, "a b c d", 1, 1499},
        {"missing id does nothing", 0.3f, "zzz", true, "", 0, 300},
        {"absent id without play fires only the first entry", 0.3f, std::nullopt, false, "a", 0, 300},
        {"absent id with play fires every entry at time 0", 0.3f, std::nullopt, true, "a", 0, 300},
    };
    for (const Case& c : cases) {
        ThreeSections s;
        if (c.playFirst > 0.0f) s.timeline.Advance(c.playFirst);
        s.r.Reset();
        s.timeline.Seek(c.id ? std::optional<std::string_view>(*c.id) : std::nullopt, c.play);
        EXPECT_EQ(s.r.Joined(), c.fired) << c.name;
        EXPECT_EQ(s.timeline.CurrentSection(), c.section) << c.name;
        EXPECT_EQ(s.timeline.CurrentTimeMs(), c.time) << c.name;
        EXPECT_FALSE(s.timeline.IsSeeking()) << c.name;
    }
}

TEST(TimelineSeekTest, SeekBackReplaysTheWholeStateFromTheFirstSection) {
    ThreeSections s;
    s.timeline.Seek("f", true);
    s.r.Reset();
    s.timeline.Seek("d", false);
    EXPECT_EQ(s.r.Joined(), "a b c d");
    EXPECT_EQ(s.timeline.CurrentSection(), 1);
    EXPECT_EQ(s.timeline.CurrentTimeMs(), 1499);
    s.r.Reset();
    s.timeline.Advance(1.0f);  // plays on to the end of section 1 only
    EXPECT_EQ(s.r.Joined(), "e");
}

TEST(TimelineSeekTest, SeekToAbsentIdKeepsTheTimelineFreshSoTimeZeroFiresAgain) {
    ThreeSections s;
    s.timeline.Seek(std::nullopt, false);
    EXPECT_EQ(s.r.Joined(), "a");
    EXPECT_TRUE(s.timeline.IsFresh());
    s.timeline.Advance(0.0f);
    EXPECT_EQ(s.r.Joined(), "a a");
}

TEST(TimelineSeekTest, SeekAskedForDuringASeekFollowsItWithTheSamePlayFlag) {
    // "b" is replayed on the way to "e"; its callback asks for "f" while the first seek runs.
    Timeline t;
    Recorder r;
    bool asked = false;
    t.AddEvent({}, 0.0f, r.Event("a"));
    t.AddEvent("b", 0.5f, [&](float) {
        r.log.push_back("b");
        if (!asked) {
            asked = true;
            t.Seek("f", false);
            r.log.push_back(t.IsSeeking() ? "deferred" : "ran");
        }
    });
    t.AddStop();
    t.AddEvent("e", 2.0f, r.Event("e"));
    t.AddEvent({}, 2.5f, r.Event("after-e"));
    t.AddStop();
    t.AddEvent("f", 3.0f, r.Event("f"));
    t.AddEvent({}, 3.0f, r.Event("g"));

    t.Seek("e", false);
    // The second seek, without play too, finishes section 1 and stops at "f" (not "g").
    EXPECT_EQ(r.Joined(), "a b deferred e after-e f");
    EXPECT_EQ(t.CurrentSection(), 2);
    EXPECT_EQ(t.CurrentTimeMs(), 2999);
}

TEST(TimelineSeekTest, SeekAskedForTheSameIdDuringItsSeekIsNotRepeated) {
    Timeline t;
    Recorder r;
    t.AddEvent("x", 0.5f, [&](float) {
        r.log.push_back("x");
        t.Seek("x", false);
    });
    t.Seek("x", false);
    EXPECT_EQ(r.Joined(), "x");
}

TEST(TimelineSeekTest, SeeksThatKeepAskingForEachOtherAreCutOff) {
    LogCapture capture;
    Timeline t;
    int fired = 0;
    t.AddEvent("a", 0.0f, [&](float) {
        ++fired;
        t.Seek("b", false);
    });
    t.AddEvent("b", 0.1f, [&](float) {
        ++fired;
        t.Seek("a", false);
    });
    t.Seek("a", false);
    EXPECT_GT(fired, 2);
    EXPECT_LT(fired, 1000);
    EXPECT_FALSE(t.IsSeeking());
    EXPECT_EQ(capture.Count(LogLevel::Warning, "too many timeline seeks"), 1u);
}

// --- callbacks that change the timeline while it fires ---------------------------------------------------------

TEST(TimelineReentryTest, CallbackSeekingToALaterSectionFiresEveryEventOnce) {
    Timeline t;
    Recorder r;
    t.AddEvent({}, 0.1f, r.Event("A"));
    t.AddEvent({}, 0.2f, [&](float) {
        r.log.push_back("J");
        t.Seek("L", true);
    });
    t.AddEvent({}, 0.2f, r.Event("B"));
    t.AddEvent({}, 0.5f, r.Event("C"));
    t.AddStop();
    t.AddEvent({}, 1.0f, r.Event("D"));
    t.AddStop();
    t.AddEvent({}, 2.0f, r.Event("E"));
    t.AddEvent("L", 2.5f, r.Event("L"));
    t.AddEvent({}, 2.5f, r.Event("F"));
    t.AddEvent({}, 3.0f, r.Event("G"));

    t.Advance(0.3f);
    EXPECT_EQ(r.Joined(), "A J B C D E L F");
    EXPECT_EQ(t.CurrentSection(), 2);
    EXPECT_EQ(t.CurrentTimeMs(), 2499);  // the seek's position, not the end of the interrupted frame
    t.Advance(1.0f);
    EXPECT_EQ(r.Joined(), "A J B C D E L F G");
}

TEST(TimelineReentryTest, CallbackSeekingBackwardReplaysOnceAfterTheFrameCompletes) {
    Timeline t;
    Recorder r;
    bool jumped = false;
    t.AddEvent("start", 0.0f, r.Event("S"));
    t.AddEvent({}, 0.3f, [&](float) {
        r.log.push_back("J");
        if (!jumped) {
            jumped = true;
            t.Seek("start", false);
        }
    });
    t.AddEvent({}, 0.3f, r.Event("B"));
    t.AddEvent({}, 2.0f, r.Event("end"));
    t.Advance(0.5f);
    EXPECT_EQ(r.Joined(), "S J B S");
    EXPECT_EQ(t.CurrentTimeMs(), 0);
    t.Advance(0.5f);
    EXPECT_EQ(r.Joined(), "S J B S J B");
}

TEST(TimelineReentryTest, CallbackClearingTheTimelineStopsTheWalkAndMayRebuildIt) {
    Timeline t;
    Recorder r;
    t.AddEvent({}, 0.1f, [&](float) {
        r.log.push_back("clear");
        t.Clear();
        t.AddEvent({}, 0.0f, r.Event("rebuilt"));
    });
    t.AddEvent({}, 0.1f, r.Event("same-frame"));
    t.AddLerp({}, 0.0f, 1.0f, r.Event("lerp"), 1);
    t.Advance(0.2f);
    EXPECT_EQ(r.Joined(), "lerp clear");
    EXPECT_EQ(t.CurrentTimeMs(), 0);
    EXPECT_TRUE(t.IsFresh());
    EXPECT_EQ(t.EntryCount(0), 1);
    t.Advance(0.1f);
    EXPECT_EQ(r.Joined(), "lerp clear rebuilt");
}

TEST(TimelineReentryTest, CallbackDestroyingTheTimelineStopsTheWalkSafely) {
    auto t = std::make_unique<Timeline>();
    Recorder r;
    const std::string label = "captured text that outlives the timeline's destruction";
    t->AddEvent({}, 0.1f, [&, label](float) {
        t.reset();
        r.log.push_back(label.substr(0, 8));  // the running callback is still alive
    });
    t->AddEvent({}, 0.1f, r.Event("never"));
    t->Advance(0.2f);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(r.Joined(), "captured");
}

TEST(TimelineReentryTest, CallbackSeekingWhileClearedDuringTheSeekEndsTheSeek) {
    Timeline t;
    Recorder r;
    t.AddEvent({}, 0.1f, r.Event("a"));
    t.AddStop();
    t.AddEvent({}, 0.5f, [&](float) {
        r.log.push_back("clear");
        t.Clear();
    });
    t.AddEvent("target", 1.0f, r.Event("target"));
    t.Seek("target", false);
    EXPECT_EQ(r.Joined(), "a clear");
    EXPECT_FALSE(t.IsSeeking());
    EXPECT_EQ(t.CurrentSection(), 0);
    EXPECT_EQ(t.CurrentTimeMs(), 0);
}

TEST(TimelineReentryTest, AddingToTheSectionBeingFiredIsRefused) {
    LogCapture capture;
    Timeline t;
    Recorder r;
    t.AddEvent({}, 0.1f, [&](float) {
        t.AddEvent({}, 0.2f, r.Event("refused"));
        t.AddLerp({}, 0.2f, 1.0f, r.Event("refused-lerp"));
        t.AddStop();
        t.AddEvent({}, 5.0f, r.Event("next-section"));  // a section not being fired takes it
    });
    t.AddEvent({}, 0.3f, r.Event("kept"));
    t.Advance(1.0f);
    EXPECT_EQ(r.Joined(), "kept");
    EXPECT_EQ(t.EntryCount(0), 2);
    EXPECT_EQ(t.EntryCount(1), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "section being played"), 2u);
}

TEST(TimelineReentryTest, NestedFiringKeepsEachWalksOrderedLerpsApart) {
    Timeline t;
    Recorder r;
    int nested = 0;
    t.AddLerp({}, 0.0f, 2.0f, r.Event("o2"), 2);
    t.AddLerp({}, 0.0f, 2.0f,
              [&](float) {
                  r.log.push_back("o1");
                  if (nested++ == 0) t.SetTime(1.0f);  // fires the whole range again from inside the walk
              },
              1);
    t.Advance(0.5f);
    // Outer first pass o2 o1 → nested SetTime completes the outer walk (o1 o2), then fires its own walk.
    EXPECT_EQ(r.Joined(), "o2 o1 o1 o2 o2 o1 o1 o2");
    EXPECT_EQ(t.CurrentTimeMs(), 999);
}

TEST(TimelineReentryTest, SkipFromInsideAWalkDoesNotRefireWhatTheWalkFired) {
    Timeline t;
    Recorder r;
    t.AddEvent({}, 0.1f, r.Event("a"));
    t.AddEvent({}, 0.2f, [&](float) {
        r.log.push_back("skip");
        t.SkipToStop();
    });
    t.AddEvent({}, 0.2f, r.Event("b"));
    t.AddEvent({}, 1.0f, r.Event("c"));
    t.Advance(0.3f);
    EXPECT_EQ(r.Joined(), "a skip b c");
    EXPECT_EQ(t.CurrentTimeMs(), 999);
}

TEST(TimelineTest, HugeAndNonFiniteTimesNeverOverflow) {
    const float inf = std::numeric_limits<float>::infinity();
    Timeline t;
    Recorder r;
    t.AddLerp({}, 2.0e6f, 2.0e6f, r.Event("huge"));
    t.AddLerp({}, inf, 1.0f, r.Event("inf-start"));
    t.AddLerp({}, 0.0f, inf, r.Event("inf-duration"));
    t.AddEvent({}, std::nanf(""), r.Event("nan"));
    t.SetSpeed(1.0e30f);
    t.Advance(1.0e30f);
    t.Advance(1.0e30f);
    t.SetSpan(-inf, inf, true);
    t.Advance(1.0f);
    t.SetTime(inf);
    t.FinishAll();
    EXPECT_FALSE(r.log.empty());
}

}  // namespace
}  // namespace plotwave::story
