#pragma once
// Sounds made in code for the audio tests, benchmarks and fuzz seeds: WAV and AIFF written byte by byte, Ogg
// Vorbis and MP3 encoded with libsndfile into memory.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plotwave::platform::test {

using Bytes = std::vector<std::uint8_t>;

// `seconds` of a sine at `hertz` and amplitude 0.5, the same on every channel.
inline std::vector<float> Tone(int rate, int channels, double seconds, double hertz = 440) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

inline std::int16_t ToPcm16(float value) {
    return static_cast<std::int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, value)) * 32767.0f));
}

inline void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void PutBe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 16-bit PCM WAV.
inline Bytes WavBytes(int rate, int channels, const std::vector<float>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out = {'R', 'I', 'F', 'F'};
    PutLe(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<std::uint32_t>(channels), 2);
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    PutLe(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    PutLe(out, static_cast<std::uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
    PutLe(out, dataBytes, 4);
    for (float s : samples) PutLe(out, static_cast<std::uint16_t>(ToPcm16(s)), 2);
    return out;
}

// 16-bit PCM AIFF (the rate as an 80-bit extended float).
inline Bytes AiffBytes(int rate, int channels, const std::vector<float>& samples) {
    const auto frames = static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels));
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out = {'F', 'O', 'R', 'M'};
    PutBe(out, 4 + 26 + 16 + dataBytes, 4);
    for (char c : std::string("AIFFCOMM")) out.push_back(static_cast<std::uint8_t>(c));
    PutBe(out, 18, 4);
    PutBe(out, static_cast<std::uint32_t>(channels), 2);
    PutBe(out, frames, 4);
    PutBe(out, 16, 2);
    int exponent = 0;
    auto mantissa = static_cast<std::uint32_t>(rate);
    while ((mantissa & 0x80000000u) == 0) {
        mantissa <<= 1;
        ++exponent;
    }
    PutBe(out, static_cast<std::uint32_t>(16383 + 31 - exponent), 2);
    PutBe(out, mantissa, 4);
    PutBe(out, 0, 4);
    for (char c : std::string("SSND")) out.push_back(static_cast<std::uint8_t>(c));
    PutBe(out, 8 + dataBytes, 4);
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
    for (float s : samples) PutBe(out, static_cast<std::uint16_t>(ToPcm16(s)), 2);
    return out;
}

// Encodes with libsndfile into memory: SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III.
inline Bytes EncodeWithSndfile(int format, int rate, int channels, const std::vector<float>& samples) {
    struct Sink {
        Bytes bytes;
        sf_count_t position = 0;
    } sink;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t { return static_cast<sf_count_t>(static_cast<Sink*>(user)->bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        sf_count_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? static_cast<sf_count_t>(s->bytes.size()) : 0;
        s->position = base + offset;
        return s->position;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        const sf_count_t left = static_cast<sf_count_t>(s->bytes.size()) - s->position;
        const sf_count_t n = count < left ? count : left;
        if (n <= 0) return 0;
        std::memcpy(out, s->bytes.data() + s->position, static_cast<std::size_t>(n));
        s->position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        const auto end = static_cast<std::size_t>(s->position + count);
        if (end > s->bytes.size()) s->bytes.resize(end);
        std::memcpy(s->bytes.data() + s->position, in, static_cast<std::size_t>(count));
        s->position += count;
        return count;
    };
    io.tell = [](void* user) -> sf_count_t { return static_cast<Sink*>(user)->position; };
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr) return {};
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels)));
    sf_close(file);
    return sink.bytes;
}

inline Bytes OggBytes(int rate, int channels, const std::vector<float>& samples) {
    return EncodeWithSndfile(SF_FORMAT_OGG | SF_FORMAT_VORBIS, rate, channels, samples);
}
inline Bytes Mp3Bytes(int rate, int channels, const std::vector<float>& samples) {
    return EncodeWithSndfile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, rate, channels, samples);
}

}  // namespace plotwave::platform::test
