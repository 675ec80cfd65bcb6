#pragma once
// The schedule of one story state: named events and interpolations (lerps) at whole milliseconds, grouped into
// sections that end at stop points. Playback holds at the end of the current section until a seek moves past it.
// Also used on its own (the jackpot minigame) through construction, AddEvent, AddLerp, AddEasedLerp, Advance,
// Clear, GetDuration and GetRemaining.
//
// Index: time conversion · Timeline (building, playing, seeking, inspection)
//
// Re-entrancy: callbacks run while a section is walked and may call back into this timeline.
//  - A seek, skip or any other call that fires entries first completes the walks in progress, so every entry of the
//    range being fired fires once, and the new position is not overwritten when the outer walk returns.
//  - Clear (or destroying the timeline) abandons the walks in progress: the remaining entries do not fire, and the
//    dropped entries stay alive until the walk has unwound.
//  - Adding entries to a section that is being walked is refused (logged); after Clear, additions are fine.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "story/EaseType.h"

namespace plotwave::story {

// Seconds to timeline milliseconds: seconds × 999.99994 in single precision, truncated toward zero, so 1.0 s is
// 999 ms and a 1/30 s frame is 33 ms. +infinity gives −2147483648; NaN gives 0; other values beyond the 32-bit
// range saturate.
int32_t SecondsToMs(float seconds);

// Milliseconds to seconds: the integer in single precision times 0.001.
float MsToSeconds(int32_t ms);

class Timeline {
public:
    // Receives the lateness in seconds (events) or the eased progress (lerps).
    using Action = std::function<void(float)>;
    // Decides the conditions of conditional events (the story-variable conditions of the expression language).
    using ConditionCheck = std::function<bool(std::string_view condition)>;

    // A timeline in the state Clear produces.
    Timeline();
    explicit Timeline(ConditionCheck conditions);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Sets the check used by AddConditionalEvent's events when they fire.
    void SetConditionCheck(ConditionCheck conditions);
    // The check for timelines that have none of their own (the engine installs its story-variable conditions).
    static void SetDefaultConditionCheck(ConditionCheck conditions);

    // --- Building ----------------------------------------------------------------------------------------------

    // Back to one empty section at time 0: speed 1, no span, no loop, fresh, no seek running or pending.
    void Clear();

    // Schedules an event at `time` seconds in the last section. An event before the section's start is dropped.
    void AddEvent(std::optional<std::string> id, float time, Action action);

    // As AddEvent; a non-empty condition is checked when the event fires, and the action runs only if it holds.
    void AddConditionalEvent(std::optional<std::string> id, std::string condition, float time, Action action);

    // Schedules an interpolation that receives its progress 0..1 from `start` over `duration` seconds. A
    // duration under 1 ms becomes an event that passes 1. Lerps with `order` ≥ 1 are applied again after all
    // others, in ascending order.
    void AddLerp(std::optional<std::string> id, float start, float duration, Action onLerp, int32_t order = 0);

    // As AddLerp, with the progress passed through the curve of `ease` (Linear or any value outside 1-22: none).
    void AddEasedLerp(std::optional<std::string> id, float start, float duration, EaseType ease, Action onLerp,
                      int32_t order = 0);

    // Starts a new section at the end of the last one; playback holds at the end of the section before it.
    void AddStop();

    // --- Playing -----------------------------------------------------------------------------------------------

    // Moves the current time forward by dt × speed seconds and fires what lies in between.
    void Advance(float dt);

    // Fires everything up to the end of the current section at once; true when the current time moved forward.
    bool SkipToStop();

    // Jumps to the first event with this id (the start when absent), replaying what lies before it; without
    // `play`, only up to and including the target in its section. A seek asked for while one runs follows it.
    void Seek(std::optional<std::string_view> id, bool play);

    // Current time = `seconds` clamped to [span start, end time]; everything up to it fires again.
    void SetTime(float seconds);

    // Restricts playback to [start, end] seconds, looping when `loop`; everything up to the clamped current
    // time fires again.
    void SetSpan(float start, float end, bool loop);

    void SetSpeed(float factor);

    // Fires every section in turn up to the end of the last one and moves there.
    void FinishAll();

    // Resuming at the first event with this id when it lies later in the current section, which plays on from
    // where it is rather than being sought: until the section has played up to that event's time, its entries that
    // lie before that time fire as replays (IsReplaying). Nothing when the event is elsewhere or already reached.
    // Ended by Clear, a seek, SetTime, SetSpan and FinishAll.
    void ReplayUntil(std::string_view id);

    // --- Inspection --------------------------------------------------------------------------------------------

    // Some section holds an event with this id (an absent id matches events without one).
    bool HasEvent(std::optional<std::string_view> id) const;

    // The end of the span when one is set, else the end of the current section, in milliseconds.
    int32_t GetEndTime() const;
    // GetEndTime in seconds.
    float GetDuration() const;
    // |end time − current time| in seconds, a current time under 1 ms counting as 0.
    float GetRemaining() const;

    int32_t CurrentTimeMs() const;
    int32_t CurrentSection() const;
    int32_t SectionCount() const;
    // Start and end of a section in milliseconds, and its number of entries; 0 for an index out of range.
    int32_t SectionStart(int32_t section) const;
    int32_t SectionEnd(int32_t section) const;
    int32_t EntryCount(int32_t section) const;
    float Speed() const;
    bool IsFresh() const;
    bool IsSeeking() const;
    // True while a seek fires an entry that lies before its target: in a section it replays or skips, in the first
    // section of a timeline that has not played yet, or earlier than the target in the target's section. Entries
    // at the target's time are arrived at, not replayed; the rest of a section that was playing is finished live.
    // Also true while the current section plays an entry before the event of a ReplayUntil.
    bool IsReplaying() const;

    struct Core;

private:
    // Shared so that a walk keeps the entries it fires alive even when a callback destroys this timeline.
    std::shared_ptr<Core> core_;
};

}  // namespace plotwave::story
