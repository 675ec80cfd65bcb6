#include "platform/core/Routine.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <string>

namespace plotwave::platform {

enum class RoutineWait { None, NextFrame, Seconds, Until, EndOfFrame, Handle };

struct RoutineRecord {
    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    const Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine, which is the one suspended
    RoutineWait wait = RoutineWait::None;
    uint64_t resumeFrame = 0;
    double until = 0;
    std::function<bool()> predicate;
    RoutineHandle target;
    bool done = false;
    bool stopped = false;
};

namespace {

// Scaled times accumulate frame by frame; a wait of 0.3 s after three 0.1 s frames must not miss by rounding.
constexpr double kTimeEpsilon = 1e-9;

RoutineRecord& RecordOf(Routine::Handle h) { return *h.promise().record; }

}  // namespace

// --- Routine ---

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.record) p.record->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    if (continuation) {
        error = std::current_exception();  // rethrown in the awaiting routine
    } else {
        Log::Exception("Routines: a routine failed");
    }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    child.promise().record = parent.promise().record;
    child.promise().continuation = parent;
    return child;
}

void Routine::Awaiter::await_resume() {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// --- Waits ---

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = RecordOf(h);
    r.leaf = h;
    r.wait = RoutineWait::NextFrame;
    r.resumeFrame = r.scheduler->FrameCount() + 1;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = RecordOf(h);
    r.leaf = h;
    r.wait = RoutineWait::Seconds;
    r.resumeFrame = r.scheduler->FrameCount() + 1;
    r.until = r.scheduler->Elapsed() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineRecord& r = RecordOf(h);
    r.leaf = h;
    r.wait = RoutineWait::Until;
    r.resumeFrame = r.scheduler->FrameCount() + 1;
    r.predicate = std::move(predicate);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = RecordOf(h);
    r.leaf = h;
    r.wait = RoutineWait::EndOfFrame;
    r.resumeFrame = r.scheduler->FrameCount() + (r.scheduler->InEndOfFramePhase() ? 1 : 0);
}

bool RoutineHandleAwaiter::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = RecordOf(h);
    if (!r.scheduler->IsRunning(target) || target.id == r.id) return false;  // awaiting itself would never end
    r.leaf = h;
    r.wait = RoutineWait::Handle;
    r.resumeFrame = r.scheduler->FrameCount() + 1;
    r.target = target;
    return true;
}

// --- RoutineScheduler ---

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
    records_.reserve(256);
    graveyard_.reserve(256);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& record : records_) record->stopped = true;
    resumeDepth_ = 0;
    Collect();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    auto record = std::make_unique<RoutineRecord>();
    record->scheduler = this;
    record->id = nextId_++;
    record->owner = owner;
    record->root = h;
    record->leaf = h;
    h.promise().record = record.get();
    RoutineRecord& r = *record;
    records_.push_back(std::move(record));
    Resume(r);
    return {r.id};
}

RoutineRecord* RoutineScheduler::Find(RoutineHandle handle) const {
    if (!handle) return nullptr;
    for (const auto& record : records_) {
        if (record->id == handle.id) return record.get();
    }
    return nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle, const Component* owner) {
    RoutineRecord* r = Find(handle);
    if (!r || (owner && r->owner != owner)) return;
    r->stopped = true;
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    if (!owner) return;
    for (auto& record : records_) {
        if (record->owner == owner) record->stopped = true;
    }
}

void RoutineScheduler::StopAll() {
    for (auto& record : records_) record->stopped = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineRecord* r = Find(handle);
    return r && !r->done && !r->stopped;
}

size_t RoutineScheduler::RunningCount() const {
    size_t count = 0;
    for (const auto& record : records_) count += (!record->done && !record->stopped) ? 1u : 0u;
    return count;
}

uint64_t RoutineScheduler::FrameCount() const { return time_.FrameCount(); }
double RoutineScheduler::Elapsed() const { return time_.Elapsed(); }

void RoutineScheduler::Resume(RoutineRecord& record) {
    record.wait = RoutineWait::None;
    ++resumeDepth_;
    record.leaf.resume();
    --resumeDepth_;
}

bool RoutineScheduler::Ready(RoutineRecord& r) const {
    if (r.done || r.stopped || time_.FrameCount() < r.resumeFrame) return false;
    switch (r.wait) {
        case RoutineWait::NextFrame: return true;
        case RoutineWait::Seconds: return time_.Elapsed() + kTimeEpsilon >= r.until;
        case RoutineWait::Handle: return !IsRunning(r.target);
        case RoutineWait::Until:
            try {
                return !r.predicate || r.predicate();
            } catch (...) {
                Log::Exception("Routines: a routine failed");
                r.stopped = true;
                return false;
            }
        case RoutineWait::None:
        case RoutineWait::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::ResumeWaiting() {
    // Routines started during this phase have already run up to their first wait; they are not resumed again here.
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *records_[i];
        if (!Ready(r)) continue;
        r.predicate = nullptr;
        Resume(r);
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    inEndOfFrame_ = true;
    const size_t count = records_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *records_[i];
        if (r.done || r.stopped || r.wait != RoutineWait::EndOfFrame) continue;
        if (time_.FrameCount() < r.resumeFrame) continue;
        Resume(r);
    }
    inEndOfFrame_ = false;
}

void RoutineScheduler::Collect() {
    if (resumeDepth_ > 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i]->done || records_[i]->stopped) {
            graveyard_.push_back(std::move(records_[i]));
        } else {
            if (kept != i) records_[kept] = std::move(records_[i]);
            ++kept;
        }
    }
    if (graveyard_.empty()) return;
    records_.resize(kept);
    // Destroying a frame runs its locals' destructors, which may start or stop other routines: records_ is settled.
    for (auto& record : graveyard_) record->root.destroy();
    graveyard_.clear();
}

}  // namespace plotwave::platform
