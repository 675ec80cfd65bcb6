#pragma once
// The back-end of a NativeVideoPlayer: decodes one video into a texture. One kind is chosen per run; every player
// makes its own instance of it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plotwave::platform {
class Texture;
}  // namespace plotwave::platform

namespace plotwave::video {

enum class BackendLoad {
    Loaded,          // loading has begun; IsReady tells when the first frame is there
    Refused,         // this source cannot be played
    NotImplemented,  // this kind of source is not supported by the back-end
};

class IVideoBackend {
public:
    virtual ~IVideoBackend() = default;
    // The back-end's type name, for the log.
    virtual std::string_view TypeName() const = 0;

    virtual BackendLoad LoadData(std::span<const uint8_t> bytes, bool loop) = 0;
    virtual BackendLoad LoadUrl(const std::string& url, bool loop) = 0;
    virtual BackendLoad LoadFile(const std::string& path, bool loop) = 0;

    // Per-frame step, `dt` in seconds.
    virtual void Step(float dt) = 0;
    virtual bool IsReady() const = 0;
    // The current frame, or null.
    virtual std::shared_ptr<platform::Texture> Texture() const = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // 0..1, the player's volume times the master volume.
    virtual void SetVolume(float volume) = 0;
    // Frees what it holds; the back-end is not used afterwards.
    virtual void Release() = 0;
};

// Plays nothing: takes files only, is ready at once and never has a frame, so callers' completions still run.
class NullVideoBackend final : public IVideoBackend {
public:
    std::string_view TypeName() const override { return "NullVideoBackend"; }
    BackendLoad LoadData(std::span<const uint8_t>, bool) override { return BackendLoad::NotImplemented; }
    BackendLoad LoadUrl(const std::string&, bool) override { return BackendLoad::NotImplemented; }
    BackendLoad LoadFile(const std::string&, bool) override { return BackendLoad::Loaded; }
    void Step(float) override {}
    bool IsReady() const override { return true; }
    std::shared_ptr<platform::Texture> Texture() const override { return nullptr; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetVolume(float) override {}
    void Release() override {}
};

}  // namespace plotwave::video
