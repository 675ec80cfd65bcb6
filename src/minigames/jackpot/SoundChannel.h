#pragma once
// One of the machine's two audio sources (music or effects) as the machine uses it: switched on and off, its own
// clip played, effects played once over it. MixerSoundChannel plays through the audio platform; tests install a
// recording channel.

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace plotwave::minigames::jackpot {

class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    // Off stops what the channel plays; while off, Play and PlayOneShot do nothing.
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    // Plays the channel's own clip from the start (the music loop); nothing without one.
    virtual void Play() = 0;
    // Plays `clip` once over whatever the channel plays; null does nothing.
    virtual void PlayOneShot(const std::shared_ptr<platform::AudioClip>& clip) = 0;
};

// A channel over an audio source of `mixer`, with `clip` (null: none) as its own clip, looped when asked.
class MixerSoundChannel final : public SoundChannel {
public:
    MixerSoundChannel(std::shared_ptr<platform::AudioMixer> mixer, std::shared_ptr<platform::AudioClip> clip,
                      bool loop);
    void SetEnabled(bool on) override;
    bool Enabled() const override { return enabled_; }
    void Play() override;
    void PlayOneShot(const std::shared_ptr<platform::AudioClip>& clip) override;

private:
    platform::AudioSource source_;
    bool enabled_ = true;
};

}  // namespace plotwave::minigames::jackpot
