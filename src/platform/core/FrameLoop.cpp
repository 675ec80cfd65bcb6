#include "platform/core/FrameLoop.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <cmath>
#include <exception>
#include <string>

namespace plotwave::platform {

FrameLoop::FrameLoop(World& world) : world_(world) { pollers_.reserve(32); }

void FrameLoop::Step(double unscaledSeconds) {
    if (phase_ != FramePhase::Idle) {
        Log::Error("FrameLoop: Step called from inside a frame; ignored");
        return;
    }
    if (!std::isfinite(unscaledSeconds)) unscaledSeconds = 0;
    RoutineScheduler& routines = world_.Routines();
    world_.time_.Advance(unscaledSeconds);

    phase_ = FramePhase::Pollers;
    world_.MainThread().Drain();
    RunPollers();

    phase_ = FramePhase::Starts;
    world_.RunStarts();

    phase_ = FramePhase::Updates;
    world_.RunUpdates();

    phase_ = FramePhase::Routines;
    routines.ResumeWaiting();
    routines.Collect();

    phase_ = FramePhase::LateUpdates;
    world_.RunLateUpdates();

    phase_ = FramePhase::EndOfFrame;
    routines.ResumeEndOfFrame();
    routines.Collect();

    phase_ = FramePhase::Destroys;
    world_.RunDestroys();
    routines.Collect();

    phase_ = FramePhase::Idle;
}

PollerId FrameLoop::AddPoller(std::function<void()> poll) {
    if (!poll) return {};
    PollerId id{nextPollerId_++};
    pollers_.push_back(std::make_unique<Poller>(Poller{id.id, std::move(poll)}));
    return id;
}

void FrameLoop::RemovePoller(PollerId id) {
    if (!id) return;
    for (auto& poller : pollers_) {
        if (poller->id == id.id) {
            poller->id = 0;
            pollersRemoved_ = true;
        }
    }
    if (pollersRemoved_ && phase_ != FramePhase::Pollers) {
        std::erase_if(pollers_, [](const std::unique_ptr<Poller>& p) { return p->id == 0; });
        pollersRemoved_ = false;
    }
}

void FrameLoop::RunPollers() {
    // Each poller lives in its own allocation, so one that adds another does not move the one running.
    const size_t count = pollers_.size();
    for (size_t i = 0; i < count; ++i) {
        Poller& poller = *pollers_[i];
        if (poller.id == 0) continue;
        try {
            poller.poll();
        } catch (...) {
            Log::Exception("FrameLoop: a poller failed");
        }
    }
    if (pollersRemoved_) {
        std::erase_if(pollers_, [](const std::unique_ptr<Poller>& p) { return p->id == 0; });
        pollersRemoved_ = false;
    }
}

void FrameLoop::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    world_.SendApplicationPause(paused);
}

}  // namespace plotwave::platform
