#pragma once
// A scripted video back-end: the test says what it accepts and when it is ready with which texture; it records
// what the player asked of it. Install it as the run's choice with
//     NativeVideoPlayer::SetChoiceForTests([&] { return std::make_unique<FakeBackend>(script); });

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "video/INativeVideoBackend.h"

namespace plotwave::video::testing {

// What the test scripts and what the player asked, shared by every fake the factory makes.
struct Script {
    bool takesFiles = true;
    bool takesUrls = true;
    bool takesData = true;
    bool ready = false;
    VideoTextureRef texture;  // handed out by GetTexture
    std::vector<std::string> calls;
    std::vector<float> volumes;
    int made = 0;
};

class FakeBackend final : public INativeVideoBackend {
public:
    explicit FakeBackend(Script& script) : script_(script) { ++script_.made; }
    std::string_view TypeName() const override { return "FakeBackend"; }
    VideoTextureRef GetTexture() const override { return handed_ = script_.texture; }
    bool LoadLocal(const std::string& path, bool loop) override {
        script_.calls.push_back("local " + std::filesystem::path(path).filename().string() + (loop ? " loop" : ""));
        return script_.takesFiles;
    }
    bool LoadUrl(const std::string& address, bool) override {
        script_.calls.push_back("url " + address);
        return script_.takesUrls;
    }
    bool LoadData(std::span<const uint8_t> bytes, bool) override {
        script_.calls.push_back("data " + std::to_string(bytes.size()));
        return script_.takesData;
    }
    bool IsReady() const override { return script_.ready; }
    void SetVolume(float volume) override { script_.volumes.push_back(volume); }
    void Play() override { script_.calls.push_back("play"); }
    void Pause() override { script_.calls.push_back("pause"); }
    void Stop() override { script_.calls.push_back("stop"); }
    void Update() override {}
    void Release() override {
        script_.calls.push_back("release");
        if (handed_) handed_->texture.reset();  // as a real back-end destroys its texture
    }

private:
    Script& script_;
    mutable VideoTextureRef handed_;
};

// A texture of `width` x `height` for the script to hand out, and the script ready.
inline void DeliverTexture(Script& script, int width, int height) {
    script.texture = std::make_shared<VideoTexture>();
    script.texture->texture = platform::Texture2D::Solid(width, height, 0, 0, 0, 255);
    script.ready = true;
}

}  // namespace plotwave::video::testing
