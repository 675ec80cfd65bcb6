/*
 * Runs the engine's own video player on real clips and checks the pictures, timing, sound and
 * files that come out. Tests either go through NativeVideoPlayer, to cover its choice of back-end
 * and its callbacks, or use EngineVideoPlayer directly where they need its inner player. Loading
 * finishes only while the world is stepped, so nearly every check of a picture follows a StepUntil
 * or StepTime. Each test has its own temporary folders, but the chosen back-end, the file hook and
 * the master volume are static and have to be put back.
 */
#include "video/EngineVideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/video/VideoPlayer.h"
#include "support/TempDir.h"
#include "video/NativeVideoPlayer.h"
#include "video/VideoClips.h"

namespace plotwave::video {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using testing::NearColour;
using testing::StepTime;
using testing::StepUntil;

class EngineVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built here and not in the member's initializer because it redirects the folders into
        // temp, which has to exist first.
        folders.emplace(std::make_shared<platform::Folders>(platform::Folders::RootedIn(temp.Path())));
        NativeVideoPlayer::SetChoiceForTests(nullptr);  // the run's real choice: the engine player here
    }
    void TearDown() override {
        NativeVideoPlayer::SetChoiceForTests(nullptr);
        // A hook captures its test's local counter by reference, so it must not stay installed
        // after the test.
        platform::Files::SetBeforeRenameHookForTests(nullptr);
    }

    platform::ScopedWorld world;
    plotwave::testing::TempDir temp{"engine-video"};
    std::optional<platform::Folders::Scoped> folders;
};

TEST_F(EngineVideoPlayerTest, TheRunChoosesTheEnginePlayerOnceAndItsFirstFrameIsUpright) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "orient.mp4");
    LogCapture log;
    NativeVideoPlayer player;
    int loaded = 0;
    ASSERT_TRUE(player.Load(clip, false, [&] { ++loaded; }));
    ASSERT_TRUE(StepUntil(*world, [&] { return loaded == 1; }));
    ASSERT_TRUE(player.IsReady());
    EXPECT_EQ(player.Width(), 32);
    EXPECT_EQ(player.Height(), 16);
    // Rows count from the bottom: of 16 rows, 12 lies in the top half and 3 in the bottom half. A
    // picture turned upside down would swap the two colours.
    EXPECT_TRUE(NearColour(player.Texture(), 16, 12, 1, 0, 0)) << "the top half is red";
    EXPECT_TRUE(NearColour(player.Texture(), 16, 3, 0, 0, 1)) << "the bottom half is blue";
    // A second load on the same run must not choose again, so the "using" line below is still
    // counted once.
    ASSERT_TRUE(player.Load(clip, false, nullptr));
    EXPECT_EQ(log.Count(LogLevel::Info, "NativeVideoPlayer: using"), 1u);
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: using engine implementation"));
}

TEST_F(EngineVideoPlayerTest, AnOddSizeKeepsItsSize) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "odd.mp4");
    EngineVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal(clip, false));
    // Accepting the load is not the same as having a picture; the first frame takes some steps of
    // the world.
    EXPECT_FALSE(backend.IsReady());
    ASSERT_TRUE(StepUntil(*world, [&] { return backend.IsReady(); }));
    const auto texture = backend.GetTexture();
    ASSERT_TRUE(texture && texture->texture);
    EXPECT_EQ(texture->texture->Width(), 33);
    EXPECT_EQ(texture->texture->Height(), 17);
    // The last column and row of a 33x17 picture. Red here shows that the odd edge holds video and
    // not padding or a cut-off border.
    EXPECT_TRUE(NearColour(texture->texture, 32, 16, 1, 0, 0));
    backend.Release();
    EXPECT_EQ(backend.GetTexture(), nullptr);
}

// A file whose extension is not lower case is played from a copy in the temporary cache, named by
// the digest of its content plus ".mp4". The second load finds that copy and writes nothing.
TEST_F(EngineVideoPlayerTest, ACapitalExtensionPlaysFromItsDigestCopyWrittenOnce) {
    PLOTWAVE_CLIP_OR_SKIP(capital, "red.MP4");
    PLOTWAVE_CLIP_OR_SKIP(plain, "red.mp4");
    int writes = 0;
    // Runs just before a written file is renamed into place, so it counts real writes; returning
    // true lets the rename go on.
    platform::Files::SetBeforeRenameHookForTests([&](const std::filesystem::path&) {
        ++writes;
        return true;
    });
    const auto bytes = platform::Files::Read(capital);
    ASSERT_TRUE(bytes);
    const std::filesystem::path copy = platform::Folders::Current().temporaryCache / (ContentHash(*bytes) + ".mp4");
    for (int load = 0; load < 2; ++load) {
        EngineVideoPlayer backend;
        ASSERT_TRUE(backend.LoadLocal(capital, false));
        ASSERT_NE(backend.Player(), nullptr);
        EXPECT_EQ(backend.Player()->url, copy.string());
        backend.Release();
    }
    EXPECT_EQ(writes, 1);
    EngineVideoPlayer inPlace;
    ASSERT_TRUE(inPlace.LoadLocal(plain, true));
    // A lower-case extension needs no copy: the player is given the original path, and the write
    // count stays at 1.
    EXPECT_EQ(inPlace.Player()->url, plain);
    EXPECT_TRUE(inPlace.Player()->isLooping);
    // Loading must not start playback by itself; that is left to Play.
    EXPECT_FALSE(inPlace.Player()->playOnAwake);
    EXPECT_EQ(writes, 1);
    EngineVideoPlayer missing;
    EXPECT_FALSE(missing.LoadLocal((temp.Path() / "gone.webm").string(), false));
}

// The whole address has to end in ".mp4", case included. With "v.mp4?x=1" the ending is "x=1", so
// it is refused although the path names an mp4.
TEST_F(EngineVideoPlayerTest, AddressesNeedAnExactMp4Ending) {
    struct Case {
        const char* address;
        bool accepted;
    };
    for (const Case& c : {Case{"https://cdn.example/v.mp4", true}, Case{"https://cdn.example/v.mp4?x=1", false},
                          Case{"https://cdn.example/v.MP4", false}, Case{"http://cdn.example/v.webm", false}}) {
        EngineVideoPlayer backend;
        // The world is not stepped, so only the immediate answer is checked and not whether the
        // address can be played.
        EXPECT_EQ(backend.LoadUrl(c.address, false), c.accepted) << c.address;
        backend.Release();
    }
}

TEST_F(EngineVideoPlayerTest, AnErrorRunsTheLoadCallbackOnceAndLeavesNoTexture) {
    std::ofstream(temp.Path() / "broken.mp4") << "this is not a video at all";
    const std::vector<std::string> sources = {(temp.Path() / "broken.mp4").string(), "http://127.0.0.1:1/v.mp4"};
    for (const std::string& source : sources) {
        LogCapture log;
        NativeVideoPlayer player;
        int loaded = 0;
        // Both sources are accepted at first, because the fault only shows while the video is
        // being prepared. The failure is therefore told through the callback and the log, not
        // through the result of Load.
        ASSERT_TRUE(player.Load(source, false, [&] { ++loaded; })) << source;
        ASSERT_TRUE(StepUntil(*world, [&] { return loaded > 0; })) << source;
        // Time for a second, unwanted callback to show up before the count is checked.
        StepTime(*world, 0.2);
        EXPECT_EQ(loaded, 1) << source;
        EXPECT_EQ(player.Width(), 0) << source;
        EXPECT_EQ(player.Height(), 0) << source;
        EXPECT_EQ(log.Count(LogLevel::Error, "WaitForPrepare "), 1u) << source;
    }
}

TEST_F(EngineVideoPlayerTest, PlaybackFollowsTheClockLoopsAndRestartsFromZeroAfterStop) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "sequence.mp4");  // red for half a second, then green
    for (bool loop : {false, true}) {
        NativeVideoPlayer player;
        ASSERT_TRUE(player.Load(clip, loop, nullptr));
        ASSERT_TRUE(StepUntil(*world, [&] { return player.IsReady(); }));
        EXPECT_TRUE(NearColour(player.Texture(), 4, 4, 1, 0, 0));
        player.Play();
        // 0.7 s lies past the change of colour at 0.5 s, so a clip that follows the clock must be
        // green.
        StepTime(*world, 0.7);
        EXPECT_TRUE(StepUntil(*world, [&] { return NearColour(player.Texture(), 4, 4, 0, 1, 0); }))
            << "green after 0.7 s, loop " << loop;
        StepTime(*world, 0.5);
        if (loop) {
            EXPECT_TRUE(StepUntil(*world, [&] { return NearColour(player.Texture(), 4, 4, 1, 0, 0); }))
                << "red again in the second pass";
        } else {
            // The condition never holds, so this uses up its whole limit and gives a wrong later
            // frame the chance to appear.
            StepUntil(*world, [] { return false; }, 0.2);
            EXPECT_TRUE(NearColour(player.Texture(), 4, 4, 0, 1, 0)) << "the last frame stays";
        }
        player.Release();
        // The player's release is delayed by some frames; these steps let it finish before the
        // next pass loads the clip again.
        StepTime(*world, 0.2);
    }
    EngineVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal(clip, false));
    ASSERT_TRUE(StepUntil(*world, [&] { return backend.IsReady(); }));
    backend.Play();
    StepTime(*world, 0.7);
    ASSERT_TRUE(StepUntil(*world, [&] { return NearColour(backend.GetTexture()->texture, 4, 4, 0, 1, 0); }));
    backend.Stop();
    EXPECT_FALSE(backend.Player()->IsPlaying());
    backend.Play();
    ASSERT_TRUE(StepUntil(*world, [&] { return NearColour(backend.GetTexture()->texture, 4, 4, 1, 0, 0); }))
        << "Stop then Play starts from the beginning";
    // Playing on from the stop would give at least 0.7 s. A time below 0.3 s is only possible
    // after a restart from zero.
    EXPECT_LT(backend.Player()->Time(), 0.3);
}

TEST_F(EngineVideoPlayerTest, TheSoundReachesTheDeviceMixerAtThePlayersVolumeTimesTheMaster) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "tone.mp4");  // a 1 kHz tone at half scale for its first half second
    auto mixer = std::make_shared<platform::AudioMixer>();
    platform::AudioMixer::Scoped device(mixer);
    platform::SoftwareAudioOutput output(mixer);
    // Plays the clip once with the given volumes and returns its highest peak. It uses EXPECT
    // because gtest's ASSERT macros need a function returning void; the loop therefore tests
    // engine itself before using it.
    const auto loudest = [&](float volume, float master) {
        NativeVideoPlayer::SetMasterVolume(master);
        NativeVideoPlayer player;
        player.SetVolume(volume);
        EXPECT_TRUE(player.Load(clip, false, nullptr));
        EXPECT_TRUE(StepUntil(*world, [&] { return player.IsReady(); }));
        player.Play();
        auto* engine = world->FindComponent<platform::VideoPlayer>();
        EXPECT_NE(engine, nullptr);
        float peak = 0;
        // Nine frames of 1/30 s make 0.3 s, which stays inside the half second of tone. The first
        // three, 0.1 s, are left out of the peak.
        for (int frame = 0; frame < 9 && engine; ++frame) {
            StepUntil(*world, [&] { return engine->QueuedFrames() > 0; });  // the decoder ahead of the clock
            world->Loop().Step(1.0 / 30);
            // World and output advance by the same step, so that the sound is drawn at the pace of
            // the video's clock.
            output.Step(1.0 / 30);
            if (frame >= 3) peak = std::max(peak, output.LastPeak());  // past the coder's overshoot at the start
        }
        player.Release();
        StepTime(*world, 0.3);  // the release runs some frames later and takes the engine player with it
        EXPECT_EQ(world->FindComponent<platform::VideoPlayer>(), nullptr);
        return peak;
    };
    const float full = loudest(1, 1);
    EXPECT_GT(full, 0.3f);
    // 0.5 times 0.5 leaves a quarter. If full were 0.5, this would allow 0.125 give or take 0.025,
    // while applying only one of the two volumes would give 0.25 and fail.
    EXPECT_NEAR(loudest(0.5f, 0.5f), 0.25f * full, 0.05f * full);
    // The master volume is static and would otherwise carry over into later tests.
    NativeVideoPlayer::SetMasterVolume(1);
}

TEST_F(EngineVideoPlayerTest, VolumeGoesToTrackZero) {
    EngineVideoPlayer backend;
    backend.SetVolume(0.5f);  // no player yet: nothing
    ASSERT_TRUE(backend.LoadUrl("https://cdn.example/v.mp4", false));
    backend.SetVolume(0.25f);
    // The back-end hands on the value as given; multiplying by the master volume happens earlier,
    // in NativeVideoPlayer.
    EXPECT_FLOAT_EQ(backend.Player()->GetDirectAudioVolume(0), 0.25f);
}

}  // namespace
}  // namespace plotwave::video
