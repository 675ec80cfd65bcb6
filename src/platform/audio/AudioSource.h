#pragma once
// AudioSource: plays a clip through a mixer, with loop, volume, sample position and overlapping one-shots.
// Main thread only; every call reaches the mixer thread through the mixer's command queue.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace plotwave::platform {

class AudioSource {
public:
    explicit AudioSource(std::shared_ptr<AudioMixer> mixer);
    // Stops everything it plays.
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    AudioMixer& Mixer() const { return *mixer_; }

    // Setting a clip stops what the source's own clip was playing; one-shots go on.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    void SetLoop(bool loop);
    bool Loop() const { return loop_; }
    // 0..1 (clamped; non-finite counts as 0); also scales the one-shots playing.
    void SetVolume(float volume);
    float Volume() const { return volume_; }

    // Plays the clip from the position set while stopped (else from the start); restarts a playing clip.
    void Play();
    // Stops the clip and every one-shot; the position goes back to the start.
    void Stop();
    // The source's own clip is playing (one-shots do not count).
    bool IsPlaying();
    // The frame of the clip playing now, or the position the next Play starts from.
    std::int64_t TimeSamples() const;
    // Moves a playing clip there, or sets where the next Play starts (clamped into the clip).
    void SetTimeSamples(std::int64_t frame);

    // Plays `clip` once over whatever the source plays, at volume × volumeScale. Null does nothing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // One-shots still playing.
    std::size_t OneShotsPlaying();

private:
    struct OneShot {
        VoiceHandle voice;
        float scale = 1;
    };
    void PruneOneShots();

    std::shared_ptr<AudioMixer> mixer_;
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    VoiceHandle voice_;
    std::int64_t startFrame_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace plotwave::platform
