#pragma once
// EngineVideoPlayer: the back-end on the engine's own video player (platform::VideoPlayer). It plays files and
// ".mp4" addresses and takes no bytes (the player hands it a temporary copy instead). A file whose name does not
// end in ".mp4" is played from a copy named by its content in the temporary cache folder.
//
// A load makes a hidden object "VideoPlayer" with the engine player and a VideoPrepareWatcher; the back-end is
// ready once the engine player is prepared (or has reported an error, leaving no texture). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "video/INativeVideoBackend.h"

namespace plotwave::platform {
class SceneObject;
class VideoPlayer;
}  // namespace plotwave::platform

namespace plotwave::video {

class EngineVideoPlayer final : public INativeVideoBackend {
public:
    ~EngineVideoPlayer() override;

    std::string_view TypeName() const override { return "EngineVideoPlayer"; }
    VideoTextureRef GetTexture() const override { return texture_; }
    // A ".mp4" path (exact, case-sensitive) in place; any other existing, readable file through its copy.
    bool LoadLocal(const std::string& path, bool loop) override;
    // Only an address ending exactly in ".mp4" (so none with a query after it).
    bool LoadUrl(const std::string& address, bool loop) override;
    bool LoadData(std::span<const uint8_t>, bool) override { return false; }
    bool IsReady() const override { return prepared_; }
    // The engine player's direct audio volume of track 0.
    void SetVolume(float volume) override;
    void Play() override;
    void Pause() override;
    // Pauses and goes back to time 0.
    void Stop() override;
    void Update() override {}
    void Release() override;

    // The engine player while one exists (tests).
    platform::VideoPlayer* Player() const;

private:
    void Load(const std::string& source, bool loop);

    bool prepared_ = true;
    platform::Ref<platform::SceneObject> holder_;
    platform::Ref<platform::VideoPlayer> player_;
    VideoTextureRef texture_;
};

// Waits, on the holder, for the engine player to be prepared, then runs onPrepared once and disables itself. An
// error notice logs "WaitForPrepare <text>" and does the same, so the back-end counts as ready without a texture.
class VideoPrepareWatcher final : public platform::Component {
public:
    std::function<void()> onPrepared;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Finish();

    platform::Ref<platform::VideoPlayer> player_;
    int errorSubscription_ = 0;
    bool subscribed_ = false;
};

}  // namespace plotwave::video
