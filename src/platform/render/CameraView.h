#pragma once
// An orthographic 2D camera: what it sees, where it draws, and the screen <-> world conversion.
// Screen points are pixels from the bottom-left corner of the target, y up. The camera looks along
// +z; z only orders drawing (back to front, larger world z first) and never clips.

#include "platform/render/RenderDevice.h"

#include <cstdint>
#include <span>
#include <string>

namespace plotwave::platform {

class CameraView {
public:
    std::string name = "Camera";
    float orthographicSize = 5;  // half the view height in world units
    Vector3 position{0, 0, -10};
    float depth = 0;                 // cameras render in ascending depth
    uint32_t cullingMask = ~0u;      // bit n set: render layer n is drawn
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen
    ClearMode clear = ClearMode::Color;
    Color backgroundColor{0, 0, 0, 1};

    // Pixel size of the target: the render texture, else the current device's screen.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    Matrix4x4 ViewProjection() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z: distance in front of the camera
    Vector3 WorldToScreenPoint(Vector3 world) const;

    bool Sees(int renderLayer) const;
    // The pass for `items` (in hierarchy order): culled by layer, then stably sorted back to front.
    RenderPass BuildPass(std::span<const DrawItem> items) const;
    // The same into `pass`, reusing its storage.
    void BuildPass(std::span<const DrawItem> items, RenderPass& pass) const;
    // Renders `items` and this frame's immediate draws now, through the current device. Main thread
    // only; steady-state frames allocate nothing here.
    void Render(std::span<const DrawItem> items) const;
};

}  // namespace plotwave::platform
