#pragma once
// AndroidVideoPlayer: the back-end on the app's Java video plugin. The plugin decodes into a GL texture of its own;
// the native blit library, driven by render-thread plugin events, copies each new frame into a second GL texture,
// which the back-end wraps as an engine texture. Its parts outside this program are seen through interfaces
// (AndroidVideoPlatform): the plugin class over the Java bridge, the blit library and the render-thread events.
// Here there is no Java machine, so the plugin's availability call fails and the back-end is never chosen.
//
// Index: AndroidVideoPlatform (the bridges) · AndroidVideoPlayer (availability, loads, per-frame step, release)
// · VideoBlitRegistry (ids → back-ends for the render thread) · the three render-thread events
//
// Threads: loads, the per-frame step, play control, release and texture making run on the main thread; the
// create, update and release events on the render thread, which finds a back-end by id in the registry under
// its one lock. The registry shares each back-end's state until its render-thread release has run; blit and
// destTexture are atomics, pendingRelease is exchanged under the registry lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "video/INativeVideoBackend.h"

namespace plotwave::video {

// One instance of the plugin class "jp.northgate_workshop.nativevideoplayer.NativeVideoPlayer". Any call may throw
// (a Java exception).
class IJavaVideoObject {
public:
    virtual ~IJavaVideoObject() = default;
    virtual bool VideoWithPath(const std::string& path, bool loop) = 0;
    // Passed as a Java byte array whose local reference is deleted right after the call.
    virtual bool VideoWithData(std::span<const uint8_t> bytes, bool loop) = 0;
    virtual bool IsReady() = 0;
    virtual int GetVideoWidth() = 0;
    virtual int GetVideoHeight() = 0;
    virtual void PlayVideo() = 0;
    virtual void PauseVideo() = 0;
    virtual void StopVideo() = 0;
    virtual void ReleaseVideo() = 0;
    // Render thread.
    virtual int CreateGLESTexture() = 0;
    virtual bool UpdateGLES() = 0;
    virtual void ReleaseSurface() = 0;
};

// The plugin class itself.
class IJavaVideoClass {
public:
    virtual ~IJavaVideoClass() = default;
    // Static "isAvailable".
    virtual bool IsAvailable() = 0;
    virtual std::unique_ptr<IJavaVideoObject> Construct() = 0;
    // Attaches the calling (render) thread to the Java machine.
    virtual void AttachCurrentThread() = 0;
};

// The native library "nativevideoplayerblit"; render thread only.
class IVideoBlitLibrary {
public:
    virtual ~IVideoBlitLibrary() = default;
    virtual intptr_t Create() = 0;
    // The destination GL texture's name (above 0 on success).
    virtual int Initialize(intptr_t blit, int width, int height, int sourceTexture) = 0;
    virtual void Update(intptr_t blit) = 0;
    virtual void Destroy(intptr_t blit) = 0;
    virtual int CreateSrc() = 0;  // bound, never called
};

enum class GraphicsApi { OpenGLES2, OpenGLES3, Vulkan, OpenGLCore };
enum class VideoRenderEvent { Create, Update, Release };

struct AndroidVideoPlatform {
    GraphicsApi graphicsApi = GraphicsApi::OpenGLES3;
    // None: no Java machine (the availability call fails).
    std::shared_ptr<IJavaVideoClass> javaClass;
    std::shared_ptr<IVideoBlitLibrary> blit;
    // Queues `event` for the back-end with `id` on the render thread.
    std::function<void(VideoRenderEvent event, int id)> issueEvent;
    // An engine texture wrapping the GL texture `name` (8-bit RGBA, no mipmaps, linear colour).
    std::function<std::shared_ptr<platform::Texture>(int name, int width, int height)> wrapTexture;
};

class AndroidVideoPlayer final : public INativeVideoBackend {
public:
    static constexpr const char* kJavaClassName = "jp.northgate_workshop.nativevideoplayer.NativeVideoPlayer";

    AndroidVideoPlayer();
    ~AndroidVideoPlayer() override;

    // OpenGL ES 2 or 3 and the plugin's "isAvailable"; asked once per run, then cached.
    static bool IsAvailable();
    // Tests: the bridges later calls use (none: no Java machine), with the availability test run again.
    static void SetPlatformForTests(std::shared_ptr<AndroidVideoPlatform> platform);

    // The three render-thread entry points; each takes the back-end's id as the event id.
    static void OnCreateEvent(int id);
    static void OnUpdateEvent(int id);
    static void OnReleaseEvent(int id);
    // Back-ends still registered (tests).
    static size_t RegisteredCount();

    std::string_view TypeName() const override { return "AndroidVideoPlayer"; }
    VideoTextureRef GetTexture() const override { return texture_; }
    bool LoadLocal(const std::string& path, bool loop) override;
    bool LoadUrl(const std::string&, bool) override { return false; }
    bool LoadData(std::span<const uint8_t> bytes, bool loop) override;
    bool IsReady() const override { return texture_ && texture_->texture; }
    void SetVolume(float) override {}
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    void Release() override;

    int Id() const;

    // What the render thread shares with the back-end.
    struct Shared {
        std::atomic<int> id{-1};
        std::atomic<intptr_t> blit{0};
        std::atomic<int> destTexture{-1};
        std::atomic<int> width{-1};
        std::atomic<int> height{-1};
        // Written under the registry lock; the main thread reads it freely.
        std::shared_ptr<IJavaVideoObject> javaPlayer;
        std::shared_ptr<IJavaVideoObject> pendingRelease;  // under the registry lock
    };

private:
    bool Begin(const std::function<bool(IJavaVideoObject&)>& load);
    void Unregister();

    std::shared_ptr<Shared> shared_;
    VideoTextureRef texture_;
    bool javaReady_ = true;
};

// Ids → back-ends for the render thread, under one process-wide lock; ids are never reused.
class VideoBlitRegistry {
public:
    static VideoBlitRegistry& Instance();
    int Register(std::shared_ptr<AndroidVideoPlayer::Shared> shared);
    // Nothing for an unknown id.
    std::shared_ptr<AndroidVideoPlayer::Shared> Find(int id);
    void Remove(int id);
    // Takes the Java player a release left for the render thread.
    std::shared_ptr<IJavaVideoObject> TakePendingRelease(AndroidVideoPlayer::Shared& shared);
    // Moves the Java player to pendingRelease and answers it.
    std::shared_ptr<IJavaVideoObject> HandOverForRelease(AndroidVideoPlayer::Shared& shared);
    // The Java player as the render thread may use it now.
    std::shared_ptr<IJavaVideoObject> JavaPlayerOf(AndroidVideoPlayer::Shared& shared);
    size_t Count();

private:
    std::mutex lock_;
    std::map<int, std::shared_ptr<AndroidVideoPlayer::Shared>> entries_;
    int nextId_ = 0;
};

}  // namespace plotwave::video
