#pragma once
// AppleVideoPlayer: the iOS plugin's place among the back-ends. It refuses every load, has no texture and is never
// available; the run's choice never consults it.

#include "video/INativeVideoBackend.h"

namespace plotwave::video {

class AppleVideoPlayer final : public INativeVideoBackend {
public:
    static bool IsAvailable() { return false; }

    std::string_view TypeName() const override { return "AppleVideoPlayer"; }
    VideoTextureRef GetTexture() const override { return nullptr; }
    bool LoadLocal(const std::string&, bool) override { return false; }
    bool LoadUrl(const std::string&, bool) override { return false; }
    bool LoadData(std::span<const uint8_t>, bool) override { return false; }
    bool IsReady() const override { return false; }
    void SetVolume(float) override {}
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void Update() override {}
    void Release() override {}
};

}  // namespace plotwave::video
