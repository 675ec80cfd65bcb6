/*
 * Drives VlcVideoPlayer against a fake libVLC that records what it is told, and once against the
 * real library where that is installed. The fixture installs the fake binding, a test loads a
 * clip, and the fake keeps the callbacks the player registers. DecodeFrame then calls them from a
 * second thread, as libVLC's decoder would, and Update on the test's thread turns the finished
 * frame into a texture. The fake functions reach the running test's record through one global
 * pointer, so these tests cannot run side by side in one process.
 */
#include "video/VlcVideoPlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "video/VideoClips.h"

namespace plotwave::video {
namespace {

using platform::LibVlcBinding;
using platform::LibVlcFunctions;
using platform::LogCapture;
using platform::LogLevel;
using platform::VlcInstance;
using platform::VlcMedia;
using platform::VlcMediaPlayer;

// libVLC played by the test: records the calls, keeps the callbacks so the test can act as the decoder thread.
struct FakeVlc {
    // One entry per libvlc_new call, added even when the call is told to fail, so an empty list
    // proves that no instance was asked for.
    std::vector<std::vector<std::string>> newArguments;
    // Holds releases, play, pause and stop in order. Creating an instance, media or player is not
    // logged here, nor are volumes, so the expected sequences in the tests leave those out.
    std::vector<std::string> calls;
    std::vector<int> volumes;
    // Read at the moment of each call, so a test can switch a failure on or off between loads
    // without installing a new binding.
    bool failNew = false, failMedia = false, failPlayer = false;
    LibVlcFunctions::LockCallback lock = nullptr;
    LibVlcFunctions::UnlockCallback unlock = nullptr;
    LibVlcFunctions::FormatCallback setup = nullptr;
    void* opaque = nullptr;
};
// The table needs plain function pointers, which only lambdas without captures convert to. They
// therefore find the current test's record through this global instead of capturing it.
FakeVlc* fake = nullptr;
// Only the addresses matter: they serve as distinct non-null handles, and the fake functions never
// look behind them.
char instanceToken, mediaToken, playerToken;

LibVlcFunctions FakeTable() {
    LibVlcFunctions t;
    t.libvlc_new = [](int argc, const char* const* argv) -> VlcInstance* {
        // Copies the strings, because the caller's argument array need not outlive the call.
        fake->newArguments.emplace_back(argv, argv + argc);
        return fake->failNew ? nullptr : reinterpret_cast<VlcInstance*>(&instanceToken);
    };
    t.libvlc_release = [](VlcInstance*) { fake->calls.push_back("release instance"); };
    t.libvlc_media_new_path = [](VlcInstance*, const char*) -> VlcMedia* {
        return fake->failMedia ? nullptr : reinterpret_cast<VlcMedia*>(&mediaToken);
    };
    t.libvlc_media_release = [](VlcMedia*) { fake->calls.push_back("release media"); };
    t.libvlc_media_player_new_from_media = [](VlcMedia*) -> VlcMediaPlayer* {
        return fake->failPlayer ? nullptr : reinterpret_cast<VlcMediaPlayer*>(&playerToken);
    };
    t.libvlc_media_player_release = [](VlcMediaPlayer*) { fake->calls.push_back("release player"); };
    t.libvlc_media_player_play = [](VlcMediaPlayer*) {
        fake->calls.push_back("play");
        return 0;
    };
    // Logged under a different text from set_pause, so a player that used the toggle would break
    // the exact sequences the tests compare.
    t.libvlc_media_player_pause = [](VlcMediaPlayer*) { fake->calls.push_back("toggle pause"); };
    t.libvlc_media_player_set_pause = [](VlcMediaPlayer*, int pause) {
        fake->calls.push_back("set_pause " + std::to_string(pause));
    };
    t.libvlc_media_player_stop = [](VlcMediaPlayer*) { fake->calls.push_back("stop"); };
    t.libvlc_audio_set_volume = [](VlcMediaPlayer*, int volume) {
        fake->volumes.push_back(volume);
        return 0;
    };
    // Keeps the lock and unlock callbacks with their opaque pointer for DecodeFrame. The display
    // callback is dropped, so no test here exercises it.
    t.libvlc_video_set_callbacks = [](VlcMediaPlayer*, LibVlcFunctions::LockCallback lock,
                                      LibVlcFunctions::UnlockCallback unlock, LibVlcFunctions::DisplayCallback,
                                      void* opaque) {
        fake->lock = lock;
        fake->unlock = unlock;
        fake->opaque = opaque;
    };
    t.libvlc_video_set_format_callbacks = [](VlcMediaPlayer*, LibVlcFunctions::FormatCallback setup,
                                             LibVlcFunctions::CleanupCallback) { fake->setup = setup; };
    t.libvlc_get_version = [] { return "3.0.24 fake"; };
    return t;
}

// A lookup over the fake table that leaves out `missing`.
LibVlcBinding FakeBinding(const char* missing = nullptr) {
    // Built once and shared by all tests. That works because the functions hold no state of their
    // own and look up `fake` on each call.
    static const LibVlcFunctions table = FakeTable();
    const std::map<std::string, void*> symbols = {
        {"libvlc_new", reinterpret_cast<void*>(table.libvlc_new)},
        {"libvlc_release", reinterpret_cast<void*>(table.libvlc_release)},
        {"libvlc_media_new_path", reinterpret_cast<void*>(table.libvlc_media_new_path)},
        {"libvlc_media_release", reinterpret_cast<void*>(table.libvlc_media_release)},
        {"libvlc_media_player_new_from_media", reinterpret_cast<void*>(table.libvlc_media_player_new_from_media)},
        {"libvlc_media_player_release", reinterpret_cast<void*>(table.libvlc_media_player_release)},
        {"libvlc_media_player_play", reinterpret_cast<void*>(table.libvlc_media_player_play)},
        {"libvlc_media_player_pause", reinterpret_cast<void*>(table.libvlc_media_player_pause)},
        {"libvlc_media_player_set_pause", reinterpret_cast<void*>(table.libvlc_media_player_set_pause)},
        {"libvlc_media_player_stop", reinterpret_cast<void*>(table.libvlc_media_player_stop)},
        {"libvlc_audio_set_volume", reinterpret_cast<void*>(table.libvlc_audio_set_volume)},
        {"libvlc_video_set_callbacks", reinterpret_cast<void*>(table.libvlc_video_set_callbacks)},
        {"libvlc_video_set_format_callbacks", reinterpret_cast<void*>(table.libvlc_video_set_format_callbacks)},
        {"libvlc_get_version", reinterpret_cast<void*>(table.libvlc_get_version)},
    };
    // The lookup borrows `symbols` and `missing` by reference, so it is valid only during this
    // call. A name absent from the map gives null just like `missing` does, so an entry point the
    // binding newly requires must be added both to FakeTable and to the map.
    return platform::BindLibVlc([&](const char* name) -> void* {
        if (missing && std::strcmp(name, missing) == 0) return nullptr;
        const auto found = symbols.find(name);
        return found == symbols.end() ? nullptr : found->second;
    });
}

class VlcVideoPlayerTest : public ::testing::Test {
protected:
    // `fake` is set before the binding, so no function of the table can be reached while the
    // pointer is still null.
    void SetUp() override {
        fake = &vlc;
        VlcVideoPlayer::SetBindingForTests(FakeBinding());
    }
    // Players are locals of the test bodies and are destroyed before this runs, so the releases
    // they make still find `fake` set.
    void TearDown() override {
        VlcVideoPlayer::SetBindingForTests(std::nullopt);
        fake = nullptr;
    }
    // Plays libVLC's decoder thread for one frame of `width` x `height` in one colour; false when set-up refuses.
    bool DecodeFrame(unsigned width, unsigned height, uint8_t r, uint8_t g, uint8_t b, bool announce = true) {
        // Stays true when `announce` is false, since no set-up is asked then.
        bool accepted = true;
        std::thread decoder([&] {
            // A copy, because set-up receives the pointer's address and may replace it. Lock and
            // unlock must get whatever set-up left there.
            void* opaque = vlc.opaque;
            if (announce) {
                // Offers I420 so that the check below proves the player rewrites the format
                // itself. For a 32 x 16 frame it must answer RV24 with a pitch of 96 bytes and 16
                // lines.
                char chroma[5] = "I420";
                unsigned pitches[3] = {}, lines[3] = {};
                accepted = vlc.setup(&opaque, chroma, &width, &height, pitches, lines) == 1;
                // A refused format ends the thread before lock, as there is no buffer to write to.
                if (!accepted) return;
                EXPECT_EQ(std::string(chroma, 4), "RV24");
                EXPECT_EQ(pitches[0], width * 3);
                EXPECT_EQ(lines[0], height);
            }
            void* planes[3] = {};
            vlc.lock(opaque, planes);
            auto* bytes = static_cast<uint8_t*>(planes[0]);
            // Walks the pixels as one run with no gap between rows, which holds only because the
            // pitch is exactly three bytes times the width.
            for (unsigned i = 0; i < width * height; ++i) {
                bytes[i * 3] = r;
                bytes[i * 3 + 1] = g;
                bytes[i * 3 + 2] = b;
            }
            vlc.unlock(opaque, nullptr, planes);
        });
        // Joining makes the frame complete and visible to the caller, so the next Update finds it
        // without waiting.
        decoder.join();
        return accepted;
    }
    // googletest builds a new fixture object for each test, so the logs and failure flags start
    // fresh.
    FakeVlc vlc;
};

TEST_F(VlcVideoPlayerTest, TheLoopFlagAddsTheRepeatArgument) {
    for (bool loop : {false, true}) {
        // A new player per round, so entry 0 of the arguments belongs to the load without looping
        // and entry 1 to the one with it.
        VlcVideoPlayer backend;
        ASSERT_TRUE(backend.LoadLocal("/videos/clip.mp4", loop));
    }
    ASSERT_EQ(vlc.newArguments.size(), 2u);
    const std::vector<std::string> three = {"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}"};
    EXPECT_EQ(vlc.newArguments[0], three);
    std::vector<std::string> four = three;
    four.push_back("--input-repeat=65545");
    EXPECT_EQ(vlc.newArguments[1], four);
}

TEST_F(VlcVideoPlayerTest, VolumeIsAHundredfoldTruncated) {
    VlcVideoPlayer backend;
    backend.SetVolume(0.5f);  // no media player yet: kept for the load
    EXPECT_TRUE(vlc.volumes.empty());
    ASSERT_TRUE(backend.LoadLocal("/videos/clip.mp4", false));
    backend.SetVolume(0.57f);
    backend.SetVolume(1.0f);
    // The 50 comes from the load, which applies the volume set earlier. 0.57f is really about
    // 0.56999999, so a hundredfold is 56.9999993 and truncates to 56. Rounding would give 57, and
    // so would a product kept in single precision, which rounds up to 57.0 before the cut.
    EXPECT_EQ(vlc.volumes, (std::vector<int>{50, 56, 100}));
}

TEST_F(VlcVideoPlayerTest, TheFirstFrameMakesTheTextureAndPausesUntilPlay) {
    VlcVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal("/videos/clip.mp4", false));
    // The callbacks get the player's own address, so the object must stay where it is while libVLC
    // can still call them.
    EXPECT_EQ(vlc.opaque, &backend);
    backend.Play();  // no texture yet: not sent
    // Both entries come from the load: the media is released once the player holds it, and
    // playback starts at once to obtain a first frame. The Play above added nothing.
    EXPECT_EQ(vlc.calls, (std::vector<std::string>{"release media", "play"}));
    backend.Update();
    EXPECT_FALSE(backend.IsReady());
    ASSERT_TRUE(DecodeFrame(32, 16, 255, 0, 0));
    backend.Update();
    ASSERT_TRUE(backend.IsReady());
    auto texture = std::dynamic_pointer_cast<platform::Texture2D>(backend.GetTexture()->texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Format(), platform::TextureFormat::RGB24);
    EXPECT_EQ(texture->Width(), 32);
    EXPECT_EQ(texture->Height(), 16);
    EXPECT_EQ(texture->GetPixel(3, 3), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(vlc.calls.back(), "set_pause 1");
    backend.Play();
    backend.Pause();
    backend.Stop();
    EXPECT_EQ(vlc.calls, (std::vector<std::string>{"release media", "play", "set_pause 1", "play", "set_pause 1", "stop"}))
        << "pause is the explicit call, never the toggle";
    // No new announcement, as libVLC negotiates a format once and then sends frames. The fake does
    // not act on stop, so a frame can still arrive after it.
    ASSERT_TRUE(DecodeFrame(32, 16, 0, 0, 255, false));
    backend.Update();
    // Read through the pointer taken before this frame, which proves that a frame of the same size
    // is written into the existing texture.
    EXPECT_EQ(texture->GetPixel(3, 3), (platform::Color{0, 0, 1, 1}));
    const VideoTextureRef shared = backend.GetTexture();
    backend.Release();
    // The holder is shared, so a user who kept it sees the texture go away instead of keeping an
    // old picture.
    EXPECT_EQ(shared->texture, nullptr);
    EXPECT_FALSE(backend.IsReady());
    EXPECT_EQ(vlc.calls.back(), "release instance");
}

TEST_F(VlcVideoPlayerTest, AZeroSizeGetsNoBufferAndANewSizeANewTexture) {
    VlcVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal("/videos/clip.mp4", false));
    EXPECT_FALSE(DecodeFrame(0, 16, 1, 2, 3));
    EXPECT_FALSE(DecodeFrame(32, 0, 1, 2, 3));
    backend.Update();
    EXPECT_FALSE(backend.IsReady());
    ASSERT_TRUE(DecodeFrame(32, 16, 10, 20, 30));
    backend.Update();
    // The second announcement changes 32 x 16 to 64 x 8. The texture is fetched again below
    // because a new size replaces the object.
    ASSERT_TRUE(DecodeFrame(64, 8, 40, 50, 60));
    backend.Update();
    const auto texture = std::dynamic_pointer_cast<platform::Texture2D>(backend.GetTexture()->texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 64);
    EXPECT_EQ(texture->Height(), 8);
    const std::optional<platform::Color> c = texture->GetPixel(63, 7);
    ASSERT_TRUE(c);
    // The tolerance is smaller than one byte step (1/255 is about 0.0039), so only the exact byte
    // 40 passes.
    EXPECT_NEAR(c->r, 40 / 255.0f, 1e-3);
}

TEST_F(VlcVideoPlayerTest, RefusalsAndWhatTheyLeave) {
    {
        vlc.failNew = true;
        VlcVideoPlayer backend;
        EXPECT_FALSE(backend.LoadLocal("/videos/clip.mp4", false));
        vlc.failNew = false;
    }
    // Drops whatever the first player logged while it was destroyed, so the next block starts from
    // an empty list.
    vlc.calls.clear();
    {
        vlc.failMedia = true;
        VlcVideoPlayer backend;
        EXPECT_FALSE(backend.LoadLocal("/videos/clip.mp4", false));
        EXPECT_TRUE(vlc.calls.empty()) << "the instance stays until the release";
        backend.Release();
        EXPECT_EQ(vlc.calls, std::vector<std::string>{"release instance"});
        // Must be off again before the next block, or the load would stop at the media and never
        // reach the player creation under test.
        vlc.failMedia = false;
    }
    vlc.calls.clear();
    {
        vlc.failPlayer = true;
        VlcVideoPlayer backend;
        EXPECT_FALSE(backend.LoadLocal("/videos/clip.mp4", false));
        // Unlike a media failure, a player failure gives the instance back inside the load. The
        // check runs before the destructor could add anything.
        EXPECT_EQ(vlc.calls, (std::vector<std::string>{"release media", "release instance"}));
    }
    VlcVideoPlayer backend;
    EXPECT_FALSE(backend.LoadUrl("https://cdn.example/v.mp4", false));
    EXPECT_FALSE(backend.LoadData(std::vector<uint8_t>{1, 2}, false));
    // Stays false even though a complete binding is installed.
    EXPECT_FALSE(VlcVideoPlayer::IsAvailable());
}

TEST_F(VlcVideoPlayerTest, AMissingLibraryOrEntryPointWarnsAndRefuses) {
    struct Case {
        LibVlcBinding binding;
        const char* warning;
    };
    LibVlcBinding noLibrary;
    // Only the message is set, so the binding's default status is what has to lead to the library
    // warning.
    noLibrary.message = "libvlc.so.5: cannot open shared object file";
    const std::vector<Case> cases = {
        {noLibrary, "NativeVideoPlayer_VLC Library not found: libvlc.so.5: cannot open shared object file"},
        {FakeBinding("libvlc_video_set_format_callbacks"),
         "NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: "
         "libvlc_video_set_format_callbacks"},
    };
    for (const Case& c : cases) {
        VlcVideoPlayer::SetBindingForTests(c.binding);
        // Created anew for each case, so the count of one covers that case's load alone.
        LogCapture log;
        VlcVideoPlayer backend;
        EXPECT_FALSE(backend.LoadLocal("/videos/clip.mp4", false));
        EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), 1u) << c.warning;
    }
    // The second binding does offer libvlc_new, so an empty list shows that the load gives up
    // before calling into an incomplete library.
    EXPECT_TRUE(vlc.newArguments.empty());
}

TEST(VlcVideoPlayerLibraryTest, TheRealLibraryShowsTheFirstFrameUprightAndPaused) {
    if (platform::LoadLibVlc().status != LibVlcBinding::Status::Bound) GTEST_SKIP() << "no libVLC here";
    PLOTWAVE_CLIP_OR_SKIP(clip, "orient.mp4");
    // Removes any injected binding so the player uses the real library.
    VlcVideoPlayer::SetBindingForTests(std::nullopt);
    VlcVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal(clip, false));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames arrive on libVLC's own threads, but the player becomes ready only through Update, so
    // the loop has to keep calling it. The deadline turns a decoder that delivers nothing into a
    // failure instead of a hang.
    while (!backend.IsReady() && std::chrono::steady_clock::now() < end) {
        backend.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(backend.IsReady()) << "no frame from libVLC";
    const auto texture = backend.GetTexture()->texture;
    EXPECT_EQ(texture->Width(), 32);  // libVLC may hand out more rows than the clip has (its own scaling)
    // y = 0 is the bottom row, so this is the second row from the top (14 for a height of 16), and
    // y = 1 below is its mirror. A flipped picture would swap red and blue.
    const int top = texture->Height() - 2;
    EXPECT_TRUE(testing::NearColour(texture, 16, top, 1, 0, 0)) << "the top is red";
    EXPECT_TRUE(testing::NearColour(texture, 16, 1, 0, 0, 1)) << "the bottom is blue";
    backend.Release();
}

}  // namespace
}  // namespace plotwave::video
