// Video bytes of any shape, opened from memory as the engine player's decoder reads a file: a few pictures, back
// to the start, a picture again. Nothing may crash, hang, or hand out a frame larger than the size it opened with.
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
    std::vector<std::uint8_t> rgba;
    double time = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int frame = 0; frame < 4; ++frame) {
            if (decoder.Next(rgba, time, error) != VideoDecoder::Result::Frame) break;
            if (rgba.size() != decoder.FrameBytes()) std::abort();
        }
        if (!decoder.Rewind()) break;
    }
    return 0;
}
