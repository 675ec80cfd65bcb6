// The engine video player's sound through the device's mixer, mixed by a software output stepped with the world.
// The clip "tone.mp4" is a second of red with a 1 kHz tone at half scale for its first half and silence after, so
// where the sound is loud says where on the clip's time line it plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/video/VideoPlayer.h"
#include "video/VideoClips.h"

namespace plotwave::platform {
namespace {

using video::testing::StepUntil;

constexpr double kFrame = 1.0 / 30;
constexpr float kLoud = 0.3f;    // the tone's peak is about 0.5, on both channels
constexpr float kQuiet = 0.02f;  // what the AAC coder leaves of silence

class VideoPlayerSoundTest : public ::testing::Test {
protected:
    VideoPlayer* MakePlayer(const std::string& clip, bool loop) {
        VideoPlayer* made = world->CreateObject("video")->AddComponent<VideoPlayer>();
        made->url = clip;
        made->isLooping = loop;
        made->playOnAwake = false;
        made->Prepare();
        EXPECT_TRUE(StepUntil(*world, [made] { return made->IsPrepared(); })) << clip;
        return made;
    }
    // One frame of the world and of the sound output, once the decoder is ahead of the clock (so the mix never
    // waits for it); the loudest sample mixed in that frame.
    float Step(VideoPlayer& player) {
        StepUntil(*world, [&] { return player.QueuedFrames() > 0 || player.Ended() || !player.IsPlaying(); });
        world->Loop().Step(kFrame);
        output.Step(kFrame);
        return output.LastPeak();
    }
    // The loudest frame of the next `seconds`.
    float Peak(VideoPlayer& player, double seconds) {
        float peak = 0;
        for (double t = 0; t < seconds - 1e-9; t += kFrame) peak = std::max(peak, Step(player));
        return peak;
    }

    ScopedWorld world;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>("Master");
    AudioMixer::Scoped device{mixer};
    SoftwareAudioOutput output{mixer, 48000};
};

TEST_F(VideoPlayerSoundTest, TheSoundPlaysWithTheClockAtTrackZerosVolumeAndStopsOnPause) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "tone.mp4");
    VideoPlayer* player = MakePlayer(clip, false);
    EXPECT_TRUE(player->HasSound());
    EXPECT_EQ(Peak(*player, 0.2), 0.0f) << "prepared, not playing";
    player->Play();
    EXPECT_GT(Peak(*player, 0.05), kLoud);
    const float full = Peak(*player, 0.1);  // past the coder's overshoot at the start
    EXPECT_GT(full, kLoud);
    // Past the master parameter: the mixer's master does not reach a video's sound (its volume holds the master).
    ASSERT_TRUE(mixer->SetFloat("Master", -40));
    player->SetDirectAudioVolume(0, 0.5f);
    Step(*player);
    EXPECT_NEAR(Peak(*player, 0.1), 0.5f * full, 0.05f * full);
    player->Pause();
    EXPECT_EQ(Peak(*player, 0.2), 0.0f) << "paused";
    EXPECT_EQ(mixer->ActiveVoices(), 0u);
    player->SetDirectAudioVolume(0, 1);
    player->Play();
    EXPECT_GT(Peak(*player, 0.1), kLoud) << "resumed: still in the tone's half, about 0.3 s in";
    // The tone's half ends at 0.5 s of the clock; the last of the sound plays out after the last picture.
    Peak(*player, 0.2);
    EXPECT_LT(Peak(*player, 0.25), kQuiet) << "the silent half";
    Peak(*player, 0.5);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_LT(Peak(*player, 0.3), kQuiet);
    EXPECT_EQ(mixer->ActiveVoices(), 0u) << "the voice ended with the video";
}

TEST_F(VideoPlayerSoundTest, ALoopingVideosSoundLoopsAndTimeZeroStartsItAgain) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "tone.mp4");
    VideoPlayer* player = MakePlayer(clip, true);
    player->Play();
    EXPECT_GT(Peak(*player, 0.4), kLoud) << "first pass, tone";
    Peak(*player, 0.2);
    EXPECT_LT(Peak(*player, 0.25), kQuiet) << "first pass, silence";
    Peak(*player, 0.2);
    EXPECT_GT(Peak(*player, 0.3), kLoud) << "second pass, the tone again";
    Peak(*player, 0.2);
    EXPECT_LT(Peak(*player, 0.2), kQuiet) << "second pass, silence";
    player->SetTime(0);
    Step(*player);
    EXPECT_GT(Peak(*player, 0.3), kLoud) << "back at time 0: the tone from the start";
    player->Pause();
    player->SetTime(0);
    EXPECT_EQ(Peak(*player, 0.2), 0.0f) << "time 0 while paused stays silent";
    player->Play();
    EXPECT_GT(Peak(*player, 0.3), kLoud);
}

TEST_F(VideoPlayerSoundTest, StopAndDestroyEndTheSound) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "tone.mp4");
    for (bool destroy : {false, true}) {
        VideoPlayer* player = MakePlayer(clip, true);
        player->Play();
        ASSERT_GT(Peak(*player, 0.2), kLoud);
        if (destroy) {
            player->Owner().Destroy();
            world->Loop().Step(kFrame);
        } else {
            player->Stop();
        }
        output.Step(kFrame);
        output.Step(kFrame);
        EXPECT_EQ(output.LastPeak(), 0.0f) << "destroy " << destroy;
        EXPECT_EQ(mixer->ActiveVoices(), 0u) << "destroy " << destroy;
    }
}

TEST_F(VideoPlayerSoundTest, WithoutSoundOrWithBrokenSoundThePicturesPlayOn) {
    PLOTWAVE_CLIP_OR_SKIP(silent, "red.mp4");
    PLOTWAVE_CLIP_OR_SKIP(broken, "broken-sound.mp4");
    PLOTWAVE_CLIP_OR_SKIP(tone, "tone.mp4");
    struct Case {
        std::string clip;
        bool sound;
        size_t warnings;
    };
    for (const Case& c : {Case{silent, false, 0}, Case{broken, true, 1}}) {
        LogCapture log;
        VideoPlayer* player = MakePlayer(c.clip, false);
        EXPECT_EQ(player->HasSound(), c.sound) << c.clip;
        player->Play();
        const uint64_t before = player->FramesShown();
        Peak(*player, 0.4);
        EXPECT_GT(player->FramesShown(), before) << c.clip;
        EXPECT_TRUE(player->IsPrepared()) << c.clip;
        if (!c.sound) {
            EXPECT_EQ(mixer->ActiveVoices(), 0u) << "no voice for a video without sound";
        }
        Peak(*player, 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "VideoPlayer: the sound of"), c.warnings) << c.clip;
        player->Stop();
    }
    // No device mixer, or sound output switched off: the pictures alone.
    for (bool withMixer : {false, true}) {
        std::optional<AudioMixer::Scoped> none;
        if (!withMixer) none.emplace(nullptr);
        VideoPlayer* player = world->CreateObject("video")->AddComponent<VideoPlayer>();
        player->url = tone;
        player->audioOutputMode = withMixer ? VideoAudioOutputMode::None : VideoAudioOutputMode::Direct;
        player->Prepare();
        ASSERT_TRUE(StepUntil(*world, [player] { return player->IsPrepared(); }));
        EXPECT_FALSE(player->HasSound());
        Peak(*player, 0.2);
        EXPECT_EQ(output.LastPeak(), 0.0f);
        player->Stop();
    }
}

}  // namespace
}  // namespace plotwave::platform
