#pragma once
// Where the mixer's frames go. Three outputs:
//   SdlAudioOutput       the sound device; its callback thread mixes (see SdlAudioOutput.h)
//   SoftwareAudioOutput  mixes when stepped (tests step it with a virtual clock and read what was mixed)
//   NullAudioOutput      no device: logs one information line, then mixes each frame's time into silence, so
//                        sources play out and report their state as they would with a device
// OpenAudioOutput picks the device where one exists, else the null output.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/FrameLoop.h"

namespace plotwave::platform {
class World;
}  // namespace plotwave::platform

namespace plotwave::platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // "sdl", "software" or "null".
    virtual std::string Kind() const = 0;
};

class SoftwareAudioOutput final : public AudioOutput {
public:
    explicit SoftwareAudioOutput(std::shared_ptr<AudioMixer> mixer, int rate = AudioMixer::kDefaultRate);
    std::string Kind() const override { return "software"; }

    // Mixes the frames that `seconds` hold at the output rate (fractions carry over to the next step).
    void Step(double seconds);
    // Mixes exactly `frames` frames.
    void MixFrames(std::size_t frames);
    // The stereo frames of the last step, interleaved.
    const std::vector<float>& LastMix() const { return buffer_; }
    // The largest absolute sample of the last step.
    float LastPeak() const;
    std::int64_t FramesMixed() const { return framesMixed_; }

private:
    std::shared_ptr<AudioMixer> mixer_;
    int rate_;
    double carry_ = 0;
    std::int64_t framesMixed_ = 0;
    std::vector<float> buffer_;
};

class NullAudioOutput final : public AudioOutput {
public:
    // Mixes from a poller of `loop` with the unscaled frame time of its world.
    NullAudioOutput(std::shared_ptr<AudioMixer> mixer, World& world);
    ~NullAudioOutput() override;
    std::string Kind() const override { return "null"; }

private:
    SoftwareAudioOutput mix_;
    World& world_;
    PollerId poller_;
};

// The sound device when SDL opens one (the "dummy" and "disk" drivers do not count), else the null output. Either
// way `mixer` becomes the device's mixer (AudioMixer::Current).
std::unique_ptr<AudioOutput> OpenAudioOutput(std::shared_ptr<AudioMixer> mixer, World& world);

}  // namespace plotwave::platform
