#pragma once
// The device interface every renderer draws through, and what one render hands it: a pass of draw
// items for one camera into one target. Two back-ends: GlDevice (OpenGL ES 3 on EGL, windowed or
// off-screen) and RecordingDevice (keeps the draw lists for logic tests).

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

class SceneObject;

// Facts about the machine that sizing policies read; tests inject their own.
struct DeviceFacts {
    int maxTextureSize = 4096;
    int systemMemoryMB = 4096;
    int maxVertexUniformVectors = 256;  // vec4 uniforms a vertex shader may declare (batch sizes)
};

enum class DrawKind { Mesh, Sprite, Text };

// One thing to draw: geometry in local space placed by `world`.
struct DrawItem {
    std::string path;                    // object path ("root/layer<bg>/sky"); empty: taken from `object`
    const SceneObject* object = nullptr; // the drawing object, when it comes from the tree
    Matrix4x4 world;
    int renderLayer = 0;
    DrawKind kind = DrawKind::Mesh;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;
    std::shared_ptr<const PropertySheet> block;  // per-draw values over the material's, may be null
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;  // 0: to the end of the index list
    Rect spriteRect;          // sprites: the texture rectangle in pixels
    float WorldZ() const { return world.m[14]; }
};

enum class ClearMode { Color, Nothing };

struct RenderPass {
    std::string camera;
    std::shared_ptr<RenderTexture> target;  // null: the screen
    Matrix4x4 viewProjection;
    ClearMode clear = ClearMode::Color;
    Color clearColor{0, 0, 0, 1};
    std::vector<DrawItem> draws;  // already culled and in drawing order
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual std::string_view Name() const = 0;
    virtual bool SupportsTextureFormat(TextureFormat format) const = 0;
    virtual bool SupportsRenderTextureFormat(RenderTextureFormat format) const = 0;
    // Size in pixels of the screen (the window, or the off-screen frame).
    virtual Vec2i ScreenSize() const = 0;

    // Clears and draws the pass into its target.
    virtual void Render(const RenderPass& pass) = 0;
    // Draws `source` over the whole of `target` (null: the screen), sampling uv * scale + offset.
    virtual void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                      Vector2 scale = {1, 1}, Vector2 offset = {0, 0}) = 0;
    // Reads RGBA8 pixels of `source` (null: the screen), bottom row first; false when the rectangle
    // is outside the target or the device cannot read back.
    virtual bool ReadPixels(const RenderTexture* source, RectInt rect, std::vector<uint8_t>& rgba) = 0;
    // Shows the finished frame (windowed devices); also frees device copies of dead resources.
    virtual void Present() {}

    const DeviceFacts& Facts() const { return facts_; }
    void SetFacts(DeviceFacts facts) { facts_ = facts; }
    RenderTexturePool& Pool() { return pool_; }

protected:
    DeviceFacts facts_;
    RenderTexturePool pool_;
};

// The current device and this frame's immediate draws (a process-wide front, like Log).
class Graphics {
public:
    // Returns the previous device; null detaches (rendering then does nothing).
    static RenderDevice* SetDevice(RenderDevice* device);
    static RenderDevice* Device();
    // The device's screen size, or 0x0 without a device.
    static Vec2i ScreenSize();

    // Queues a draw for every camera that renders before EndFrame; mesh and material are kept alive.
    static void DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& world, std::shared_ptr<const Material> material,
                         int renderLayer, std::shared_ptr<const PropertySheet> block = nullptr,
                         uint32_t indexStart = 0, uint32_t indexCount = 0, std::string path = "DrawMesh");
    static const std::vector<DrawItem>& FrameDraws();
    // Forgets this frame's immediate draws.
    static void EndFrame();
};

// Keeps a device current for a scope (tests), restoring the previous one after.
class ScopedDevice {
public:
    explicit ScopedDevice(RenderDevice& device) : previous_(Graphics::SetDevice(&device)) {}
    ~ScopedDevice() { Graphics::SetDevice(previous_); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

private:
    RenderDevice* previous_;
};

}  // namespace plotwave::platform
