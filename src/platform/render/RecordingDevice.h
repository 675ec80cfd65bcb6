#pragma once
// The test back-end: draws nothing, keeps per render the draw list as the GPU would have seen it.
// Blits and read-backs work on CPU copies (nearest texel), enough for one-pixel hit tests.

#include "platform/render/RenderDevice.h"

#include <map>
#include <set>

namespace plotwave::platform {

struct RecordedDraw {
    std::string path;
    Matrix4x4 world;
    float z = 0;
    int renderLayer = 0;
    DrawKind kind = DrawKind::Mesh;
    std::shared_ptr<const Mesh> mesh;
    Rect spriteRect;
    std::vector<Color> vertexColors;
    std::string shader;
    std::vector<std::string> keywords;
    // Every value the shader would receive: declared defaults, then the material's, then the block's.
    std::map<std::string, PropertyValue> uniforms;
    BlendState blend;
    std::string target;  // "screen" or the render texture's name
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;

    // Convenience readers (0 / empty when absent or of another type).
    float Float(const std::string& name) const;
    int Int(const std::string& name) const;
    Vector4 Vector(const std::string& name) const;
    std::shared_ptr<Texture> TextureOf(const std::string& name) const;
    bool HasKeyword(std::string_view keyword) const;
};

struct RecordedRender {
    std::string camera;
    std::string target;
    const RenderTexture* targetTexture = nullptr;
    ClearMode clear = ClearMode::Color;
    Color clearColor;
    Matrix4x4 viewProjection;
    std::vector<RecordedDraw> draws;
};

class RecordingDevice : public RenderDevice {
public:
    explicit RecordingDevice(Vec2i screenSize = {1080, 1920});

    std::string_view Name() const override { return "recording"; }
    bool SupportsTextureFormat(TextureFormat format) const override { return !unsupported_.contains(format); }
    bool SupportsRenderTextureFormat(RenderTextureFormat format) const override {
        return !unsupportedTargets_.contains(format);
    }
    Vec2i ScreenSize() const override { return screen_; }
    void SetScreenSize(Vec2i size) { screen_ = size; }
    void SetSupported(TextureFormat format, bool supported);
    void SetSupported(RenderTextureFormat format, bool supported);

    void Render(const RenderPass& pass) override;
    void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target, Vector2 scale,
              Vector2 offset) override;
    bool ReadPixels(const RenderTexture* source, RectInt rect, std::vector<uint8_t>& rgba) override;

    const std::vector<RecordedRender>& Renders() const { return renders_; }
    size_t RenderCount(std::string_view camera) const;
    // The last render into `texture` (its "content"), or null.
    const RecordedRender* ContentOf(const RenderTexture& texture) const;
    size_t BlitCount() const { return blits_; }
    void Clear();

private:
    Vec2i screen_;
    std::set<TextureFormat> unsupported_;
    std::set<RenderTextureFormat> unsupportedTargets_;
    std::vector<RecordedRender> renders_;
    std::map<uint64_t, size_t> content_;                // render texture id -> index in renders_
    std::map<uint64_t, std::vector<uint8_t>> pixels_;   // render texture id -> RGBA8 written by Blit
    size_t blits_ = 0;
};

}  // namespace plotwave::platform
