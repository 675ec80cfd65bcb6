#pragma once
// Frame time of one world, advanced by `FrameLoop::Step` once per frame. Seconds throughout.

#include <cstdint>

namespace plotwave::platform {

class Time {
public:
    // Scaled duration of the current frame (unscaled delta times the time scale).
    float DeltaTime() const { return deltaTime_; }
    // Duration of the current frame as the clock gave it.
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled seconds since the world started, as of the start of the current frame.
    double Elapsed() const { return elapsed_; }
    // Unscaled seconds since the world started, as of the start of the current frame.
    double UnscaledElapsed() const { return unscaledElapsed_; }
    // Number of frames begun so far; 0 before the first step.
    uint64_t FrameCount() const { return frameCount_; }

    float TimeScale() const { return timeScale_; }
    // 0 freezes scaled time; negative values are taken as 0.
    void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }

private:
    friend class FrameLoop;
    void Advance(double unscaledSeconds) {
        if (!(unscaledSeconds > 0)) unscaledSeconds = 0;  // also catches NaN
        ++frameCount_;
        unscaledDeltaTime_ = static_cast<float>(unscaledSeconds);
        deltaTime_ = static_cast<float>(unscaledSeconds * timeScale_);
        unscaledElapsed_ += unscaledSeconds;
        elapsed_ += unscaledSeconds * timeScale_;
    }

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double elapsed_ = 0;
    double unscaledElapsed_ = 0;
    float timeScale_ = 1;
    uint64_t frameCount_ = 0;
};

}  // namespace plotwave::platform
