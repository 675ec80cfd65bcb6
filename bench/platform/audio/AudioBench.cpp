// Mixing one 1024-frame buffer of 8 voices (2 of them streaming Ogg Vorbis), reported as a share of the buffer's
// play time with the allocations made inside the mix; and decoding a 3 s Ogg Vorbis clip whole, next to a plain
// libsndfile read of the same bytes in the same run. Targets: mixing under 2 % of the play time with no
// allocation; our decode within 1.1 times the plain read.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "AllocationCounter.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFixtures.h"

namespace {

using namespace plotwave::platform;
namespace sound = plotwave::platform::test;

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr std::size_t kBufferFrames = 1024;

const sound::Bytes& OggClip() {
    static const sound::Bytes bytes = sound::OggBytes(44100, 2, sound::Tone(44100, 2, 3.0));
    return bytes;
}

void BM_Mix8Voices2Streaming(benchmark::State& state) {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->SetOutputRate(kRate);
    std::vector<std::unique_ptr<AudioSource>> sources;
    std::vector<std::shared_ptr<AudioClip>> streams;
    for (int i = 0; i < 8; ++i) {
        auto source = std::make_unique<AudioSource>(mixer);
        std::shared_ptr<AudioClip> clip;
        if (i < 2) {
            clip = MakeAudioClip(std::make_unique<MemoryDataStream>(OggClip()), AudioType::OggVorbis, "stream", true);
            streams.push_back(clip);
        } else {
            clip = AudioClip::Create("whole", i % 2 ? 44100 : 48000, 1 + i % 2, sound::Tone(44100, 1 + i % 2, 3.0, 220 + 40 * i));
        }
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetVolume(0.1f);
        source->Play();
        sources.push_back(std::move(source));
    }
    std::vector<float> buffer(kBufferFrames * 2);
    mixer->Mix(buffer.data(), kBufferFrames);  // takes the start commands
    std::uint64_t allocations = 0;
    double mixSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The decoder threads run in real time, the mix far faster: wait until both rings hold a buffer's worth.
        for (const auto& clip : streams)
            while (clip->BufferedBlocks() < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const std::uint64_t before = plotwave::bench::AllocationCount();
        state.ResumeTiming();
        const auto start = Clock::now();
        mixer->Mix(buffer.data(), kBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
        mixSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += plotwave::bench::AllocationCount() - before;
    }
    const double playSeconds = static_cast<double>(kBufferFrames) / kRate;
    state.counters["mix_us"] = 1e6 * mixSeconds / static_cast<double>(state.iterations());
    state.counters["playtime_share_pct"] = 100.0 * mixSeconds / static_cast<double>(state.iterations()) / playSeconds;
    state.counters["allocations_in_mix"] = static_cast<double>(allocations);
    state.counters["voices"] = static_cast<double>(mixer->ActiveVoices());
}
BENCHMARK(BM_Mix8Voices2Streaming)->Unit(benchmark::kMicrosecond)->UseRealTime();


// The reference: libsndfile reading the same bytes into one buffer of the size the header gives.
struct Reader {
    const sound::Bytes* bytes;
    sf_count_t position = 0;
};

SF_VIRTUAL_IO ReaderIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return static_cast<sf_count_t>(static_cast<Reader*>(user)->bytes->size()); };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        auto* r = static_cast<Reader*>(user);
        const auto size = static_cast<sf_count_t>(r->bytes->size());
        r->position = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->position : size) + offset;
        return r->position;
    };
    io.read = [](void* out, sf_count_t count, void* user) {
        auto* r = static_cast<Reader*>(user);
        const sf_count_t n = std::min(count, static_cast<sf_count_t>(r->bytes->size()) - r->position);
        std::memcpy(out, r->bytes->data() + r->position, static_cast<std::size_t>(n));
        r->position += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
    io.tell = [](void* user) { return static_cast<Reader*>(user)->position; };
    return io;
}

std::vector<float> PlainRead(const sound::Bytes& bytes) {
    static SF_VIRTUAL_IO io = ReaderIo();
    Reader reader{&bytes};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

std::shared_ptr<AudioClip> OurDecode(const sound::Bytes& bytes) {
    return MakeAudioClip(std::make_unique<MemoryDataStream>(bytes), AudioType::OggVorbis, "clip", false);
}

void BM_DecodeOgg3sWhole(benchmark::State& state) {
    for (auto _ : state) {
        auto clip = OurDecode(OggClip());
        if (!clip) state.SkipWithError("no clip");
        benchmark::DoNotOptimize(clip);
    }
}
BENCHMARK(BM_DecodeOgg3sWhole)->Unit(benchmark::kMillisecond);

void BM_PlainSndfileReadOgg3s(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainRead(OggClip()));
}
BENCHMARK(BM_PlainSndfileReadOgg3s)->Unit(benchmark::kMillisecond);

// Both in turn in every iteration, so a busy machine slows them alike; the counter is ours / plain.
void BM_DecodeRatioOursToPlain(benchmark::State& state) {
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(OurDecode(OggClip()));
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        benchmark::DoNotOptimize(PlainRead(OggClip()));
        plain += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
}
BENCHMARK(BM_DecodeRatioOursToPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
