#include "platform/render/CameraView.h"

#include <algorithm>

namespace plotwave::platform {

int CameraView::PixelWidth() const {
    return targetTexture ? targetTexture->Width() : Graphics::ScreenSize().x;
}

int CameraView::PixelHeight() const {
    return targetTexture ? targetTexture->Height() : Graphics::ScreenSize().y;
}

float CameraView::Aspect() const {
    int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 CameraView::ViewProjection() const {
    float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return FlatOrtho(position.x - halfW, position.x + halfW, position.y - halfH, position.y + halfH);
}

Vector3 CameraView::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(std::max(PixelWidth(), 1)), h = static_cast<float>(std::max(PixelHeight(), 1));
    float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return {position.x + (screen.x / w * 2.0f - 1.0f) * halfW, position.y + (screen.y / h * 2.0f - 1.0f) * halfH,
            position.z + screen.z};
}

Vector3 CameraView::WorldToScreenPoint(Vector3 world) const {
    float w = static_cast<float>(std::max(PixelWidth(), 1)), h = static_cast<float>(std::max(PixelHeight(), 1));
    float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return {((world.x - position.x) / halfW + 1.0f) * 0.5f * w, ((world.y - position.y) / halfH + 1.0f) * 0.5f * h,
            world.z - position.z};
}

bool CameraView::Sees(int renderLayer) const {
    return renderLayer >= 0 && renderLayer < 32 && (cullingMask >> renderLayer) & 1u;
}

RenderPass CameraView::BuildPass(std::span<const DrawItem> items) const {
    RenderPass pass;
    BuildPass(items, pass);
    return pass;
}

void CameraView::BuildPass(std::span<const DrawItem> items, RenderPass& pass) const {
    pass.camera = name;
    pass.target = targetTexture;
    pass.viewProjection = ViewProjection();
    pass.clear = clear;
    pass.clearColor = backgroundColor;
    pass.draws.clear();
    pass.draws.reserve(items.size());
    for (const DrawItem& item : items)
        if (Sees(item.renderLayer) && item.mesh && item.material) pass.draws.push_back(item);
    std::stable_sort(pass.draws.begin(), pass.draws.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.WorldZ() > b.WorldZ(); });
}

void CameraView::Render(std::span<const DrawItem> items) const {
    RenderDevice* device = Graphics::Device();
    if (!device) return;
    const auto& immediate = Graphics::FrameDraws();
    static RenderPass pass;               // scratch storage kept across frames
    static std::vector<DrawItem> merged;
    if (immediate.empty()) {
        BuildPass(items, pass);
    } else {
        merged.assign(items.begin(), items.end());
        merged.insert(merged.end(), immediate.begin(), immediate.end());
        BuildPass(merged, pass);
    }
    device->Render(pass);
    // Drop the references now, so a texture or mesh released by its owner does not live on here.
    pass.draws.clear();
    pass.target.reset();
    merged.clear();
    if (targetTexture) targetTexture->MarkRendered();
}

}  // namespace plotwave::platform
