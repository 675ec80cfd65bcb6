#pragma once
// VlcVideoPlayer: the back-end on libVLC (bound at run time, platform/video/LibVlc.h). It plays local files only:
// libVLC decodes on its own threads into packed 24-bit RGB frames, flipped so the bottom row comes first, and the
// per-frame step copies the newest one into an RGB24 texture. The first frame shows and then the video pauses
// until Play. Its availability test answers no, so the run's choice never takes it; it is built and tested.
//
// Threads: libVLC's decoder thread runs the callbacks. Frames are double-buffered and handed over under
// frameLock_ by swapping buffers, so the decoder never waits for the main thread's copy and a frame of a new
// size never lands in a buffer or texture of the old one.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/LibVlc.h"
#include "video/INativeVideoBackend.h"

namespace plotwave::video {

class VlcVideoPlayer final : public INativeVideoBackend {
public:
    // The largest frame side accepted from the decoder.
    static constexpr unsigned kMaxSide = 8192;

    VlcVideoPlayer();
    ~VlcVideoPlayer() override;

    // Caches availability 0 and answers false without touching the library.
    static bool IsAvailable();
    // Tests: the table later loads bind (none: the real library).
    static void SetBindingForTests(std::optional<platform::LibVlcBinding> binding);

    std::string_view TypeName() const override { return "VlcVideoPlayer"; }
    VideoTextureRef GetTexture() const override { return texture_; }
    bool LoadLocal(const std::string& path, bool loop) override;
    bool LoadUrl(const std::string&, bool) override { return false; }
    bool LoadData(std::span<const uint8_t>, bool) override { return false; }
    bool IsReady() const override { return texture_ && texture_->texture; }
    // volume × 100, truncated, once there is a media player.
    void SetVolume(float volume) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    void Release() override;

    // The decoder callbacks (public for tests that play the decoder's part). `opaque` is the back-end.
    static unsigned FormatSetup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                                unsigned* lines);
    static void FormatCleanup(void* opaque);
    static void* Lock(void* opaque, void** planes);
    static void Unlock(void* opaque, void* picture, void* const* planes);
    static void Display(void* opaque, void* picture);

private:
    struct Frame {
        std::vector<uint8_t> bytes;
        int width = 0;
        int height = 0;
    };
    bool Controllable() const { return vlc_ && mediaPlayer_ && texture_ && texture_->texture; }

    std::shared_ptr<const platform::LibVlcFunctions> vlc_;
    VideoTextureRef texture_;
    platform::VlcInstance* instance_ = nullptr;
    platform::VlcMediaPlayer* mediaPlayer_ = nullptr;
    std::unique_ptr<std::mutex> frameLock_;
    // Under frameLock_: the size the decoder announced, the handed-over frame and its flag.
    int width_ = 0;
    int height_ = 0;
    bool frameReady_ = false;
    Frame ready_;
    Frame decoding_;  // the decoder thread's own between Lock and Unlock
    Frame shown_;     // the main thread's own
    float volume_ = 1.0f;
};

}  // namespace plotwave::video
