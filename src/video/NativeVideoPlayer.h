#pragma once
// NativeVideoPlayer: turns a video file, address or byte array into a texture, through the back-end kind chosen
// for the run (NullVideoBackend until a real one is installed). The story's Audio module sets the master volume;
// the video node draws Texture().
//
// A loaded player is stepped every frame by a hidden scene object named "VideoPlayer" of the current world. When it
// is released, that object keeps the back-end for a few frames (a decoder may still be handing over its last
// frame) and then releases it and goes.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/core/Ref.h"
#include "video/IVideoBackend.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::video {

class NativeVideoPlayer {
public:
    using BackendFactory = std::function<std::unique_ptr<IVideoBackend>()>;
    using OnLoaded = std::function<void()>;

    // Frames a released back-end is kept before it is released.
    static constexpr int kReleaseDelayFrames = 3;

    // Volume 1, nothing loaded.
    NativeVideoPlayer();
    // Releases what the player holds.
    ~NativeVideoPlayer();
    NativeVideoPlayer(const NativeVideoPlayer&) = delete;
    NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

    // The back-end kind of this run (null: NullVideoBackend). Players loaded before keep their back-ends.
    static void SetBackendFactory(BackendFactory factory);

    // Releases what the player held, then loads the bytes; true when loading has begun (onLoaded then runs once
    // from a later frame step). A back-end that cannot take bytes gets them as a file in the temporary cache
    // folder, named by their MD5 digest. No bytes, or a file that cannot be written: onLoaded at once, false.
    bool Load(std::span<const uint8_t> bytes, bool loop, OnLoaded onLoaded);
    // The same for a file path or an "http://" / "https://" address. An empty path: false without onLoaded; a
    // missing file or a refused source: onLoaded at once, false.
    bool Load(const std::string& path, bool loop, OnLoaded onLoaded);

    // Plays now when ready, else as soon as it is; nothing without a loaded back-end.
    void Play();
    void Pause();
    // Forgets the back-end (stopping it) and runs a still pending onLoaded once. Nothing when nothing is held.
    void Release();

    // The per-frame step (the hidden object calls it).
    void Step(float dt);

    bool IsReady() const { return ready_; }
    bool IsPlaying() const { return playing_; }
    int Width() const;
    int Height() const;
    const std::shared_ptr<platform::Texture>& Texture() const { return texture_; }

    // Per-player volume (1 until set); the back-end plays at volume × master volume.
    float Volume() const { return volume_; }
    void SetVolume(float volume);

    // The master volume of every player (1.0 until set; not clamped), applied at once to every live player.
    static void SetMasterVolume(float volume);
    static float MasterVolume();

private:
    bool Begin(std::unique_ptr<IVideoBackend> backend, OnLoaded onLoaded);
    std::unique_ptr<IVideoBackend> MakeBackend() const;

    std::unique_ptr<IVideoBackend> backend_;
    std::shared_ptr<platform::Texture> texture_;
    OnLoaded onLoaded_;
    platform::Ref<platform::SceneObject> host_;
    float volume_ = 1.0f;
    bool ready_ = false;
    bool playing_ = false;
};

}  // namespace plotwave::video
