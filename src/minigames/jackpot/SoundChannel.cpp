/*
 * Gates one audio source behind an on/off flag that both play calls check.
 */
#include "minigames/jackpot/SoundChannel.h"

#include <utility>

namespace plotwave::minigames::jackpot {

MixerSoundChannel::MixerSoundChannel(std::shared_ptr<platform::AudioMixer> mixer,
                                     std::shared_ptr<platform::AudioClip> clip, bool loop)
    : source_(std::move(mixer)) {
    source_.SetClip(std::move(clip));
    source_.SetLoop(loop);
}

void MixerSoundChannel::SetEnabled(bool on) {
    // Switching back on only lifts the gate: the stopped music stays silent until Play is called
    // again.
    if (!on) source_.Stop();
    enabled_ = on;
}

void MixerSoundChannel::Play() {
    if (enabled_ && source_.Clip()) source_.Play();
}

void MixerSoundChannel::PlayOneShot(const std::shared_ptr<platform::AudioClip>& clip) {
    if (enabled_) source_.PlayOneShot(clip);
}

}  // namespace plotwave::minigames::jackpot
