#include "story/Timeline.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "story/Ease.h"

namespace plotwave::story {

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
// Chained seeks requested from callbacks beyond this many are dropped (two labels seeking each other).
constexpr int kMaxChainedSeeks = 64;

int32_t Saturate(int64_t value) {
    return value < kIntMin ? kIntMin : (value > kIntMax ? kIntMax : static_cast<int32_t>(value));
}

// min first, then max, as the schedule has always clamped; never undefined when lo > hi.
int64_t ClampTime(int64_t value, int64_t lo, int64_t hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

float Clamp01(float value) {
    if (!(value > 0.0f)) return 0.0f;  // also NaN
    return value > 1.0f ? 1.0f : value;
}

}  // namespace

int32_t SecondsToMs(float seconds) {
    const float ms = seconds * 999.99994f;
    if (std::isnan(ms)) return 0;
    if (ms == std::numeric_limits<float>::infinity()) return kIntMin;
    if (ms >= 2147483648.0f) return kIntMax;
    if (ms < -2147483648.0f) return kIntMin;
    return static_cast<int32_t>(ms);
}

float MsToSeconds(int32_t ms) { return static_cast<float>(ms) * 0.001f; }

// ---------------------------------------------------------------------------------------------------------------
// Storage. Each section keeps its entries' timing apart from their callbacks, so the per-frame scan reads a
// small dense array. Callbacks stay where they were added; the timing entries point at them and are put in time
// order (stable, so equal times keep the order they were added in) before the section is next fired or sought.

namespace {

// An entry is a `TimelineEvent` (id, time, action) or a `TimelineLerp` (also end, inverseDuration, order), split
// into its timing and its body.
enum class EntryKind : uint8_t {
    Event,        // fires once when its time is passed; receives the lateness
    InstantLerp,  // a lerp shorter than 1 ms: an event that passes the eased progress at 1
    Lerp,         // fires while the fired range touches [time, end]; receives the eased progress
};

struct EntryTiming {
    int32_t time = 0;
    int32_t end = 0;
    float inverseDuration = 0.0f;
    int32_t order = 0;
    uint32_t body = 0;  // index of the callback in TimelineSection::body
    EntryKind kind = EntryKind::Event;
    EaseType ease = EaseType::Linear;
};

struct EntryBody {
    std::optional<std::string> id;
    std::string condition;
    Timeline::Action action;
};

struct TimelineSection {
    std::vector<EntryTiming> timing;  // in time order once `sorted`
    std::vector<EntryBody> body;      // in the order added
    int32_t start = 0;
    int32_t end = 0;
    int walkers = 0;  // walks in progress over this section: its entries must not move
    bool sorted = true;

    void Sort() {
        if (sorted) return;
        std::stable_sort(timing.begin(), timing.end(),
                         [](const EntryTiming& a, const EntryTiming& b) { return a.time < b.time; });
        sorted = true;
    }
    EntryBody& BodyOf(size_t index) { return body[timing[index].body]; }
};

enum class WalkPhase : uint8_t { Entries, Ordered, Done };

// One pass over a section for the range (from, to]. Lives on the stack of the call that started it; calls that
// fire entries from inside a callback finish it first (Core::Settle).
struct Walk {
    TimelineSection* section = nullptr;
    int64_t from = 0;
    int32_t to = 0;
    size_t next = 0;
    size_t limit = 0;
    bool reapplyOrdered = false;  // collect ordered lerps and fire them again at `to`
    bool setsTime = false;        // the current time becomes `to` when the walk completes
    bool replayAll = false;       // a seek replays this whole section (it lies before the target's)
    bool replayBeforeTo = false;  // a seek replays the entries before `to` (the target's section)
    uint64_t epoch = 0;
    WalkPhase phase = WalkPhase::Entries;
    std::vector<uint32_t>* ordered = nullptr;
    size_t orderedNext = 0;
};

}  // namespace

struct Timeline::Core {
    std::vector<std::unique_ptr<TimelineSection>> sections;
    std::vector<std::unique_ptr<TimelineSection>> retired;  // dropped by Clear while walked; freed when the walks end
    int32_t currentSection = 0;
    float speed = 1.0f;
    int32_t currentTime = 0;
    int32_t spanStart = 0;
    int32_t spanLength = -1;
    bool loop = false;
    bool fresh = true;
    bool seeking = false;
    bool replaying = false;  // the entry being fired lies before the target of the seek that fires it
    // ReplayUntil: entries of this section before this time replay; null when none is set.
    const TimelineSection* replayUntilSection = nullptr;
    int32_t replayUntilTime = 0;
    std::optional<std::string> pendingSeekId;
    ConditionCheck conditions;

    uint64_t epoch = 0;                        // bumped when the sections are dropped
    std::vector<Walk*> walks;                  // walks in progress, innermost last
    std::deque<std::vector<uint32_t>> scratch;  // ordered-lerp lists, one per walk depth, kept for reuse

    Core() {
        walks.reserve(8);
        sections.push_back(std::make_unique<TimelineSection>());
    }

    TimelineSection& Current() { return *sections[static_cast<size_t>(currentSection)]; }
    const TimelineSection& Current() const { return *sections[static_cast<size_t>(currentSection)]; }
    TimelineSection& Last() { return *sections.back(); }

    int32_t EndTime() const {
        if (spanLength >= 0) return Saturate(int64_t{spanStart} + spanLength);
        return Current().end;
    }

    // --- building ---

    void Reset();
    bool CanAddTo(const TimelineSection& section) const;
    void Insert(TimelineSection& section, EntryTiming timing, EntryBody body);
    void AddEvent(std::optional<std::string> id, std::string condition, float time, EntryKind kind, EaseType ease,
                  Action action);
    void AddLerp(std::optional<std::string> id, float start, float duration, EaseType ease, Action onLerp,
                 int32_t order);

    // --- firing ---

    void Invoke(EntryBody& body, float value);
    void FireEntry(TimelineSection& section, size_t index, int64_t from, int32_t to);
    void Run(Walk& walk);
    void Walked(TimelineSection& section, int64_t from, int32_t to, size_t limit, bool reapplyOrdered, bool setsTime,
                bool replayAll = false, bool replayBeforeTo = false);
    void FireRange(int64_t from, int32_t to) {
        Walked(Current(), from, to, Current().timing.size(), true, true);
        if (replayUntilSection && currentTime >= replayUntilTime) replayUntilSection = nullptr;
    }
    void Settle();

    // --- playing ---

    void Advance(float dt);
    bool SkipToStop();
    void Seek(std::optional<std::string_view> id, bool play);
    bool SeekOnce(const std::optional<std::string>& id, bool play);
    bool FindEvent(std::string_view id, size_t& sectionIndex, size_t& entryIndex);
    void ReplayUntil(std::string_view id);
    void SetTime(float seconds);
    void SetSpan(float start, float end, bool loop);
    void FinishAll();
};

// ---------------------------------------------------------------------------------------------------------------
// Building

void Timeline::Core::Reset() {
    speed = 1.0f;
    currentTime = 0;
    spanStart = 0;
    spanLength = -1;
    loop = false;
    fresh = true;
    seeking = false;
    pendingSeekId.reset();
    replayUntilSection = nullptr;
    ++epoch;
    if (walks.empty()) {
        // Keep the first section's storage for the next state built here.
        sections.resize(1);
        TimelineSection& first = *sections.front();
        first.timing.clear();
        first.body.clear();
        first.sorted = true;
        first.start = 0;
        first.end = 0;
    } else {
        for (auto& section : sections) retired.push_back(std::move(section));
        sections.clear();
        sections.push_back(std::make_unique<TimelineSection>());
    }
    currentSection = 0;
}

bool Timeline::Core::CanAddTo(const TimelineSection& section) const {
    if (section.walkers == 0) return true;
    platform::Log::Warning("Story: an entry added to the timeline section being played was dropped");
    return false;
}

void Timeline::Core::Insert(TimelineSection& section, EntryTiming timing, EntryBody body) {
    // Lands after every entry of equal time once sorted, so equal times fire in the order they were added.
    if (!section.timing.empty() && section.timing.back().time > timing.time) section.sorted = false;
    timing.body = static_cast<uint32_t>(section.body.size());
    section.body.push_back(std::move(body));
    section.timing.push_back(timing);
}

void Timeline::Core::AddEvent(std::optional<std::string> id, std::string condition, float time, EntryKind kind,
                              EaseType ease, Action action) {
    TimelineSection& section = Last();
    const int32_t t = SecondsToMs(time);
    if (t < section.start) return;
    if (!CanAddTo(section)) return;
    if (t > section.end) section.end = t;
    EntryTiming timing;
    timing.time = t;
    timing.end = t;
    timing.kind = kind;
    timing.ease = ease;
    Insert(section, timing, EntryBody{std::move(id), std::move(condition), std::move(action)});
}

void Timeline::Core::AddLerp(std::optional<std::string> id, float start, float duration, EaseType ease,
                             Action onLerp, int32_t order) {
    const int32_t d = SecondsToMs(duration);
    if (d < 1) {
        AddEvent(std::move(id), {}, start, EntryKind::InstantLerp, ease, std::move(onLerp));
        return;
    }
    TimelineSection& section = Last();  // a lerp is not checked against the section start
    if (!CanAddTo(section)) return;
    const int32_t s = SecondsToMs(start);
    const int32_t e = Saturate(int64_t{s} + d);
    if (e > section.end) section.end = e;
    EntryTiming timing;
    timing.time = s;
    timing.end = e;
    timing.inverseDuration = 0.001f / duration;
    timing.order = order;
    timing.kind = EntryKind::Lerp;
    timing.ease = ease;
    Insert(section, timing, EntryBody{std::move(id), {}, std::move(onLerp)});
}

// ---------------------------------------------------------------------------------------------------------------
// Firing

namespace {
Timeline::ConditionCheck& DefaultConditions() {
    static Timeline::ConditionCheck check;
    return check;
}
}  // namespace

void Timeline::Core::Invoke(EntryBody& body, float value) {
    // A failing callback is skipped; the walk goes on with the next entry.
    try {
        if (!body.condition.empty()) {
            const ConditionCheck& check = conditions ? conditions : DefaultConditions();
            if (!check) {
                platform::Log::Warning("Story: a conditional timeline event has no condition check; skipped");
                return;
            }
            if (!check(body.condition)) return;
        }
        if (body.action) body.action(value);
    } catch (...) {
    }
}

void Timeline::Core::FireEntry(TimelineSection& section, size_t index, int64_t from, int32_t to) {
    const EntryTiming timing = section.timing[index];
    if (timing.kind == EntryKind::Lerp) {
        if (to < timing.time || from > timing.end) return;
        const float p = Clamp01(timing.inverseDuration * static_cast<float>(int64_t{to} - timing.time));
        Invoke(section.BodyOf(index), Ease(timing.ease, p));
        return;
    }
    if (!(from < timing.time && timing.time <= to)) return;
    if (timing.kind == EntryKind::InstantLerp) {
        Invoke(section.BodyOf(index), Ease(timing.ease, 1.0f));
    } else {
        Invoke(section.BodyOf(index), static_cast<float>(int64_t{to} - timing.time) * 0.001f);
    }
}

void Timeline::Core::Run(Walk& walk) {
    while (walk.phase == WalkPhase::Entries) {
        if (walk.epoch != epoch) {
            walk.phase = WalkPhase::Done;
            return;
        }
        if (walk.next >= walk.limit) {
            if (walk.reapplyOrdered && !walk.ordered->empty()) {
                const TimelineSection& section = *walk.section;
                std::sort(walk.ordered->begin(), walk.ordered->end(), [&section](uint32_t a, uint32_t b) {
                    const int32_t oa = section.timing[a].order;
                    const int32_t ob = section.timing[b].order;
                    return oa != ob ? oa < ob : a < b;
                });
                walk.phase = WalkPhase::Ordered;
            } else {
                walk.phase = WalkPhase::Done;
                if (walk.setsTime) currentTime = walk.to;
                return;
            }
            break;
        }
        const size_t index = walk.next++;
        const EntryTiming& timing = walk.section->timing[index];
        if (timing.time > walk.to) {
            walk.next = walk.limit;  // sorted by time: nothing after this can fire for the range
            continue;
        }
        if (walk.reapplyOrdered && timing.kind == EntryKind::Lerp && timing.order >= 1) {
            walk.ordered->push_back(static_cast<uint32_t>(index));
        }
        const bool wasReplaying = replaying;
        replaying = walk.replayAll || (walk.replayBeforeTo && timing.time < walk.to) ||
                    (walk.section == replayUntilSection && timing.time < replayUntilTime);
        FireEntry(*walk.section, index, walk.from, walk.to);
        replaying = wasReplaying;
    }
    while (walk.phase == WalkPhase::Ordered) {
        if (walk.epoch != epoch) {
            walk.phase = WalkPhase::Done;
            return;
        }
        if (walk.orderedNext >= walk.ordered->size()) {
            walk.phase = WalkPhase::Done;
            walk.ordered->clear();
            if (walk.setsTime) currentTime = walk.to;
            return;
        }
        const uint32_t index = (*walk.ordered)[walk.orderedNext++];
        FireEntry(*walk.section, index, walk.to, walk.to);
    }
}

void Timeline::Core::Walked(TimelineSection& section, int64_t from, int32_t to, size_t limit, bool reapplyOrdered,
                            bool setsTime, bool replayAll, bool replayBeforeTo) {
    section.Sort();  // a section being walked already is sorted: nothing can be added to it meanwhile
    const size_t depth = walks.size();
    if (scratch.size() <= depth) scratch.emplace_back();
    Walk walk;
    walk.section = &section;
    walk.from = from;
    walk.to = to;
    walk.limit = std::min(limit, section.timing.size());
    walk.reapplyOrdered = reapplyOrdered;
    walk.setsTime = setsTime;
    walk.replayAll = replayAll;
    walk.replayBeforeTo = replayBeforeTo;
    walk.epoch = epoch;
    walk.ordered = &scratch[depth];
    walk.ordered->clear();

    struct Guard {
        Core& core;
        Walk& walk;
        Guard(Core& c, Walk& w) : core(c), walk(w) {
            core.walks.push_back(&walk);
            ++walk.section->walkers;
        }
        ~Guard() {
            --walk.section->walkers;
            core.walks.pop_back();
            if (core.walks.empty() && !core.retired.empty()) {
                auto dropped = std::move(core.retired);
                core.retired.clear();
            }
        }
    } guard(*this, walk);
    Run(walk);
}

void Timeline::Core::Settle() {
    // Innermost first; a walk finished meanwhile by a nested call is skipped.
    for (size_t k = walks.size(); k-- > 0;) {
        if (k >= walks.size()) continue;
        Walk* walk = walks[k];
        if (walk->phase != WalkPhase::Done) Run(*walk);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Playing

void Timeline::Core::Advance(float dt) {
    Settle();
    const int64_t delta = SecondsToMs(speed * dt);
    const int64_t target = int64_t{currentTime} + delta;
    const int32_t end = EndTime();
    if (speed < 0.0f) {
        FireRange(-1, static_cast<int32_t>(ClampTime(target, spanStart, end)));
        return;
    }
    if (fresh) {
        fresh = false;
        FireRange(-1, static_cast<int32_t>(ClampTime(target, spanStart, end)));
        return;
    }
    if (target <= end) {
        FireRange(currentTime, Saturate(target));
        return;
    }
    if (loop) {
        const int64_t length = int64_t{end} - spanStart;
        if (length >= 1) {
            FireRange(-1, Saturate(spanStart + (target - spanStart) % length));
        } else if (currentTime != spanStart) {
            FireRange(-1, spanStart);
        }
        return;
    }
    if (currentTime < end) FireRange(currentTime, end);
}

bool Timeline::Core::SkipToStop() {
    Settle();
    const int32_t before = currentTime;
    const int32_t end = EndTime();
    if (fresh) {
        fresh = false;
        FireRange(-1, end);
    } else if (end != before) {
        FireRange(before, end);
    }
    return before < currentTime;
}

void Timeline::Core::Seek(std::optional<std::string_view> id, bool play) {
    replayUntilSection = nullptr;
    if (seeking) {
        if (id) {
            pendingSeekId = std::string(*id);
        } else {
            pendingSeekId.reset();
        }
        return;
    }
    // Own copy: the caller's text may belong to an entry that a callback drops.
    std::optional<std::string> target;
    if (id) target = std::string(*id);
    for (int chained = 0;; ++chained) {
        if (!SeekOnce(target, play)) return;
        if (!pendingSeekId || pendingSeekId == target) return;
        if (chained + 1 >= kMaxChainedSeeks) {
            platform::Log::Warning("Story: too many timeline seeks requested by seeks; the last one was dropped");
            pendingSeekId.reset();
            return;
        }
        target = std::move(pendingSeekId);
        pendingSeekId.reset();
    }
}

// One seek; true when it finished normally and a pending seek may follow it.
bool Timeline::Core::SeekOnce(const std::optional<std::string>& id, bool play) {
    seeking = true;
    pendingSeekId.reset();
    const uint64_t startEpoch = epoch;
    try {
        if (!id) {
            Settle();
            if (epoch != startEpoch) return false;
            currentSection = 0;
            TimelineSection& first = *sections.front();
            Walked(first, -1, 0, play ? first.timing.size() : 1, false, false);
            if (epoch != startEpoch) return false;
        } else {
            size_t s = 0;
            size_t i = 0;
            if (!FindEvent(*id, s, i)) {
                seeking = false;
                return false;
            }
            if (static_cast<size_t>(currentSection) != s || !play) {
                Settle();
                if (epoch != startEpoch) return false;
                size_t k = 0;
                if (static_cast<size_t>(currentSection) < s) {
                    const int32_t end = EndTime();
                    if (fresh) {
                        // Nothing of this section has played: the seek positions the timeline, it replays.
                        fresh = false;
                        Walked(Current(), -1, end, Current().timing.size(), true, true, true, false);
                    } else if (currentTime < end) {
                        FireRange(currentTime, end);
                    }
                    if (epoch != startEpoch) return false;
                    k = static_cast<size_t>(currentSection) + 1;
                    // Callbacks may have added entries meanwhile; look the target up again.
                    if (!FindEvent(*id, s, i)) {
                        seeking = false;
                        return false;
                    }
                } else {
                    currentSection = 0;
                }
                const int32_t b = sections[s]->timing[i].time;
                for (size_t j = k; j <= s && j < sections.size(); ++j) {
                    TimelineSection& section = *sections[j];
                    const size_t n = (j == s && !play) ? i + 1 : section.timing.size();
                    Walked(section, int64_t{section.start} - 1, b, n, false, false, j < s, j == s);
                    if (epoch != startEpoch) return false;
                }
                currentTime = b;
                currentSection = static_cast<int32_t>(std::min(s, sections.size() - 1));
            }
        }
    } catch (...) {
        if (epoch == startEpoch) seeking = false;
        return false;
    }
    seeking = false;
    return true;
}

bool Timeline::Core::FindEvent(std::string_view id, size_t& sectionIndex, size_t& entryIndex) {
    for (size_t s = 0; s < sections.size(); ++s) {
        TimelineSection& section = *sections[s];
        section.Sort();
        for (size_t e = 0; e < section.timing.size(); ++e) {
            if (section.BodyOf(e).id == id) {
                sectionIndex = s;
                entryIndex = e;
                return true;
            }
        }
    }
    return false;
}

void Timeline::Core::ReplayUntil(std::string_view id) {
    replayUntilSection = nullptr;
    size_t s = 0;
    size_t i = 0;
    if (!FindEvent(id, s, i) || s != static_cast<size_t>(currentSection)) return;
    const int32_t time = sections[s]->timing[i].time;
    if (time <= currentTime) return;
    replayUntilSection = sections[s].get();
    replayUntilTime = time;
}

void Timeline::Core::SetTime(float seconds) {
    replayUntilSection = nullptr;
    Settle();
    currentTime = static_cast<int32_t>(ClampTime(SecondsToMs(seconds), spanStart, EndTime()));
    FireRange(-1, currentTime);
}

void Timeline::Core::SetSpan(float start, float end, bool loopSpan) {
    replayUntilSection = nullptr;
    Settle();
    spanStart = SecondsToMs(start);
    spanLength = std::max(SecondsToMs(end - start), 0);
    loop = loopSpan;
    currentTime = static_cast<int32_t>(ClampTime(currentTime, spanStart, EndTime()));
    FireRange(-1, currentTime);
}

void Timeline::Core::FinishAll() {
    replayUntilSection = nullptr;
    Settle();
    const uint64_t startEpoch = epoch;
    const int32_t last = Last().end;
    const size_t count = sections.size();
    for (size_t j = 0; j < count && j < sections.size(); ++j) {
        currentSection = static_cast<int32_t>(j);
        FireRange(int64_t{sections[j]->start} - 1, last);
        if (epoch != startEpoch) return;
    }
    currentTime = last;
}

// ---------------------------------------------------------------------------------------------------------------
// Timeline: the entry points that fire hold the core for the duration of the call.

Timeline::Timeline() : core_(std::make_shared<Core>()) {}

Timeline::Timeline(ConditionCheck conditions) : Timeline() { core_->conditions = std::move(conditions); }

Timeline::~Timeline() {
    ++core_->epoch;  // walks still on the stack stop at their next entry
}

void Timeline::SetConditionCheck(ConditionCheck conditions) { core_->conditions = std::move(conditions); }

void Timeline::SetDefaultConditionCheck(ConditionCheck conditions) { DefaultConditions() = std::move(conditions); }

void Timeline::Clear() { core_->Reset(); }

void Timeline::AddEvent(std::optional<std::string> id, float time, Action action) {
    core_->AddEvent(std::move(id), {}, time, EntryKind::Event, EaseType::Linear, std::move(action));
}

void Timeline::AddConditionalEvent(std::optional<std::string> id, std::string condition, float time,
                                   Action action) {
    core_->AddEvent(std::move(id), std::move(condition), time, EntryKind::Event, EaseType::Linear,
                    std::move(action));
}

void Timeline::AddLerp(std::optional<std::string> id, float start, float duration, Action onLerp, int32_t order) {
    core_->AddLerp(std::move(id), start, duration, EaseType::Linear, std::move(onLerp), order);
}

void Timeline::AddEasedLerp(std::optional<std::string> id, float start, float duration, EaseType ease,
                            Action onLerp, int32_t order) {
    const auto value = static_cast<int32_t>(ease);
    if (value < 1 || value >= kEaseTypeCount) ease = EaseType::Linear;
    core_->AddLerp(std::move(id), start, duration, ease, std::move(onLerp), order);
}

void Timeline::AddStop() {
    auto section = std::make_unique<TimelineSection>();
    section->start = core_->Last().end;
    core_->sections.push_back(std::move(section));
}

void Timeline::Advance(float dt) {
    const auto core = core_;
    core->Advance(dt);
}

bool Timeline::SkipToStop() {
    const auto core = core_;
    return core->SkipToStop();
}

void Timeline::Seek(std::optional<std::string_view> id, bool play) {
    const auto core = core_;
    core->Seek(id, play);
}

void Timeline::SetTime(float seconds) {
    const auto core = core_;
    core->SetTime(seconds);
}

void Timeline::SetSpan(float start, float end, bool loop) {
    const auto core = core_;
    core->SetSpan(start, end, loop);
}

void Timeline::SetSpeed(float factor) { core_->speed = factor; }

void Timeline::ReplayUntil(std::string_view id) { core_->ReplayUntil(id); }

void Timeline::FinishAll() {
    const auto core = core_;
    core->FinishAll();
}

bool Timeline::HasEvent(std::optional<std::string_view> id) const {
    for (const auto& section : core_->sections) {
        for (const auto& body : section->body) {
            if (body.id == id) return true;
        }
    }
    return false;
}

int32_t Timeline::GetEndTime() const { return core_->EndTime(); }

float Timeline::GetDuration() const { return MsToSeconds(core_->EndTime()); }

float Timeline::GetRemaining() const {
    const int32_t current = core_->currentTime;
    const float now = current < 1 ? 0.0f : MsToSeconds(current);
    return std::fabs(MsToSeconds(core_->EndTime()) - now);
}

int32_t Timeline::CurrentTimeMs() const { return core_->currentTime; }
int32_t Timeline::CurrentSection() const { return core_->currentSection; }
int32_t Timeline::SectionCount() const { return static_cast<int32_t>(core_->sections.size()); }

int32_t Timeline::SectionStart(int32_t section) const {
    if (section < 0 || section >= SectionCount()) return 0;
    return core_->sections[static_cast<size_t>(section)]->start;
}

int32_t Timeline::SectionEnd(int32_t section) const {
    if (section < 0 || section >= SectionCount()) return 0;
    return core_->sections[static_cast<size_t>(section)]->end;
}

int32_t Timeline::EntryCount(int32_t section) const {
    if (section < 0 || section >= SectionCount()) return 0;
    return static_cast<int32_t>(core_->sections[static_cast<size_t>(section)]->timing.size());
}

float Timeline::Speed() const { return core_->speed; }
bool Timeline::IsFresh() const { return core_->fresh; }
bool Timeline::IsSeeking() const { return core_->seeking; }
bool Timeline::IsReplaying() const { return core_->replaying; }

}  // namespace plotwave::story
