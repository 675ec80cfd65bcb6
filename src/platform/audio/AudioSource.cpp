#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace plotwave::platform {

AudioSource::AudioSource(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    mixer_->StopVoice(voice_);
    voice_ = {};
    startFrame_ = 0;
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    mixer_->SetVoiceLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    mixer_->SetVoiceVolume(voice_, volume_);
    PruneOneShots();
    for (const OneShot& shot : oneShots_) mixer_->SetVoiceVolume(shot.voice, volume_ * shot.scale);
}

void AudioSource::Play() {
    mixer_->StopVoice(voice_);
    voice_ = mixer_->StartVoice(clip_, loop_, volume_, startFrame_);
    startFrame_ = 0;
}

void AudioSource::Stop() {
    mixer_->StopVoice(voice_);
    voice_ = {};
    startFrame_ = 0;
    for (const OneShot& shot : oneShots_) mixer_->StopVoice(shot.voice);
    oneShots_.clear();
}

bool AudioSource::IsPlaying() { return voice_ && mixer_->VoiceActive(voice_); }

std::int64_t AudioSource::TimeSamples() const {
    if (voice_) return mixer_->VoicePosition(voice_);
    return startFrame_;
}

void AudioSource::SetTimeSamples(std::int64_t frame) {
    const std::int64_t last = clip_ ? clip_->Samples() - 1 : 0;
    const std::int64_t clamped = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(last, 0));
    if (IsPlaying()) {
        mixer_->SeekVoice(voice_, clamped);
    } else {
        voice_ = {};
        startFrame_ = clamped;
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    PruneOneShots();
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    VoiceHandle voice = mixer_->StartVoice(clip, false, volume_ * scale, 0);
    if (voice) oneShots_.push_back({voice, scale});
}

std::size_t AudioSource::OneShotsPlaying() {
    PruneOneShots();
    return oneShots_.size();
}

void AudioSource::PruneOneShots() {
    std::erase_if(oneShots_, [this](const OneShot& shot) { return !mixer_->VoiceActive(shot.voice); });
}

}  // namespace plotwave::platform
