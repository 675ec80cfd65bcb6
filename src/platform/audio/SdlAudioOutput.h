#pragma once
// SdlAudioOutput: the sound device through SDL2, 32-bit float stereo. The device's callback thread calls
// AudioMixer::Mix and nothing else.

#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace plotwave::platform {

class SdlAudioOutput final : public AudioOutput {
public:
    // The default device at about 48 kHz, playing; null (with the reason in `why`) when SDL's audio cannot start,
    // has no device, or runs a driver that plays nowhere ("dummy", "disk").
    static std::unique_ptr<SdlAudioOutput> Open(std::shared_ptr<AudioMixer> mixer, std::string& why);
    ~SdlAudioOutput() override;
    std::string Kind() const override { return "sdl"; }

private:
    explicit SdlAudioOutput(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}
    static void Callback(void* self, unsigned char* stream, int length);

    std::shared_ptr<AudioMixer> mixer_;
    unsigned int device_ = 0;
};

}  // namespace plotwave::platform
