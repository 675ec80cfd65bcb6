// Video bytes of any shape, opened from memory as the engine player's decoder reads a file, with its sound: a few
// pictures, back to the start, a picture again. Nothing may crash, hang, hand out a frame larger than the size it
// opened with, or more sound than its bound ahead of the pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"

using plotwave::platform::VideoDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    VideoDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(bytes, error)) return 0;
    constexpr int kRate = 48000;
    decoder.OpenSound(kRate, error);
    std::vector<std::uint8_t> rgba;
    std::vector<float> sound;
    double time = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int frame = 0; frame < 4; ++frame) {
            const VideoDecoder::Result result = decoder.Next(rgba, time, error);
            sound.clear();
            decoder.TakeSound(sound);
            const auto most = static_cast<std::size_t>(VideoDecoder::kMaxSoundAhead * kRate) * 2;
            if (sound.size() % 2 != 0 || sound.size() > most) std::abort();
            if (result != VideoDecoder::Result::Frame) break;
            if (rgba.size() != decoder.FrameBytes()) std::abort();
        }
        if (!decoder.Rewind()) break;
    }
    return 0;
}
