#pragma once
// The OpenGL ES 3 back-end. Off-screen it runs on an EGL context without a window (Mesa's surfaceless
// platform, else a pbuffer) and draws the "screen" into a frame buffer of the given size, so tests and
// screenshots need no display; windowed it draws into an SDL2 window.

#include "platform/render/RenderDevice.h"

#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace plotwave::platform {

class GlDevice : public RenderDevice {
public:
    // Null, with the reason in `error`, when EGL cannot give an OpenGL ES 3 context here.
    static std::unique_ptr<GlDevice> CreateOffscreen(Vec2i size, std::string* error);
    // Null, with the reason in `error`, when there is no display or no GLES 3 context for a window.
    static std::unique_ptr<GlDevice> CreateWindowed(const std::string& title, Vec2i size, std::string* error);
    ~GlDevice() override;

    std::string_view Name() const override;
    bool SupportsTextureFormat(TextureFormat format) const override;
    bool SupportsRenderTextureFormat(RenderTextureFormat format) const override;
    Vec2i ScreenSize() const override;

    void Render(const RenderPass& pass) override;
    void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target, Vector2 scale,
              Vector2 offset) override;
    bool ReadPixels(const RenderTexture* source, RectInt rect, std::vector<uint8_t>& rgba) override;
    void Present() override;

    // Compiles and links one keyword variant; false with the compiler's log in `error`.
    bool CompileVariant(const Shader& shader, std::span<const std::string> variant, std::string* error);
    // Windowed: handles pending window events; false once the user asked to close the window.
    bool PumpEvents();
    // Also hands every event PumpEvents polls to `listener` (the input state's source); empty: none.
    void SetEventListener(std::function<void(const SDL_Event&)> listener) { eventListener_ = std::move(listener); }
    // The GL_RENDERER text ("llvmpipe ...").
    const std::string& RendererName() const;

    struct State;

private:
    explicit GlDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    std::function<void(const SDL_Event&)> eventListener_;
};

}  // namespace plotwave::platform
