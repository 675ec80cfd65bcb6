/*
 * Checks the Android back-end without a Java machine: fakes stand in for the Java player, its
 * class and the blit library, and they write what they are asked into one shared journal. The test
 * thread plays the engine's main thread, while a real second thread runs the create, update and
 * release events that the back-end issues. A frame is therefore one backend update followed by a
 * wait for that second thread, and checks on the journal come after the wait. Texture numbers are
 * passed from fake to fake, so a journal line shows which value was handed on.
 */
#include "video/AndroidVideoPlayer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Texture.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::video {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Everything the fakes saw, from either thread.
struct Journal {
    // Guards lines, because the fakes add to it from the render thread while the test thread adds
    // and counts.
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    size_t Count(const std::string& line) {
        std::lock_guard lock(mutex);
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

// The fakes hold this by reference, so a test can change an answer after the load and see it on
// the next frame. The three values that change during playback are atomic, since a test writes
// them while the render thread is alive. A size of -1 stands for not known yet, which the back-end
// treats differently from 0.
struct JavaScript {
    bool accepts = true;
    bool throwsOnLoad = false;
    std::atomic<bool> ready{false};
    std::atomic<int> width{-1};
    std::atomic<int> height{-1};
};

class FakeJavaPlayer final : public IJavaVideoObject {
public:
    FakeJavaPlayer(Journal& journal, JavaScript& script) : journal_(journal), script_(script) {}
    bool VideoWithPath(const std::string& path, bool loop) override {
        // Written before the throw, so a load that fails still leaves its line in the journal.
        journal_.Add("videoWithPath " + path + (loop ? " loop" : ""));
        if (script_.throwsOnLoad) throw std::runtime_error("java.io.IOException");
        return script_.accepts;
    }
    bool VideoWithData(std::span<const uint8_t> bytes, bool) override {
        journal_.Add("videoWithData " + std::to_string(bytes.size()));
        return script_.accepts;
    }
    bool IsReady() override { return script_.ready; }
    int GetVideoWidth() override { return script_.width; }
    int GetVideoHeight() override { return script_.height; }
    void PlayVideo() override { journal_.Add("playVideo"); }
    void PauseVideo() override { journal_.Add("pauseVideo"); }
    void StopVideo() override { journal_.Add("stopVideo"); }
    void ReleaseVideo() override { journal_.Add("releaseVideo"); }
    int CreateGLESTexture() override {
        journal_.Add("createGLESTexture");
        // An arbitrary texture name that must turn up again as the source in "Blit_Initialize
        // 32x16 from 7".
        return 7;
    }
    bool UpdateGLES() override { return true; }
    void ReleaseSurface() override { journal_.Add("releaseSurface"); }

private:
    Journal& journal_;
    JavaScript& script_;
};

class FakeJavaClass final : public IJavaVideoClass {
public:
    FakeJavaClass(Journal& journal, JavaScript& script) : journal_(journal), script_(script) {}
    bool IsAvailable() override {
        journal_.Add("isAvailable");
        return available;
    }
    std::unique_ptr<IJavaVideoObject> Construct() override {
        // Fails before any player object exists, whereas throwsOnLoad fails on an object already
        // built; the back-end logs a different error for each.
        if (throwsOnConstruct) throw std::runtime_error("java.lang.ClassNotFoundException");
        return std::make_unique<FakeJavaPlayer>(journal_, script_);
    }
    void AttachCurrentThread() override {}
    bool available = true;
    bool throwsOnConstruct = false;

private:
    Journal& journal_;
    JavaScript& script_;
};

class FakeBlit final : public IVideoBlitLibrary {
public:
    explicit FakeBlit(Journal& journal) : journal_(journal) {}
    intptr_t Create() override {
        journal_.Add("Blit_Create");
        return 99;
    }
    int Initialize(intptr_t, int width, int height, int source) override {
        journal_.Add("Blit_Initialize " + std::to_string(width) + "x" + std::to_string(height) + " from " +
                     std::to_string(source));
        // The name of the blit's target texture. It differs from the source name 7, so "wrap 12"
        // proves that the engine wraps the target and not the source.
        return 12;
    }
    void Update(intptr_t) override { journal_.Add("Blit_Update"); }
    void Destroy(intptr_t) override { journal_.Add("Blit_Destroy"); }
    int CreateSrc() override { return 0; }

private:
    Journal& journal_;
};

// A real second thread that runs the plugin events in order.
class RenderThread {
public:
    RenderThread() : thread_([this] { Run(); }) {}
    ~RenderThread() {
        {
            // Setting the flag under the lock keeps Run from missing it between testing its
            // condition and going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // The event and its count change under one lock, so Drain can never see a queued event that is
    // not counted yet.
    void Post(VideoRenderEvent event, int id) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(event, id);
            ++posted_;
        }
        wake_.notify_all();
    }
    // Waits until every event posted so far has run.
    void Drain() {
        std::unique_lock lock(mutex_);
        // Compares totals instead of looking for an empty queue: an event being run has already
        // left the queue. With three posted and two finished, 2 != 3 keeps the caller waiting
        // although the queue is empty.
        idle_.wait(lock, [&] { return done_ == posted_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Woken with an empty queue means stop_ is set. Events still queued at that point are
            // run first, so destruction drops none of them.
            if (queue_.empty()) return;
            const auto [event, id] = queue_.front();
            queue_.pop_front();
            // The lock is released while the handler runs, so the test thread can post more events
            // meanwhile.
            lock.unlock();
            if (event == VideoRenderEvent::Create) AndroidVideoPlayer::OnCreateEvent(id);
            if (event == VideoRenderEvent::Update) AndroidVideoPlayer::OnUpdateEvent(id);
            if (event == VideoRenderEvent::Release) AndroidVideoPlayer::OnReleaseEvent(id);
            lock.lock();
            // Counted only after the handler has returned, which is what lets Drain promise
            // finished work.
            ++done_;
            idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::pair<VideoRenderEvent, int>> queue_;
    size_t posted_ = 0, done_ = 0;
    bool stop_ = false;
    // Declared last, because the thread starts running in the constructor and needs the mutex,
    // conditions, queue and counters to be built already.
    std::thread thread_;
};

// Installs a platform made of fakes before each test and removes it afterwards. The fakes keep
// references to journal and script, so those two are declared ahead of them.
class AndroidVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform = std::make_shared<AndroidVideoPlatform>();
        platform->javaClass = javaClass;
        platform->blit = std::make_shared<FakeBlit>(journal);
        // The journal line is written by the thread that issues the event, before the event is
        // queued. "event create" therefore counts requests, while "Blit_Create" counts what the
        // render thread carried out.
        platform->issueEvent = [this](VideoRenderEvent event, int id) {
            journal.Add(event == VideoRenderEvent::Create ? "event create"
                        : event == VideoRenderEvent::Update ? "event update"
                                                            : "event release");
            render.Post(event, id);
        };
        // Returns an ordinary texture of the requested size, since no real graphics texture
        // carries the name; only the journal keeps the number.
        platform->wrapTexture = [this](int name, int width, int height) -> std::shared_ptr<platform::Texture> {
            journal.Add("wrap " + std::to_string(name));
            return platform::Texture2D::Create(width, height, platform::TextureFormat::RGBA32);
        };
        AndroidVideoPlayer::SetPlatformForTests(platform);
    }
    void TearDown() override {
        AndroidVideoPlayer::SetPlatformForTests(nullptr);
        NativeVideoPlayer::SetChoiceForTests(nullptr);
    }
    // One main-thread step, then the render thread catches up.
    void Frame(AndroidVideoPlayer& backend) {
        backend.Update();
        // Without this wait, the counts checked right after a frame would depend on thread timing.
        render.Drain();
    }

    Journal journal;
    JavaScript script;
    std::shared_ptr<FakeJavaClass> javaClass = std::make_shared<FakeJavaClass>(journal, script);
    std::shared_ptr<AndroidVideoPlatform> platform;
    // Declared last and so destroyed first: its thread is joined while the journal and the fakes
    // still exist.
    RenderThread render;
};

TEST_F(AndroidVideoPlayerTest, OnlyOpenGLESAsksThePluginAndTheAnswerIsKept) {
    struct Case {
        GraphicsApi api;
        bool pluginSays;
        bool available;
        // How often the plugin is asked over two calls: 0 where the graphics API alone decides,
        // even if the plugin would say yes, and 1 where the first answer is kept.
        size_t asked;
    };
    for (const Case& c : {Case{GraphicsApi::Vulkan, true, false, 0}, Case{GraphicsApi::OpenGLCore, true, false, 0},
                          Case{GraphicsApi::OpenGLES2, true, true, 1}, Case{GraphicsApi::OpenGLES3, false, false, 1}}) {
        platform->graphicsApi = c.api;
        javaClass->available = c.pluginSays;
        // OpenGLES3 expects a fresh question although OpenGLES2 just got an answer that was kept,
        // so the platform is installed again for each case.
        AndroidVideoPlayer::SetPlatformForTests(platform);
        journal.lines.clear();
        EXPECT_EQ(AndroidVideoPlayer::IsAvailable(), c.available);
        EXPECT_EQ(AndroidVideoPlayer::IsAvailable(), c.available);
        EXPECT_EQ(journal.Count("isAvailable"), c.asked);
    }
    AndroidVideoPlayer::SetPlatformForTests(nullptr);
    EXPECT_FALSE(AndroidVideoPlayer::IsAvailable()) << "no Java machine here";
}

TEST_F(AndroidVideoPlayerTest, ChosenItRefusesAddressesAndIgnoresVolume) {
    // Drops any forced choice, so the player picks its own back-end and, with the fake platform
    // installed, finds the Android one.
    NativeVideoPlayer::SetChoiceForTests(nullptr);
    LogCapture log;
    NativeVideoPlayer player;
    int loaded = 0;
    // The refusal is reported twice over: Load returns false, and the callback still runs once so
    // that a caller waiting for it is not left hanging.
    EXPECT_FALSE(player.Load(std::string("https://cdn.example/v.mp4"), false, [&] { ++loaded; }));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: using Android implementation"));
    EXPECT_TRUE(log.Contains("NativeVideoPlayer: LoadUrl is not implemented by AndroidVideoPlayer, using fallback"));
    platform::ScopedWorld world;
    const std::vector<uint8_t> bytes(100, 1);
    ASSERT_TRUE(player.Load(bytes, true, nullptr));
    EXPECT_EQ(journal.Count("videoWithData 100"), 1u);
    // The fake Java player has no volume call to record, so these lines only check that volume
    // changes on a loaded player go through without failing.
    player.SetVolume(0.1f);
    NativeVideoPlayer::SetMasterVolume(0.3f);
    NativeVideoPlayer::SetMasterVolume(1.0f);
    player.Release();
}

// Walks through creation one condition at a time: Java not ready, ready with size -1, then a size
// of 32x16. Width and height differ so that swapping them would show.
TEST_F(AndroidVideoPlayerTest, TheBlitIsCreatedOnTheRenderThreadAndTheTextureWrapsIt) {
    LogCapture log;
    AndroidVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal("/videos/a.mp4", true));
    EXPECT_GE(backend.Id(), 0);
    Frame(backend);
    EXPECT_EQ(journal.Count("event create"), 0u) << "not ready on the Java side yet";
    script.ready = true;
    Frame(backend);
    EXPECT_EQ(journal.Count("event create"), 0u) << "no size yet";
    script.width = 32;
    script.height = 16;
    Frame(backend);
    EXPECT_EQ(journal.Count("event create"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Info, "Called to create Blit"), 1u);
    EXPECT_EQ(journal.Count("Blit_Initialize 32x16 from 7"), 1u);
    // The blit already exists here, but the main thread only picks up its texture name in the next
    // Update, which is where wrapTexture is called.
    EXPECT_FALSE(backend.IsReady());
    Frame(backend);
    ASSERT_TRUE(backend.IsReady());
    EXPECT_EQ(journal.Count("wrap 12"), 1u);
    EXPECT_EQ(backend.GetTexture()->texture->Width(), 32);
    Frame(backend);
    Frame(backend);
    EXPECT_EQ(journal.Count("event create"), 1u);
    // Six frames in all: two find no usable size, the third asks for the blit, and three updates
    // match the three frames after it.
    EXPECT_EQ(journal.Count("event update"), 3u);
    EXPECT_EQ(journal.Count("Blit_Update"), 3u);

    // Keeps the shared holder across the release. The texture inside it is cleared, so whoever
    // still has the holder reads null and not a destroyed texture.
    const VideoTextureRef texture = backend.GetTexture();
    backend.Release();
    EXPECT_EQ(texture->texture, nullptr) << "the engine texture goes at once";
    EXPECT_EQ(journal.Count("releaseVideo"), 1u);
    // The blit and the surface are let go by the release event on the render thread, so they can
    // be checked only after it has run.
    render.Drain();
    EXPECT_EQ(journal.Count("Blit_Destroy"), 1u);
    EXPECT_EQ(journal.Count("releaseSurface"), 1u);
    EXPECT_EQ(backend.Id(), -1);
    EXPECT_EQ(AndroidVideoPlayer::RegisteredCount(), 0u);
}

// A size of 0 is taken as an answer, unlike -1: update events go out on all four frames, yet with
// no blit behind them they never reach Blit_Update.
TEST_F(AndroidVideoPlayerTest, AZeroSizeNeverCreatesTheBlit) {
    AndroidVideoPlayer backend;
    ASSERT_TRUE(backend.LoadLocal("/videos/a.mp4", false));
    script.ready = true;
    script.width = 0;
    script.height = 0;
    for (int i = 0; i < 4; ++i) Frame(backend);
    EXPECT_EQ(journal.Count("event create"), 0u);
    EXPECT_EQ(journal.Count("event update"), 4u);
    EXPECT_EQ(journal.Count("Blit_Update"), 0u);
    EXPECT_FALSE(backend.IsReady());
    backend.Release();
    EXPECT_EQ(journal.Count("event release"), 0u) << "no blit: unregistered at once";
    EXPECT_EQ(AndroidVideoPlayer::RegisteredCount(), 0u);
}

TEST_F(AndroidVideoPlayerTest, RefusedOrFailingLoadsLeaveNothingRegistered) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // The expected error text, or null for a plain refusal, which must log no error at all.
        const char* error;
    };
    const std::vector<Case> cases = {
        {"refused", [&] { script.accepts = false; }, nullptr},
        {"load throws", [&] { script.throwsOnLoad = true; }, "unable to load android video java.io.IOException"},
        {"constructor throws", [&] { javaClass->throwsOnConstruct = true; },
         "Unable to create android video: java.lang.ClassNotFoundException"},
    };
    for (const Case& c : cases) {
        // All cases share one script, so each starts from working settings and then breaks a
        // single thing.
        script.accepts = true;
        script.throwsOnLoad = false;
        javaClass->throwsOnConstruct = false;
        c.arrange();
        LogCapture log;
        AndroidVideoPlayer backend;
        EXPECT_FALSE(backend.LoadLocal("/videos/a.mp4", false)) << c.name;
        EXPECT_EQ(backend.Id(), -1) << c.name;
        EXPECT_EQ(AndroidVideoPlayer::RegisteredCount(), 0u) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), c.error ? 1u : 0u) << c.name;
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error)) << c.name;
        }
    }
    AndroidVideoPlayer backend;
    EXPECT_FALSE(backend.LoadUrl("http://cdn.example/v.mp4", false));
    // Events carry just an id and run later on another thread, so an id can arrive after its
    // player has gone.
    AndroidVideoPlayer::OnCreateEvent(12345);  // an id nobody holds: nothing
    AndroidVideoPlayer::OnUpdateEvent(12345);
    AndroidVideoPlayer::OnReleaseEvent(12345);
}

TEST_F(AndroidVideoPlayerTest, PlayControlGoesToTheJavaPlayer) {
    AndroidVideoPlayer backend;
    // The later count of one playVideo also proves that this early call is not remembered and sent
    // after the load.
    backend.Play();  // nothing loaded: nothing
    ASSERT_TRUE(backend.LoadLocal("/videos/a.mp4", false));
    // No frame has run and the script is not ready, so the back-end passes commands straight on;
    // holding them back until the first picture is left to NativeVideoPlayer.
    backend.Play();
    backend.Pause();
    backend.Stop();
    EXPECT_EQ(journal.Count("playVideo"), 1u);
    EXPECT_EQ(journal.Count("pauseVideo"), 1u);
    EXPECT_EQ(journal.Count("stopVideo"), 1u);
}

}  // namespace
}  // namespace plotwave::video
