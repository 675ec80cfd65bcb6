#pragma once
// Frame-stepped routines: C++20 coroutines run by the frame loop, never blocking it.
//
//   Routine Blink(Ref<SceneObject> target) {
//       for (;;) {
//           co_await WaitSeconds{0.5};           // scaled time
//           if (!target) co_return;
//           target->SetActive(!target->ActiveSelf());
//       }
//   }
//   RoutineHandle h = component->StartRoutine(Blink(obj));   // runs at once up to its first wait
//
// Waits: `NextFrame{}`, `WaitSeconds{s}`, `WaitUntil{predicate}` (checked at once, then once per frame),
// `EndOfFrame{}`, another `Routine` (runs nested, at once, and resumes the caller when it ends), or a
// `RoutineHandle` of a separately started routine (until it ends or is stopped). Waiting routines resume in the
// routine phase of a later frame, after the updates; `EndOfFrame` resumes after the late updates of this frame.
// A routine belongs to the component that started it and is stopped with it (object deactivated, component
// destroyed). An exception that leaves a routine is logged and ends it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace plotwave::platform {

class Component;
class Time;
struct RoutineRecord;

// Identifies one started routine; empty when the start was refused.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineRecord* record = nullptr;         // the scheduler's record of the outermost routine
        std::coroutine_handle<> continuation;    // the routine awaiting this one, when nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    // Awaiting a routine runs it nested inside the caller.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle_(h) {}
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    Handle handle_;
};

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume once `seconds` of scaled time have passed (at the earliest in the next frame).
struct WaitSeconds {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume once `predicate` answers true; asked at once and then once per frame.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resume after this frame's late updates (or the next frame's, when already past them).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Awaiting a handle waits until that routine has ended or was stopped.
struct RoutineHandleAwaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
inline RoutineHandleAwaiter operator co_await(RoutineHandle handle) { return {handle}; }

// Runs the routines of one world. The frame loop calls the phase functions; everyone else starts and stops.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine, runs it at once up to its first wait and returns its handle. `owner` may be null for a
    // routine that belongs to no component (it then runs until it ends or is stopped).
    RoutineHandle Start(Component* owner, Routine routine);
    // Stops the routine when it is still running (and, with an owner given, belongs to it). Harmless otherwise.
    void Stop(RoutineHandle handle, const Component* owner = nullptr);
    void StopOwnedBy(const Component* owner);
    void StopAll();

    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    // Frame phases.
    void ResumeWaiting();
    void ResumeEndOfFrame();
    // Frees the frames of ended and stopped routines; called between phases, never from inside a routine.
    void Collect();

    // Used by the wait types while a routine suspends.
    uint64_t FrameCount() const;
    double Elapsed() const;
    bool InEndOfFramePhase() const { return inEndOfFrame_; }

private:
    void Resume(RoutineRecord& record);
    bool Ready(RoutineRecord& record) const;
    RoutineRecord* Find(RoutineHandle handle) const;

    const Time& time_;
    std::vector<std::unique_ptr<RoutineRecord>> records_;
    std::vector<std::unique_ptr<RoutineRecord>> graveyard_;
    uint64_t nextId_ = 1;
    int resumeDepth_ = 0;
    bool inEndOfFrame_ = false;
};

}  // namespace plotwave::platform
