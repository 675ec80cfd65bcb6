// The mixer, sources and software output: what a voice plays, when it ends, and how volume, master decibels,
// loops, positions, one-shots and streaming clips behave, stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace plotwave::platform {
namespace {

constexpr int kRate = 1000;  // one output frame per clip frame: what comes out is easy to predict

std::shared_ptr<AudioClip> Constant(float value, int frames, int channels = 1, int rate = kRate) {
    return AudioClip::Create("constant", rate, channels,
                             std::vector<float>(static_cast<std::size_t>(frames * channels), value));
}

// Frame i of the clip is i / 1000.
std::shared_ptr<AudioClip> Ramp(int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1000.0f;
    return AudioClip::Create("ramp", kRate, 1, std::move(samples));
}

struct MixerFixture : ::testing::Test {
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Master");
    SoftwareAudioOutput output{mixer, kRate};
    AudioSource source{mixer};
};

TEST_F(MixerFixture, AVoicePlaysItsClipOnceAndEnds) {
    source.SetClip(Ramp(100));
    source.Play();
    output.MixFrames(50);
    EXPECT_TRUE(source.IsPlaying());
    // One frame of lead-in, then the clip's frames in order, on both channels.
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 11], 0.010f);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 11 + 1], 0.010f);
    output.MixFrames(60);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(mixer->ActiveVoices(), 0u);
    output.MixFrames(10);
    EXPECT_EQ(output.LastPeak(), 0.0f);
}

TEST_F(MixerFixture, ALoopWrapsToItsStart) {
    source.SetClip(Ramp(10));
    source.SetLoop(true);
    source.Play();
    output.MixFrames(25);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 12], 0.001f);  // frame 11 of the output is frame 1 of the second pass
}

TEST_F(MixerFixture, VolumeAndMasterDecibelsScaleTheMix) {
    source.SetClip(Constant(0.5f, 1000));
    source.SetVolume(0.5f);
    source.Play();
    output.MixFrames(10);
    EXPECT_FLOAT_EQ(output.LastMix()[10], 0.25f);

    EXPECT_TRUE(mixer->SetFloat("Master", -6.0206f));
    output.MixFrames(10);
    EXPECT_NEAR(output.LastMix()[10], 0.125f, 1e-4);

    EXPECT_FALSE(mixer->SetFloat("Other", 0));
    EXPECT_TRUE(mixer->SetFloat("Master", -897));
    output.MixFrames(10);
    EXPECT_EQ(output.LastPeak(), 0.0f);
    float decibels = 0;
    ASSERT_TRUE(mixer->GetFloat("Master", decibels));
    EXPECT_FLOAT_EQ(decibels, -897);
}

TEST_F(MixerFixture, ThePeakMeterReadsTheLoudestSampleSinceItWasLastTaken) {
    EXPECT_EQ(mixer->TakePeak(), 0.0f);
    source.SetClip(Constant(-0.8f, 100));  // loud by its size, whatever its sign
    source.SetVolume(0.5f);
    source.Play();
    output.MixFrames(20);
    output.MixFrames(20);
    EXPECT_FLOAT_EQ(mixer->TakePeak(), 0.4f);
    EXPECT_EQ(mixer->TakePeak(), 0.0f) << "taken: nothing mixed since";
    output.MixFrames(200);  // plays out, then silence
    EXPECT_FLOAT_EQ(mixer->TakePeak(), 0.4f);
    output.MixFrames(20);
    EXPECT_EQ(mixer->TakePeak(), 0.0f);
}

TEST_F(MixerFixture, APositionSetWhileStoppedIsWherePlayStarts) {
    source.SetClip(Ramp(500));
    source.SetTimeSamples(200);
    EXPECT_EQ(source.TimeSamples(), 200);
    source.Play();
    EXPECT_EQ(source.TimeSamples(), 200);
    output.MixFrames(11);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 10], 0.209f);
    EXPECT_EQ(source.TimeSamples(), 210);

    source.SetTimeSamples(100);  // while playing: a seek
    output.MixFrames(3);
    EXPECT_EQ(source.TimeSamples(), 102);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.TimeSamples(), 0);
}

TEST_F(MixerFixture, OneShotsOverlapAndStopWithTheSource) {
    auto shot = Constant(0.25f, 100);
    source.PlayOneShot(shot);
    source.PlayOneShot(shot);
    output.MixFrames(10);
    EXPECT_EQ(source.OneShotsPlaying(), 2u);
    EXPECT_FLOAT_EQ(output.LastMix()[10], 0.5f);
    EXPECT_FALSE(source.IsPlaying());  // one-shots are not the source's own clip
    source.Stop();
    output.MixFrames(10);
    EXPECT_EQ(output.LastPeak(), 0.0f);
    EXPECT_EQ(source.OneShotsPlaying(), 0u);
}

TEST_F(MixerFixture, AClipDroppedByItsOwnerLivesUntilItsVoiceEnds) {
    auto clip = Constant(0.5f, 30);
    std::weak_ptr<AudioClip> watch = clip;
    source.PlayOneShot(clip);
    clip.reset();
    output.MixFrames(10);
    EXPECT_FALSE(watch.expired());
    output.MixFrames(30);
    source.OneShotsPlaying();
    EXPECT_TRUE(watch.expired());
}

TEST_F(MixerFixture, AClipAtAnotherRateIsResampled) {
    source.SetClip(Constant(0.5f, 100, 2, kRate / 2));  // 0.1 s
    source.Play();
    output.MixFrames(150);
    EXPECT_TRUE(source.IsPlaying());
    output.MixFrames(60);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(MixerFixture, EveryVoiceBusyRefusesMoreAndCommandsBeyondTheQueueAreKept) {
    auto clip = Constant(0.01f, 1000);
    for (std::size_t i = 0; i < AudioMixer::kMaxVoices + 4; ++i) source.PlayOneShot(clip);
    EXPECT_EQ(source.OneShotsPlaying(), AudioMixer::kMaxVoices);
    // Far more commands than the queue holds, before the mixer runs: the last volume wins.
    for (int i = 0; i < 101; ++i) source.SetVolume(static_cast<float>(i % 2));
    source.SetVolume(0.5f);
    // The backlog moves on whenever the main side calls the mixer, a queue's worth at a time.
    for (int i = 0; i < 8; ++i) {
        output.MixFrames(5);
        mixer->ActiveVoices();
    }
    EXPECT_NEAR(output.LastMix()[4], 0.5f * 0.01f * AudioMixer::kMaxVoices, 1e-5);
}

TEST(SoftwareAudioOutput, StepsCarryFractionsOfAFrame) {
    auto mixer = std::make_shared<AudioMixer>();
    SoftwareAudioOutput output(mixer, 48000);
    for (int i = 0; i < 30; ++i) output.Step(1.0 / 30);
    EXPECT_EQ(output.FramesMixed(), 48000);
    EXPECT_EQ(mixer->OutputRate(), 48000);
}

// A streaming clip over a decoder of a ramp that counts its reads.
class RampDecoder final : public StreamDecoder {
public:
    explicit RampDecoder(std::int64_t length) : length_(length) {}
    std::size_t Read(float* out, std::size_t frames) override {
        std::size_t n = 0;
        for (; n < frames && position_ < length_; ++n) out[n] = static_cast<float>(position_++) / 1000.0f;
        return n;
    }
    bool Seek(std::int64_t frame) override {
        position_ = frame;
        return true;
    }

private:
    std::int64_t length_;
    std::int64_t position_ = 0;
};

TEST_F(MixerFixture, AStreamingClipPlaysLoopsAndSeeksFromItsRing) {
    auto clip = AudioClip::CreateStreaming("stream", kRate, 1, 3000, std::make_unique<RampDecoder>(3000));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsStreaming());
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f);
    source.SetClip(clip);
    source.SetLoop(true);
    source.Play();
    output.MixFrames(101);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 100], 0.099f);

    source.SetTimeSamples(2500);
    // The decoder thread answers the seek in its own time; until then the voice holds.
    for (int i = 0; i < 200 && source.TimeSamples() < 2600; ++i) {
        output.MixFrames(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(source.TimeSamples(), 2600);
    for (int i = 0; i < 400 && source.TimeSamples() >= 2600; ++i) {
        output.MixFrames(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(source.TimeSamples(), 2600);  // wrapped to the start
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(MixerFixture, AFedClipPlaysWhatWasFedInOrderHoldsForMoreAndEndsOnceClosedAndPlayedOut) {
    auto clip = AudioClip::CreateFed("fed", kRate, 2);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->IsFed());
    EXPECT_FALSE(AudioClip::CreateFed("fed", kRate, 3));
    // Stereo frame i is (i, -i) / 10000; 1500 frames: one whole block and a part that waits for the rest.
    std::vector<float> frames;
    for (int i = 0; i < 3000; ++i)
        frames.insert(frames.end(), {static_cast<float>(i) / 10000, static_cast<float>(-i) / 10000});
    ASSERT_EQ(clip->Feed(frames.data(), 1500), 1500u);
    // Past the master parameter: the master's -6 dB does not touch it, the voice's own volume does.
    ASSERT_TRUE(mixer->SetFloat("Master", -6.0206f));
    const VoiceHandle voice = mixer->StartVoice(clip, false, 0.5f, 0, VoiceRoute::Direct);
    output.MixFrames(1101);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 1000], 0.5f * 0.0999f);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 1000 + 1], -0.5f * 0.0999f);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 1100], 0.5f * 0.1023f) << "holds at the end of the first block";
    EXPECT_TRUE(mixer->VoiceActive(voice));
    // Stopped and started again, it goes on where the ring is (a seek does nothing); then the rest comes.
    mixer->StopVoice(voice);
    ASSERT_EQ(clip->Feed(frames.data() + 3000, 1500), 1500u);
    const VoiceHandle again = mixer->StartVoice(clip, false, 1, 0, VoiceRoute::Direct);
    output.MixFrames(11);
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 10], 0.1033f);
    clip->CloseFeed();
    output.MixFrames(2000);
    EXPECT_FALSE(mixer->VoiceActive(again)) << "played out";
    EXPECT_FLOAT_EQ(output.LastMix()[2 * 1965], 0.2999f) << "the last partial block came with the close";
    EXPECT_EQ(output.LastMix()[2 * 1968], 0.0f);
}

TEST(AudioClip, RefusesImpossibleFigures) {
    EXPECT_FALSE(AudioClip::Create("x", 0, 1, {0.0f}));
    EXPECT_FALSE(AudioClip::Create("x", 48000, 3, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(AudioClip::Create("x", 48000, 1, {}));
    EXPECT_FALSE(AudioClip::CreateStreaming("x", 48000, 1, 0, std::make_unique<RampDecoder>(0)));
    EXPECT_FALSE(AudioClip::CreateStreaming("x", 48000, 1, 10, std::make_unique<RampDecoder>(0)));  // nothing reads
    EXPECT_TRUE(DecibelsToGain(-897) == 0.0f);
    EXPECT_FLOAT_EQ(DecibelsToGain(0), 1.0f);
}

}  // namespace
}  // namespace plotwave::platform

namespace plotwave::platform {
namespace {

TEST(OpenAudioOutput, WithoutASoundDeviceSaysSoOnceAndPlaysSilentlyWithTheFrameLoop) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScopedWorld world;
    LogCapture log;
    auto mixer = std::make_shared<AudioMixer>();
    auto output = OpenAudioOutput(mixer, world.Get());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Kind(), "null");
    EXPECT_EQ(log.Count(LogLevel::Info, "playing silently"), 1u);
    EXPECT_EQ(log.Entries().size(), 1u);

    AudioSource source(mixer);
    source.SetClip(Constant(0.5f, 4800, 1, 48000));  // 0.1 s
    source.Play();
    world->Loop().Step(1.0 / 30);
    EXPECT_TRUE(source.IsPlaying());
    for (int i = 0; i < 3; ++i) world->Loop().Step(1.0 / 30);
    EXPECT_FALSE(source.IsPlaying());
    output.reset();
    world->Loop().Step(1.0 / 30);  // the poller went with the output
}

}  // namespace
}  // namespace plotwave::platform
