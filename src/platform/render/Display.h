#pragma once
// The app's screen: an SDL window when a display is present, else an off-screen frame of the same
// size (so the player also runs headless). While open, its device is the current one.

#include "platform/render/GlDevice.h"

#include <memory>
#include <string>

namespace plotwave::platform {

class World;

class Display {
public:
    // Tries a window (unless `allowWindow` is false), then off-screen; null, logged, when EGL offers
    // neither.
    static std::unique_ptr<Display> Open(const std::string& title, Vec2i size, bool allowWindow = true);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Windowed() const { return windowed_; }
    GlDevice& Device() { return *device_; }

    // Renders every camera of `world` in depth order, shows the frame and forgets this frame's
    // immediate draws. False once the user closed the window.
    bool Frame(const World& world);

private:
    Display(std::unique_ptr<GlDevice> device, bool windowed);
    std::unique_ptr<GlDevice> device_;
    bool windowed_;
    RenderDevice* previous_ = nullptr;
};

}  // namespace plotwave::platform
