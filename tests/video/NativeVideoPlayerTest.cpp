/*
 * Pins down what NativeVideoPlayer promises its callers, using a scripted back-end in place of a
 * real one. A load picks a file, address or bytes call on the back-end, then each world step asks
 * whether it is ready, and the load callback runs once when it is, or when the load fails or is
 * released. Play and pause given before the first picture are held back and settled when it
 * arrives. Releasing detaches the player at once but lets the back-end go some frames later, so
 * tests count steps exactly. The fakes of a test share one script, whose call list shows the order
 * of events across several loads.
 */
#include "video/NativeVideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"
#include "video/FakeVideoBackend.h"

namespace plotwave::video {
namespace {

using platform::LogCapture;
using platform::LogLevel;

using testing::FakeBackend;
using testing::Script;

class NativeVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.emplace(std::make_shared<platform::Folders>(platform::Folders::RootedIn(temp.Path())));
        NativeVideoPlayer::SetMasterVolume(1.0f);
        // Each load that needs a back-end makes a new fake, but all of them write to the same
        // script, so calls holds one sequence over the whole test.
        NativeVideoPlayer::SetChoiceForTests([this] { return std::make_unique<FakeBackend>(script); });
    }
    void TearDown() override {
        NativeVideoPlayer::SetChoiceForTests(nullptr);
        NativeVideoPlayer::SetMasterVolume(1.0f);
        platform::Files::SetBeforeRenameHookForTests(nullptr);
    }
    // The fake never opens the file, so any content will do, but the file has to exist: the player
    // turns down a missing path.
    std::string MakeFile(const std::string& name) {
        const auto path = temp.Path() / name;
        std::ofstream(path) << "video";
        return path.string();
    }
    void Frames(int count) {
        // One step is one frame, however long; tests rely on the number of steps and not on the
        // time.
        for (int i = 0; i < count; ++i) world->Loop().Step(1.0 / 30);
    }
    void DeliverTexture(int width, int height) { testing::DeliverTexture(script, width, height); }
    // Where the player is expected to put bytes that its back-end refuses: the temporary cache,
    // under the digest of the content.
    std::filesystem::path CopyOf(std::span<const uint8_t> bytes) const {
        return platform::Folders::Current().temporaryCache / (ContentHash(bytes) + ".mp4");
    }

    Script script;  // outlives the world, whose releasers still hold fakes
    platform::ScopedWorld world;
    plotwave::testing::TempDir temp{"video"};
    std::optional<platform::Folders::Scoped> folders;
};

TEST_F(NativeVideoPlayerTest, PlayBeforeTheFirstFrameStartsOnTheFrameTheTextureArrives) {
    NativeVideoPlayer player;
    int loaded = 0;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), true, [&] { ++loaded; }));
    EXPECT_TRUE(player.HasVideo());
    EXPECT_FALSE(player.IsReady());
    EXPECT_NE(world->FindObject("VideoPlayer"), nullptr);
    // Nothing is sent yet. The wish is remembered and goes out as the first "play" in the list
    // below, on the frame that brings the texture.
    player.Play();
    Frames(2);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(player.Width(), 0);
    DeliverTexture(16, 8);
    Frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(player.IsReady());
    EXPECT_EQ(player.Width(), 16);
    EXPECT_EQ(player.Height(), 8);
    Frames(2);
    EXPECT_EQ(loaded, 1);
    player.Pause();
    // Repeating a state sends nothing: two pauses and two plays reach the back-end as one of each.
    player.Pause();
    player.Play();
    player.Play();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"local clip.mp4 loop", "play", "pause", "play"}));
}

TEST_F(NativeVideoPlayerTest, PauseBeforeTheFirstFrameSendsNothingAndTheVideoStaysPaused) {
    NativeVideoPlayer player;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), false, nullptr));
    player.Play();
    // Cancels the remembered Play, so when the texture arrives there is nothing to send and the
    // call list holds the load alone.
    player.Pause();
    DeliverTexture(4, 4);
    Frames(2);
    EXPECT_TRUE(player.IsReady());
    EXPECT_EQ(script.calls, (std::vector<std::string>{"local clip.mp4"}));
}

TEST_F(NativeVideoPlayerTest, ReleaseBeforeTheFirstFrameRunsTheCallbackOnceAndReleasesOnTheFourthFrame) {
    NativeVideoPlayer player;
    int loaded = 0;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), false, [&] { ++loaded; }));
    player.Play();
    // The callback still owed runs inside Release, before any frame, so code waiting for the load
    // is not left hanging.
    player.Release();
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(player.HasVideo());
    // After a release this means that nothing is being waited for, not that there is a picture.
    EXPECT_TRUE(player.IsReady());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(NativeVideoPlayer::LivePlayers(), 0u);
    EXPECT_EQ(script.calls.back(), "stop");
    // The back-end is stopped at once but released on the fourth frame, so it has to stay alive
    // after the player has let go of it.
    for (int frame = 1; frame <= 3; ++frame) {
        Frames(1);
        EXPECT_NE(script.calls.back(), "release") << "frame " << frame;
    }
    Frames(1);
    EXPECT_EQ(script.calls.back(), "release");
    Frames(1);
    EXPECT_EQ(world->FindObject("VideoPlayer"), nullptr) << "the holder goes once its back-end is released";
    // A second release finds nothing attached and must not run the callback again.
    player.Release();
    EXPECT_EQ(loaded, 1);
}

TEST_F(NativeVideoPlayerTest, TheTextureReadsAsGoneOnceTheReleasedBackendDestroysIt) {
    NativeVideoPlayer player;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), false, nullptr));
    DeliverTexture(32, 16);
    Frames(1);
    ASSERT_EQ(player.Width(), 32);
    player.Release();
    EXPECT_EQ(player.Width(), 32) << "still the back-end's until it is released";
    // Four frames are exactly the delay before the back-end is released. It then empties the
    // shared texture holder, which the player reads as no texture and size 0.
    Frames(4);
    EXPECT_EQ(player.Texture(), nullptr);
    EXPECT_EQ(player.Width(), 0);
    EXPECT_EQ(player.Height(), 0);
}

TEST_F(NativeVideoPlayerTest, LoadFailuresTable) {
    const std::string file = MakeFile("clip.mp4");
    const std::string missing = (temp.Path() / "missing.mp4").string();
    struct Case {
        const char* name;
        std::function<bool(NativeVideoPlayer&, NativeVideoPlayer::OnLoaded)> load;
        // An empty path counts as no request and runs no callback; the other failures run it once,
        // before Load returns.
        int callbacks;
        const char* logged;  // an information line, or none
    };
    const std::vector<uint8_t> none;
    const std::vector<Case> cases = {
        {"empty path", [](auto& p, auto cb) { return p.Load(std::string(), false, cb); }, 0, nullptr},
        {"missing file", [&](auto& p, auto cb) { return p.Load(missing, false, cb); }, 1, nullptr},
        {"no bytes", [&](auto& p, auto cb) { return p.Load(std::span<const uint8_t>(none), false, cb); }, 1, nullptr},
        {"refused file",
         [&](auto& p, auto cb) {
             script.takesFiles = false;
             return p.Load(file, false, cb);
         },
         1, nullptr},
        {"refused address",
         [&](auto& p, auto cb) {
             script.takesUrls = false;
             return p.Load(std::string("https://cdn.example/v.mp4"), false, cb);
         },
         1, "NativeVideoPlayer: LoadUrl is not implemented by FakeBackend, using fallback"},
    };
    for (const Case& c : cases) {
        // Some cases switch a refusal on inside their load, so the script goes back to accepting
        // everything first.
        script = {};
        LogCapture log;
        NativeVideoPlayer player;
        int loaded = 0;
        EXPECT_FALSE(c.load(player, [&] { ++loaded; })) << c.name;
        EXPECT_EQ(loaded, c.callbacks) << c.name;
        EXPECT_FALSE(player.HasVideo()) << c.name;
        EXPECT_EQ(NativeVideoPlayer::LivePlayers(), 0u) << c.name;
        // No frame has run since the load, so a failed load must not leave its holder object for a
        // later frame to clear up.
        EXPECT_EQ(world->FindObject("VideoPlayer"), nullptr) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Info, "is not implemented"), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
        player.Play();
        EXPECT_FALSE(player.IsPlaying()) << c.name << ": nothing loaded, nothing plays";
    }
}

TEST_F(NativeVideoPlayerTest, RefusedBytesPlayFromTheirCopyNamedByTheDigestWrittenOnce) {
    // Refusing bytes sends the player down its second way: write them to a file and load that
    // file, even with a new back-end.
    script.takesData = false;
    int writes = 0;
    platform::Files::SetBeforeRenameHookForTests([&](const std::filesystem::path&) {
        ++writes;
        return true;
    });
    const std::vector<uint8_t> bytes = {'f', 'a', 'k', 'e', ' ', 'v', 'i', 'd', 'e', 'o'};
    LogCapture log;
    NativeVideoPlayer player;
    ASSERT_TRUE(player.Load(bytes, true, nullptr));
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: LoadData is not implemented by FakeBackend, using fallback"));
    const std::filesystem::path copy = CopyOf(bytes);
    // 32 hexadecimal digits and the four characters of ".mp4".
    EXPECT_EQ(copy.filename().string().size(), 32u + 4u);
    EXPECT_EQ(platform::Files::Read(copy), bytes);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"data 10", "release", "local " + copy.filename().string() + " loop"}))
        << "the refusing back-end is released by the file load's own release";
    EXPECT_EQ(writes, 1);

    ASSERT_TRUE(player.Load(bytes, false, nullptr));
    EXPECT_EQ(writes, 1) << "a copy with the same content is reused";

    // The name still matches the digest but the content no longer does, so the copy's existence
    // alone must not be enough for reuse.
    ASSERT_TRUE(platform::Files::WriteAtomic(copy, std::string_view("cut")));
    ASSERT_TRUE(player.Load(bytes, false, nullptr));
    EXPECT_EQ(platform::Files::Read(copy), bytes) << "a changed copy is written again";
}

TEST_F(NativeVideoPlayerTest, ACopyThatCannotBeWrittenEndsTheLoadWithTheCallback) {
    script.takesData = false;
    // The parent is created first because an ofstream makes no folders. With a plain file in the
    // folder's place, the copy cannot be written.
    std::filesystem::create_directories(platform::Folders::Current().temporaryCache.parent_path());
    std::ofstream(platform::Folders::Current().temporaryCache) << "a file where the folder should be";
    NativeVideoPlayer player;
    int loaded = 0;
    const std::vector<uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(player.Load(bytes, false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(player.IsReady());
    EXPECT_EQ(NativeVideoPlayer::LivePlayers(), 0u);
    player.Release();
    // There is no "local" call, since without a copy no file load reaches a back-end. The refusing
    // back-end is released once, even though the player is released again here.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"data 3", "release"}));
}

TEST_F(NativeVideoPlayerTest, LoadingAgainReleasesThePreviousVideoAndRunsItsCallback) {
    NativeVideoPlayer player;
    std::vector<std::string> order;
    ASSERT_TRUE(player.Load(MakeFile("a.mp4"), false, [&] { order.push_back("a"); }));
    // The second load first releases the first video, so callback "a" runs inside this call, long
    // before "b" has a picture.
    ASSERT_TRUE(player.Load(MakeFile("b.mp4"), false, [&] { order.push_back("b"); }));
    EXPECT_EQ(order, std::vector<std::string>{"a"});
    // Counts players with a back-end attached, so loading twice on one player still gives 1.
    EXPECT_EQ(NativeVideoPlayer::LivePlayers(), 1u);
    DeliverTexture(2, 2);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NativeVideoPlayerTest, ACallbackMayLoadTheSamePlayerAgain) {
    NativeVideoPlayer player;
    const std::string second = MakeFile("b.mp4");
    int firstRuns = 0, secondRuns = 0;
    ASSERT_TRUE(player.Load(MakeFile("a.mp4"), false, [&] {
        ++firstRuns;
        // This inner load begins by releasing the current video. The callback must already have
        // been taken out of the player by then, or it would run itself again.
        player.Load(second, false, [&] { ++secondRuns; });
    }));
    player.Release();
    EXPECT_EQ(firstRuns, 1);
    // Release must not clear anything after running the callback, since that would throw away the
    // video the callback has just loaded.
    EXPECT_TRUE(player.HasVideo()) << "the callback's own load stands";
    DeliverTexture(2, 2);
    Frames(1);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(NativeVideoPlayerTest, ReadyWithoutATextureRunsTheCallbackAndKeepsAskingForTheTexture) {
    NativeVideoPlayer player;
    int loaded = 0;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), false, [&] { ++loaded; }));
    player.Play();
    // Sets ready without a texture. The two are separate: the back-end's readiness runs the
    // callback, while the player reports ready only once it has a texture to show.
    script.ready = true;
    Frames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(player.IsReady());
    EXPECT_EQ(player.Width(), 0);
    EXPECT_EQ(player.Height(), 0);
    DeliverTexture(8, 8);
    Frames(1);
    EXPECT_TRUE(player.IsReady());
    EXPECT_EQ(player.Width(), 8);
    // The late texture completes the player but does not run the callback a second time.
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(script.calls.back(), "play");
}

TEST_F(NativeVideoPlayerTest, VolumesReachBackendsAsTheProductAndMasterOnlyTouchesLivePlayers) {
    NativeVideoPlayer::SetMasterVolume(0.5f);
    NativeVideoPlayer live, idle;
    live.SetVolume(0.8f);
    ASSERT_TRUE(live.Load(MakeFile("clip.mp4"), false, nullptr));
    // 0.8 times 0.5. Multiplying by a power of two adds no rounding, so comparing floats exactly
    // works here and with the master at 2; a master such as 0.3 would need a tolerance.
    ASSERT_EQ(script.volumes, std::vector<float>{0.4f});
    idle.SetVolume(0.25f);  // nothing attached: nothing sent
    NativeVideoPlayer::SetMasterVolume(2.0f);  // not clamped here
    // 0.8 times 2 is passed on as 1.6. The idle player has no back-end, so its 0.5 does not
    // appear.
    EXPECT_EQ(script.volumes, (std::vector<float>{0.4f, 1.6f}));
    live.Release();
    NativeVideoPlayer::SetMasterVolume(1.0f);
    // A released player stops receiving volumes at once, although its back-end still waits some
    // frames for its release.
    EXPECT_EQ(script.volumes.size(), 2u);
    EXPECT_FLOAT_EQ(NativeVideoPlayer::MasterVolume(), 1.0f);
}

TEST_F(NativeVideoPlayerTest, ContentHashIsTheLowerCaseHexDigest) {
    const std::string text = "abc";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The well-known MD5 digest of "abc": 16 bytes written as two digits each. The copies' file
    // names are built from this text, so another digest or upper-case letters would no longer
    // match copies already in the cache.
    EXPECT_EQ(ContentHash(bytes), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace plotwave::video
