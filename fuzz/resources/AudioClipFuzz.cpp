// Sound data of any shape: detected by content, then decoded whole and streaming as the loaders do, and a
// streaming clip mixed for a moment. Nothing may crash, hang or read outside the data.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "resources/AudioClipLoader.h"

using namespace plotwave;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const resources::AudioFormat format = resources::DetectFormat(std::span(bytes));
    platform::AudioDecodeLimits limits;
    limits.maxWholeSamples = 1 << 22;  // keeps each run small; the cap itself is what is exercised
    const platform::AudioType type = resources::ToAudioType(format);
    auto whole = platform::MakeAudioClip(std::make_unique<platform::MemoryDataStream>(bytes), type, "fuzz", false, limits);
    auto stream = platform::MakeAudioClip(std::make_unique<platform::MemoryDataStream>(bytes), type, "fuzz", true, limits);
    if (stream) {
        auto mixer = std::make_shared<platform::AudioMixer>();
        platform::AudioSource source(mixer);
        source.SetClip(stream);
        source.SetLoop(true);
        source.Play();
        std::vector<float> out(2 * 512);
        for (int i = 0; i < 4; ++i) mixer->Mix(out.data(), 512);
    }
    return 0;
}
