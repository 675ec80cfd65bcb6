#include "platform/render/Display.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace plotwave::platform {

std::unique_ptr<Display> Display::Open(const std::string& title, Vec2i size, bool allowWindow) {
    std::string why;
    if (allowWindow) {
        if (auto device = GlDevice::CreateWindowed(title, size, &why)) {
            Log::Info("Render: window " + std::to_string(device->ScreenSize().x) + "x" +
                      std::to_string(device->ScreenSize().y) + " on " + device->RendererName());
            return std::unique_ptr<Display>(new Display(std::move(device), true));
        }
        Log::Info("Render: no window (" + why + "), drawing off-screen");
    }
    if (auto device = GlDevice::CreateOffscreen(size, &why)) {
        Log::Info("Render: off-screen " + std::to_string(size.x) + "x" + std::to_string(size.y) + " on " +
                  device->RendererName());
        return std::unique_ptr<Display>(new Display(std::move(device), false));
    }
    Log::Error("Render: no OpenGL ES 3 device: " + why);
    return nullptr;
}

Display::Display(std::unique_ptr<GlDevice> device, bool windowed)
    : device_(std::move(device)), windowed_(windowed), previous_(Graphics::SetDevice(device_.get())) {}

Display::~Display() {
    if (Graphics::Device() == device_.get()) Graphics::SetDevice(previous_);
}

bool Display::Frame(const World& world) {
    Camera::RenderAll(world);
    device_->Present();
    Graphics::EndFrame();
    return device_->PumpEvents();
}

}  // namespace plotwave::platform
