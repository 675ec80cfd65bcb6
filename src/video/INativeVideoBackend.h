#pragma once
// The back-end of a NativeVideoPlayer: decodes one video into a texture. One kind is chosen per run; every load
// makes a new instance, used for that one video and released once.
//
// Kinds (what each accepts):
//   AndroidVideoPlayer  file, bytes           volume ignored   ready when its texture exists
//   VlcVideoPlayer      file                  volume applied   ready when its texture exists
//   EngineVideoPlayer   file, ".mp4" address  volume applied   ready when prepared
//   AppleVideoPlayer    nothing               volume ignored   never ready

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plotwave::platform {
class Texture;
}  // namespace plotwave::platform

namespace plotwave::video {

// The texture a back-end draws into, shared with the player that shows it. The back-end empties it when it
// destroys its texture, so the player then reads it as gone instead of holding a stale picture.
struct VideoTexture {
    std::shared_ptr<platform::Texture> texture;
};
using VideoTextureRef = std::shared_ptr<VideoTexture>;

class INativeVideoBackend {
public:
    virtual ~INativeVideoBackend() = default;
    // The back-end's type name, for the log.
    virtual std::string_view TypeName() const = 0;

    // What the video is drawn into; null (or empty) while there is none.
    virtual VideoTextureRef GetTexture() const = 0;
    // Start loading; false = refused.
    virtual bool LoadLocal(const std::string& path, bool loop) = 0;
    virtual bool LoadUrl(const std::string& address, bool loop) = 0;
    virtual bool LoadData(std::span<const uint8_t> bytes, bool loop) = 0;
    // The first frame (or the prepared state) is there.
    virtual bool IsReady() const = 0;
    // Linear volume: the player's volume times the master volume.
    virtual void SetVolume(float volume) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Per-frame step on the main thread.
    virtual void Update() = 0;
    // Frees everything; the back-end is not used again.
    virtual void Release() = 0;
};

}  // namespace plotwave::video
