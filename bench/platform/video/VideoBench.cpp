// The engine video player against plain libavcodec decoding of the same 1280 x 720 clip, in the same run, and
// the main thread's cost of taking a new frame into the texture.
//   BM_PlainDecode            libavcodec decoding every picture into nothing (no conversion, no hand-over)
//   BM_EnginePlayerDecode     the player: decoder thread, RGBA conversion, hand-over and texture copy; target at
//                             least 0.9 of BM_PlainDecode's frame rate
//   BM_EnginePlayerDecodeWithSound   the same pictures with a stereo sound, which the player also decodes,
//                             resamples and feeds to a mixer (not a target: what the sound costs)
//   BM_TakeFrameIntoTexture   one frame step with a new frame waiting; target under 1 ms
//   BM_ConvertPicture         the RGBA conversion of one decoded 1280 x 720 picture on the thread that decoded
//                             it (not a target: what a conversion costs with the picture still in the cache; the
//                             player converts pictures decoded on other cores, which takes longer: it runs two)
// Compare the "frames/s" counters of the first two (and the third); on a shared machine, with
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true and the medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/core/World.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

namespace {

using plotwave::platform::VideoDecoder;
using plotwave::platform::VideoPlayer;

const std::string kClip = std::string(PLOTWAVE_VIDEO_CLIPS) + "/hd.mp4";
const std::string kClipWithSound = std::string(PLOTWAVE_VIDEO_CLIPS) + "/hd-sound.mp4";

void BM_PlainDecode(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) {
        VideoDecoder decoder;
        std::string error;
        if (!decoder.Open(kClip, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        while (decoder.NextRaw() == VideoDecoder::Result::Frame) ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pictures in the clip (the player drops the frames it is late for, so it cannot count them itself).
int64_t ClipFrames(const std::string& clip) {
    VideoDecoder decoder;
    std::string error;
    int64_t frames = 0;
    if (decoder.Open(clip, error))
        while (decoder.NextRaw() == VideoDecoder::Result::Frame) ++frames;
    return frames;
}

void RunEnginePlayer(benchmark::State& state, const std::string& clip) {
    const int64_t clipFrames = ClipFrames(clip);
    int64_t frames = 0;
    for (auto _ : state) {
        plotwave::platform::ScopedWorld world;
        auto* player = world->CreateObject("video")->AddComponent<VideoPlayer>();
        player->url = clip;
        player->Prepare();
        player->Play();
        // Every frame is due at once (a long frame time), so the run goes as fast as the decoder can; the main
        // thread steps about every half millisecond, not in a tight loop on the hand-over lock.
        while (!player->Ended()) {
            world->Loop().Step(10);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        world->Loop().Step(10);
        frames += clipFrames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// No device mixer here: the pictures alone.
void BM_EnginePlayerDecode(benchmark::State& state) { RunEnginePlayer(state, kClip); }
BENCHMARK(BM_EnginePlayerDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnginePlayerDecodeWithSound(benchmark::State& state) {
    plotwave::platform::AudioMixer::Scoped device(std::make_shared<plotwave::platform::AudioMixer>());
    RunEnginePlayer(state, kClipWithSound);
}
BENCHMARK(BM_EnginePlayerDecodeWithSound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TakeFrameIntoTexture(benchmark::State& state) {
    plotwave::platform::ScopedWorld world;
    auto* player = world->CreateObject("video")->AddComponent<VideoPlayer>();
    player->url = kClip;
    player->isLooping = true;
    player->Prepare();
    player->Play();
    for (auto _ : state) {
        state.PauseTiming();
        while (player->QueuedFrames() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.ResumeTiming();
        world->Loop().Step(1.0 / 30);  // the clip's frame time: one new frame per step
    }
    state.counters["frames shown"] = static_cast<double>(player->FramesShown());
}
BENCHMARK(BM_TakeFrameIntoTexture)->Unit(benchmark::kMicrosecond);

void BM_ConvertPicture(benchmark::State& state) {
    VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(kClip, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Each picture is decoded untimed, then converted into the next of a few buffers, as the player rotates them.
    plotwave::platform::VideoPicture picture;
    std::vector<std::vector<uint8_t>> buffers(VideoPlayer::kQueuedFrames + 1);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VideoDecoder::Result result = decoder.NextPicture(picture, error);
        if (result == VideoDecoder::Result::End && decoder.Rewind()) result = decoder.NextPicture(picture, error);
        state.ResumeTiming();
        if (result != VideoDecoder::Result::Frame || !decoder.Convert(picture, buffers[next], error)) {
            state.SkipWithError(error.empty() ? "no picture" : error.c_str());
            return;
        }
        next = (next + 1) % buffers.size();
    }
}
BENCHMARK(BM_ConvertPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
