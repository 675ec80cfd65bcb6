#pragma once
// AudioChannel: one looping source with a fade level (music, ambient sound), and OneShotChannel: a source that
// plays sounds once over each other (effects, voices). Used by the Audio module.
//
// The source's volume is always level³. Fades are routines on the owning component, one step per frame with the
// world's frame time: a fade over T seconds moves the level by frameTime / T a frame, clamped to [0, 1], so the
// last step never overshoots into a click. A fade time under 0.05 s counts as none.
//
// State change handshake: Restore (a new state's timeline starts) marks a playing channel to stop; a Play before
// the next Tick clears the mark, so music the new state also plays goes on without a break, and music it does not
// play stops on the next frame. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace plotwave::story {

using AudioClipRef = std::shared_ptr<platform::AudioClip>;

class AudioChannel {
public:
    static constexpr float kMinFadeTime = 0.05f;

    // The source is set to loop.
    AudioChannel(platform::Component& owner, std::shared_ptr<platform::AudioSource> source);

    // The clip at full level, continuing it when the same track already plays (a new clip object of the same
    // name goes on at the same sample position); another clip cross-fades (each half over fadeTime × 0.5) or,
    // with nothing playing, fades in over fadeTime × 0.5. No clip: Stop(fadeTime × 0.5).
    void Play(const AudioClipRef& clip, float fadeTime);
    // Fades out over fadeTime, then stops and drops the clip; at once below the minimum fade time.
    void Stop(float fadeTime);
    // A new state's timeline starts (see the top of this file). A fade-out started by Stop is left to finish;
    // a fade-in or cross-fade stops where it is (its pending clip dropped).
    void Restore();
    // Per frame: a stop marked by Restore happens now (the clip stays set).
    void Tick(float dt);

    // The name of the source's clip, or none.
    std::optional<std::string> ClipName() const;
    float Level() const { return level_; }
    bool Playing() const { return playing_; }
    bool StopRequested() const { return stopRequested_; }
    bool FadingOut() const { return fadingOut_; }
    bool Fading() const { return owner_.IsRoutineRunning(fadeRoutine_); }
    platform::AudioSource& Source() const { return *source_; }

private:
    void SetLevel(float level);
    void StopFade();
    void StopAndDrop();
    void Start(platform::Routine routine);
    platform::Routine FadeIn(float seconds);
    platform::Routine FadeOut(float seconds);
    platform::Routine StopFadingOut(float seconds);
    platform::Routine CrossFade(AudioClipRef clip, float seconds);
    float FrameTime() const;

    platform::Component& owner_;
    std::shared_ptr<platform::AudioSource> source_;
    platform::RoutineHandle fadeRoutine_;
    bool playing_ = false;
    bool stopRequested_ = false;
    bool fadingOut_ = false;
    float level_ = 1;
};

class OneShotChannel {
public:
    explicit OneShotChannel(std::shared_ptr<platform::AudioSource> source) : source_(std::move(source)) {}
    // Once, over whatever the source plays.
    void Play(const AudioClipRef& clip) { source_->PlayOneShot(clip); }
    // Everything the source plays.
    void Stop() { source_->Stop(); }
    platform::AudioSource& Source() const { return *source_; }

private:
    std::shared_ptr<platform::AudioSource> source_;
};

}  // namespace plotwave::story
