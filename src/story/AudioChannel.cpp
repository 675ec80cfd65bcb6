#include "story/AudioChannel.h"

#include <algorithm>

#include "platform/core/World.h"

namespace plotwave::story {

using platform::NextFrame;
using platform::Routine;

AudioChannel::AudioChannel(platform::Component& owner, std::shared_ptr<platform::AudioSource> source)
    : owner_(owner), source_(std::move(source)) {
    source_->SetLoop(true);
}

std::optional<std::string> AudioChannel::ClipName() const {
    if (!source_ || !source_->Clip()) return std::nullopt;
    return source_->Clip()->Name();
}

void AudioChannel::SetLevel(float level) {
    level_ = std::clamp(level, 0.0f, 1.0f);
    source_->SetVolume(level_ * level_ * level_);
}

float AudioChannel::FrameTime() const { return owner_.GetWorld().GetTime().DeltaTime(); }

void AudioChannel::StopFade() {
    owner_.StopRoutine(fadeRoutine_);
    fadeRoutine_ = {};
}

void AudioChannel::StopAndDrop() {
    source_->Stop();
    source_->SetClip(nullptr);
    playing_ = false;
}

void AudioChannel::Start(Routine routine) { fadeRoutine_ = owner_.StartRoutine(std::move(routine)); }

void AudioChannel::Play(const AudioClipRef& clip, float fadeTime) {
    stopRequested_ = false;
    fadingOut_ = false;
    StopFade();
    const bool fade = fadeTime >= kMinFadeTime;
    if (!clip) {
        Stop(fadeTime * 0.5f);
        return;
    }
    if (source_->Clip() && source_->Clip()->Name() == clip->Name()) {
        if (source_->Clip() != clip) {
            // The same track loaded anew: carry on from where it is.
            const std::int64_t position = source_->TimeSamples();
            source_->Stop();
            playing_ = false;
            source_->SetClip(clip);
            source_->SetTimeSamples(position);
        }
        if (!playing_) {
            source_->Play();
            playing_ = true;
        }
        if (level_ < 1) {
            if (fade) {
                Start(FadeIn(fadeTime));
            } else {
                SetLevel(1);
            }
        }
        return;
    }
    if (!fade) {
        source_->Stop();
        source_->SetClip(clip);
        SetLevel(1);
        source_->Play();
        playing_ = true;
    } else if (playing_) {
        Start(CrossFade(clip, fadeTime));
    } else {
        source_->SetClip(clip);
        SetLevel(0);
        source_->Play();
        playing_ = true;
        Start(FadeIn(fadeTime * 0.5f));
    }
}

void AudioChannel::Stop(float fadeTime) {
    stopRequested_ = false;
    fadingOut_ = false;
    StopFade();
    if (fadeTime < kMinFadeTime) {
        StopAndDrop();
        return;
    }
    fadingOut_ = true;
    Start(StopFadingOut(fadeTime));
}

void AudioChannel::Restore() {
    if (Fading()) {
        if (fadingOut_) return;
        StopFade();
    }
    if (playing_) stopRequested_ = true;
}

void AudioChannel::Tick(float) {
    if (!stopRequested_) return;
    source_->Stop();
    playing_ = false;
    stopRequested_ = false;
}

Routine AudioChannel::FadeIn(float seconds) {
    while (level_ < 1) {
        SetLevel(level_ + FrameTime() / seconds);
        co_await NextFrame{};
    }
    SetLevel(1);
}

Routine AudioChannel::FadeOut(float seconds) {
    while (level_ > 0) {
        SetLevel(level_ - FrameTime() / seconds);
        co_await NextFrame{};
    }
    SetLevel(0);
    StopAndDrop();
}

Routine AudioChannel::StopFadingOut(float seconds) {
    co_await FadeOut(seconds);
    fadingOut_ = false;
}

Routine AudioChannel::CrossFade(AudioClipRef clip, float seconds) {
    co_await FadeOut(seconds * 0.5f);
    source_->SetClip(clip);
    SetLevel(0);
    source_->Play();
    playing_ = true;
    co_await FadeIn(seconds * 0.5f);
}

}  // namespace plotwave::story
