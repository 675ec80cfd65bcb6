#pragma once
// Drives one world a frame at a time. `Step(dt)` runs, in this order:
//   1. time advances by dt (scaled by the time scale)
//   2. the main-thread queue is drained, then the pollers run in the order added
//   3. Start of components that have not started
//   4. Update
//   5. waiting routines (NextFrame, WaitSeconds, WaitUntil, awaited handles)
//   6. LateUpdate
//   7. end-of-frame routines
//   8. deferred destroys
// The app calls it at the target frame rate from a real clock; tests call it with a virtual clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plotwave::platform {

class World;

struct PollerId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const PollerId&) const = default;
};

enum class FramePhase { Idle, Pollers, Starts, Updates, Routines, LateUpdates, EndOfFrame, Destroys };

class FrameLoop {
public:
    explicit FrameLoop(World& world);
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Runs one frame of `unscaledSeconds`; a negative or non-finite value counts as 0. Not re-entrant.
    void Step(double unscaledSeconds);

    // `poll` runs at the start of every frame until removed (for clients pumped once per frame, never blocking).
    PollerId AddPoller(std::function<void()> poll);
    // Harmless for an unknown or already removed id; safe from inside a poller.
    void RemovePoller(PollerId id);

    // Frame pacing settings, read by the launcher. A target of 0 or less means "as fast as vertical sync allows".
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count; }

    // The app went to the background (true) or came back (false): every active and enabled component gets
    // OnApplicationPause with the flag. Repeating the current state sends nothing.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return applicationPaused_; }

    FramePhase Phase() const { return phase_; }

private:
    struct Poller {
        uint64_t id;
        std::function<void()> poll;
    };
    void RunPollers();

    World& world_;
    std::vector<std::unique_ptr<Poller>> pollers_;
    uint64_t nextPollerId_ = 1;
    bool pollersRemoved_ = false;
    int targetFrameRate_ = 30;
    int vSyncCount_ = 0;
    bool applicationPaused_ = false;
    FramePhase phase_ = FramePhase::Idle;
};

}  // namespace plotwave::platform
