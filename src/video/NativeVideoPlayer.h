#pragma once
// NativeVideoPlayer: turns one video (a local file, an "http://" or "https://" address, or the video's bytes) into a
// texture its caller draws, with play, pause, release and volume. The back-end kind is chosen once per run, at the
// first load: the Android plugin when it is available, else libVLC when it is available (never, here), else the
// engine's own player. The video node owns one player per node; the story's Audio module sets the master volume.
//
// Index: NativeVideoPlayer (loads, per-frame step, play state, release, volumes, the run's choice) ·
// NativeVideoUpdater · NativeVideoReleaser · ContentHash
//
// Lifecycle: Idle (no back-end, ready) → a successful load → Loading (back-end attached, live, a hidden object
// "VideoPlayer" steps the player, not ready) → the back-end's texture arrives → Ready → Release or a new load →
// Idle. A released back-end is released by that object's NativeVideoReleaser on its fourth frame, after which the
// object goes.
//
// Re-entrancy: the load callback is moved out before it runs, so it may load or release the same player.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "video/INativeVideoBackend.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::video {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits: the name of a video's temporary copy.
std::string ContentHash(std::span<const uint8_t> bytes);

// "<temporary cache>/<ContentHash>.mp4" holding `bytes`: written (atomically) unless a file there already holds
// them. None when it cannot be written, with the reason in `error`.
std::optional<std::filesystem::path> TemporaryVideoCopy(std::span<const uint8_t> bytes, std::string& error);

class NativeVideoPlayer {
public:
    using BackendFactory = std::function<std::unique_ptr<INativeVideoBackend>()>;
    using OnLoaded = std::function<void()>;

    // Volume 1, nothing loaded.
    NativeVideoPlayer();
    // Releases what the player holds.
    ~NativeVideoPlayer();
    NativeVideoPlayer(const NativeVideoPlayer&) = delete;
    NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

    // Releases what the player held, then loads the bytes. True: a back-end is loading and onLoaded runs once,
    // later. A back-end that refuses bytes gets them as "<temporary cache>/<ContentHash>.mp4" (reused when its
    // content matches). False (onLoaded has run): no bytes, or the copy could not be written.
    bool Load(std::span<const uint8_t> bytes, bool loop, OnLoaded onLoaded);
    // The same for a file path or an "http://" / "https://" address. False without onLoaded for an empty path;
    // false after onLoaded for a missing file or a refused file or address.
    bool Load(const std::string& pathOrAddress, bool loop, OnLoaded onLoaded);

    // Plays now when ready, else on the frame the texture arrives; nothing without a back-end.
    void Play();
    // Pauses when ready; before that the video simply stays paused when it becomes ready.
    void Pause();
    // Leaves Loading or Ready: stops a playing back-end, hands it to the releaser and runs a pending onLoaded.
    void Release();
    // The per-frame step (the player's NativeVideoUpdater calls it).
    void Update();

    // Applied at once as volume × master volume.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    // The master volume of every player (1.0 until set; not clamped), applied at once to every live player.
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // The delivered texture; null before it and once the released back-end has destroyed it.
    std::shared_ptr<platform::Texture> Texture() const;
    // The texture's size; 0 while there is none.
    int Width() const;
    int Height() const;
    bool HasVideo() const { return backend_ != nullptr; }
    bool IsReady() const { return ready_; }
    bool IsPlaying() const { return playing_; }

    // File and address loads use the engine back-end (the app itself never sets it).
    static void SetForceEnginePlayer(bool force);

    // Tests: the next choice is `factory` (not logged; usingEngine stays false), or the real choice again when
    // `factory` is empty. Also clears the forced engine player.
    static void SetChoiceForTests(BackendFactory factory);
    // The number of players with an attached back-end.
    static size_t LivePlayers();

private:
    static BackendFactory& Choose();
    static std::unique_ptr<INativeVideoBackend> CreateBackend();
    bool LoadPath(const std::string& pathOrAddress, bool loop, OnLoaded onLoaded);
    bool Attach(std::unique_ptr<INativeVideoBackend> backend, OnLoaded onLoaded);
    void ApplyVolume();
    void RunPendingCallback();

    std::unique_ptr<INativeVideoBackend> backend_;
    platform::Ref<platform::SceneObject> holder_;
    VideoTextureRef texture_;
    bool playing_ = false;
    bool ready_ = true;
    OnLoaded onLoaded_;
    float volume_ = 1.0f;
};

// Steps its player every frame.
class NativeVideoUpdater final : public platform::Component {
public:
    NativeVideoPlayer* player = nullptr;

protected:
    void Update() override;
};

// Holds a released back-end for three frames and releases it on the fourth (a decoder may still be handing over
// its last frame), then destroys its object.
class NativeVideoReleaser final : public platform::Component {
public:
    ~NativeVideoReleaser() override;
    void Hold(std::unique_ptr<INativeVideoBackend> backend);

protected:
    void Update() override;

private:
    std::unique_ptr<INativeVideoBackend> backend_;
    int count_ = 3;
};

}  // namespace plotwave::video
