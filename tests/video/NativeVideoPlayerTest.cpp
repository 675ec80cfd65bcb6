#include "video/NativeVideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "platform/codec/Md5.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

namespace plotwave::video {
namespace {

using platform::LogCapture;

// Records what the player asks of it; ready and framed when the test says so.
struct FakeState {
    std::vector<std::string> calls;
    float volume = -1;
    bool ready = false;
    bool takesData = true;
    bool takesUrls = true;
    std::shared_ptr<platform::Texture> texture;
    int released = 0;
};

class FakeBackend final : public IVideoBackend {
public:
    explicit FakeBackend(FakeState& state) : state_(state) {}
    std::string_view TypeName() const override { return "FakeBackend"; }
    BackendLoad LoadData(std::span<const uint8_t>, bool) override {
        state_.calls.push_back("data");
        return state_.takesData ? BackendLoad::Loaded : BackendLoad::NotImplemented;
    }
    BackendLoad LoadUrl(const std::string&, bool) override {
        state_.calls.push_back("url");
        return state_.takesUrls ? BackendLoad::Loaded : BackendLoad::Refused;
    }
    BackendLoad LoadFile(const std::string&, bool) override {
        state_.calls.push_back("file");
        return BackendLoad::Loaded;
    }
    void Step(float) override {}
    bool IsReady() const override { return state_.ready; }
    std::shared_ptr<platform::Texture> Texture() const override { return state_.texture; }
    void Play() override { state_.calls.push_back("play"); }
    void Pause() override { state_.calls.push_back("pause"); }
    void Stop() override { state_.calls.push_back("stop"); }
    void SetVolume(float volume) override { state_.volume = volume; }
    void Release() override { ++state_.released; }

private:
    FakeState& state_;
};

class NativeVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.emplace(platform::Folders::RootedIn(root));
        NativeVideoPlayer::SetMasterVolume(1.0f);
    }
    void TearDown() override {
        NativeVideoPlayer::SetBackendFactory(nullptr);
        NativeVideoPlayer::SetMasterVolume(1.0f);
        folders.reset();
    }
    void UseFake() {
        NativeVideoPlayer::SetBackendFactory([this] { return std::make_unique<FakeBackend>(fake); });
    }
    std::string MakeFile(const char* name) {
        const auto path = root / name;
        std::ofstream(path) << "video";
        return path.string();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Loop().Step(1.0 / 30);
    }

    platform::ScopedWorld world;
    plotwave::testing::TempDir temp{"video"};
    const std::filesystem::path& root = temp.Path();
    std::optional<platform::Folders::Scoped> folders;
    FakeState fake;
};

TEST_F(NativeVideoPlayerTest, AFileLoadsPlaysWhenReadyAndReportsOnce) {
    UseFake();
    NativeVideoPlayer player;
    int loaded = 0;
    ASSERT_TRUE(player.Load(MakeFile("clip.mp4"), true, [&] { ++loaded; }));
    EXPECT_NE(world->FindObject("VideoPlayer"), nullptr);
    player.Play();
    Frames(2);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(player.Width(), 0);
    fake.texture = platform::Texture2D::Solid(16, 8, 0, 0, 0, 255);
    fake.ready = true;
    Frames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(player.IsReady());
    EXPECT_EQ(player.Width(), 16);
    EXPECT_EQ(player.Height(), 8);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"file", "play"}));
    player.Pause();
    player.Play();
    player.Play();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"file", "play", "pause", "play"}));
}

TEST_F(NativeVideoPlayerTest, LoadFailures) {
    UseFake();
    NativeVideoPlayer player;
    int loaded = 0;
    EXPECT_FALSE(player.Load(std::string(), false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(player.Load((root / "missing.mp4").string(), false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(player.Load(std::span<const uint8_t>(), false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(world->FindObject("VideoPlayer"), nullptr);
    player.Play();  // nothing loaded: nothing happens
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(NativeVideoPlayerTest, BytesABackEndCannotTakeGoThroughATemporaryFile) {
    LogCapture log;
    NativeVideoPlayer player;  // the null back-end takes files only
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    const auto file = root / "cache" / (platform::Md5::HexOf(bytes) + ".mp4");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";  // cut short by an earlier run: written again
    int loaded = 0;
    EXPECT_TRUE(player.Load(bytes, false, [&] { ++loaded; }));
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: LoadData is not implemented by NullVideoBackend, using fallback"));
    EXPECT_EQ(std::filesystem::file_size(file), bytes.size());
    Frames(1);
    EXPECT_EQ(loaded, 1);  // ready without a frame: still reported
    EXPECT_FALSE(player.IsReady());

    EXPECT_FALSE(player.Load(std::string("https://example.invalid/v.mp4"), false, [&] { ++loaded; }));
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: LoadUrl is not implemented by NullVideoBackend, using fallback"));
    EXPECT_EQ(loaded, 2);

    // The same bytes again: the file is reused as it is; a file of the right size but other content is replaced.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(file, old);
    EXPECT_TRUE(player.Load(bytes, false, {}));
    EXPECT_EQ(std::filesystem::last_write_time(file), old);
    std::ofstream(file, std::ios::binary) << "abcde";
    EXPECT_TRUE(player.Load(bytes, false, {}));
    const auto written = platform::Files::Read(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, bytes);
}

TEST_F(NativeVideoPlayerTest, AnAddressTheBackEndRefusesIsLoggedAndReported) {
    UseFake();
    fake.takesUrls = false;
    LogCapture log;
    NativeVideoPlayer player;
    int loaded = 0;
    EXPECT_FALSE(player.Load(std::string("http://example.invalid/v.mp4"), false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: LoadUrl is not implemented by FakeBackend, using fallback"));
    EXPECT_EQ(world->FindObject("VideoPlayer"), nullptr);
}

TEST_F(NativeVideoPlayerTest, MasterVolumeReachesEveryLivePlayer) {
    UseFake();
    NativeVideoPlayer player;
    player.SetVolume(0.5f);
    ASSERT_TRUE(player.Load(std::vector<uint8_t>{1}, false, {}));
    EXPECT_FLOAT_EQ(fake.volume, 0.5f);
    NativeVideoPlayer::SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(fake.volume, 0.25f);
    EXPECT_FLOAT_EQ(NativeVideoPlayer::MasterVolume(), 0.5f);
    player.Release();
    NativeVideoPlayer::SetMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(fake.volume, 0.25f);  // released players are not live
}

TEST_F(NativeVideoPlayerTest, ReleaseReportsAPendingLoadAndFreesTheBackEndFramesLater) {
    UseFake();
    auto player = std::make_unique<NativeVideoPlayer>();
    int loaded = 0;
    ASSERT_TRUE(player->Load(MakeFile("clip.mp4"), false, [&] { ++loaded; }));
    player->Play();
    player->Release();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(fake.calls.back(), "stop");
    EXPECT_EQ(fake.released, 0);
    player.reset();  // the hidden object keeps the back-end
    Frames(NativeVideoPlayer::kReleaseDelayFrames + 1);
    EXPECT_EQ(fake.released, 1);
    EXPECT_EQ(world->FindObject("VideoPlayer"), nullptr);
    EXPECT_EQ(loaded, 1);
}

}  // namespace
}  // namespace plotwave::video
