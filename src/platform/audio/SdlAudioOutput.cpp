#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

namespace plotwave::platform {

namespace {
constexpr Uint16 kDeviceBufferFrames = 1024;
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<AudioMixer> mixer, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string_view name = driver ? driver : "";
    if (name.empty() || name == "dummy" || name == "disk") {
        why = "driver '" + std::string(name) + "' plays nowhere";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(mixer)));
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kDefaultRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->device_ == 0) {
        why = std::string("no device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->mixer_->SetOutputRate(have.freq);
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const auto frames = static_cast<std::size_t>(length) / (2 * sizeof(float));
    output->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace plotwave::platform
