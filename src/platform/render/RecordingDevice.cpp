#include "platform/render/RecordingDevice.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace plotwave::platform {

float RecordedDraw::Float(const std::string& name) const {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) return 0;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return 0;
}

int RecordedDraw::Int(const std::string& name) const {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) return 0;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
    return 0;
}

Vector4 RecordedDraw::Vector(const std::string& name) const {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) return {};
    if (auto* v = std::get_if<Vector4>(&it->second)) return *v;
    return {};
}

std::shared_ptr<Texture> RecordedDraw::TextureOf(const std::string& name) const {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) return nullptr;
    if (auto* t = std::get_if<std::shared_ptr<Texture>>(&it->second)) return *t;
    return nullptr;
}

bool RecordedDraw::HasKeyword(std::string_view keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

RecordingDevice::RecordingDevice(Vec2i screenSize) : screen_(screenSize) {
    facts_.maxTextureSize = 8192;
}

void RecordingDevice::SetSupported(TextureFormat format, bool supported) {
    if (supported) unsupported_.erase(format);
    else unsupported_.insert(format);
}

void RecordingDevice::SetSupported(RenderTextureFormat format, bool supported) {
    if (supported) unsupportedTargets_.erase(format);
    else unsupportedTargets_.insert(format);
}

void RecordingDevice::Render(const RenderPass& pass) {
    RecordedRender render;
    render.camera = pass.camera;
    render.target = pass.target ? pass.target->Name() : "screen";
    render.targetTexture = pass.target.get();
    render.clear = pass.clear;
    render.clearColor = pass.clearColor;
    render.viewProjection = pass.viewProjection;
    render.draws.reserve(pass.draws.size());
    for (const DrawItem& item : pass.draws) {
        RecordedDraw draw;
        draw.path = item.path.empty() && item.object ? ObjectPath(*item.object) : item.path;
        draw.world = item.world;
        draw.z = item.WorldZ();
        draw.renderLayer = item.renderLayer;
        draw.kind = item.kind;
        draw.mesh = item.mesh;
        draw.spriteRect = item.spriteRect;
        draw.vertexColors = item.mesh->Colors();
        const Material& material = *item.material;
        draw.shader = material.ShaderName();
        draw.keywords = material.Keywords();
        if (const auto& shader = material.GetShader()) {
            for (const ShaderProperty& p : shader->Properties()) {
                switch (p.type) {
                    case PropertyType::Int: draw.uniforms[p.name] = static_cast<int>(p.value.x); break;
                    case PropertyType::Float: draw.uniforms[p.name] = p.value.x; break;
                    case PropertyType::Vector:
                    case PropertyType::Color: draw.uniforms[p.name] = p.value; break;
                    case PropertyType::Texture:
                        draw.uniforms[p.name] =
                            std::shared_ptr<Texture>(p.whiteTexture ? Texture2D::White() : Texture2D::Black());
                        break;
                }
            }
        }
        for (const auto& [id, value] : material.Sheet().Values()) draw.uniforms[PropertyName(id)] = value;
        if (item.block)
            for (const auto& [id, value] : item.block->Values()) draw.uniforms[PropertyName(id)] = value;
        draw.blend = material.Blend();
        draw.target = render.target;
        draw.indexStart = item.indexStart;
        draw.indexCount = item.indexCount;
        render.draws.push_back(std::move(draw));
    }
    if (pass.target) {
        content_[pass.target->Id()] = renders_.size();
        pixels_.erase(pass.target->Id());
    }
    renders_.push_back(std::move(render));
}

void RecordingDevice::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                           Vector2 scale, Vector2 offset) {
    ++blits_;
    if (!target) return;
    const size_t width = static_cast<size_t>(target->Width()), height = static_cast<size_t>(target->Height());
    std::vector<uint8_t> out(width * height * 4, 0);
    auto* picture = dynamic_cast<const Texture2D*>(source.get());
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            Vector2 uv{(static_cast<float>(x) + 0.5f) / static_cast<float>(width) * scale.x + offset.x,
                       (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * scale.y + offset.y};
            auto c = picture ? picture->SamplePoint(uv) : std::nullopt;
            if (!c) continue;
            uint8_t* p = &out[(y * width + x) * 4];
            auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            p[0] = to8(c->r), p[1] = to8(c->g), p[2] = to8(c->b), p[3] = to8(c->a);
        }
    pixels_[target->Id()] = std::move(out);
    target->MarkRendered();
}

bool RecordingDevice::ReadPixels(const RenderTexture* source, RectInt rect, std::vector<uint8_t>& rgba) {
    int w = source ? source->Width() : screen_.x, h = source ? source->Height() : screen_.y;
    if (rect.x < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1 || rect.x + rect.width > w ||
        rect.y + rect.height > h)
        return false;
    const size_t width = static_cast<size_t>(rect.width);
    rgba.assign(width * static_cast<size_t>(rect.height) * 4, 0);
    if (!source) return true;
    auto it = pixels_.find(source->Id());
    if (it == pixels_.end()) return true;
    for (int y = 0; y < rect.height; ++y)
        std::copy_n(&it->second[(static_cast<size_t>(rect.y + y) * static_cast<size_t>(w) + static_cast<size_t>(rect.x)) * 4],
                    width * 4, &rgba[static_cast<size_t>(y) * width * 4]);
    return true;
}

size_t RecordingDevice::RenderCount(std::string_view camera) const {
    return static_cast<size_t>(
        std::count_if(renders_.begin(), renders_.end(), [&](const auto& r) { return r.camera == camera; }));
}

const RecordedRender* RecordingDevice::ContentOf(const RenderTexture& texture) const {
    auto it = content_.find(texture.Id());
    return it == content_.end() ? nullptr : &renders_[it->second];
}

void RecordingDevice::Clear() {
    renders_.clear();
    content_.clear();
    blits_ = 0;
}

}  // namespace plotwave::platform
