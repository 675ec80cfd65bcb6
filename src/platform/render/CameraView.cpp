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

Mat4 CameraView::ViewProjection() const {
    float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return Mat4::Ortho(position.x - halfW, position.x + halfW, position.y - halfH, position.y + halfH);
}

Vec3 CameraView::ScreenToWorldPoint(Vec3 screen) const {
    float w = static_cast<float>(std::max(PixelWidth(), 1)), h = static_cast<float>(std::max(PixelHeight(), 1));
    float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return {position.x + (screen.x / w * 2.0f - 1.0f) * halfW, position.y + (screen.y / h * 2.0f - 1.0f) * halfH,
            position.z + screen.z};
}

Vec3 CameraView::WorldToScreenPoint(Vec3 world) const {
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
    pass.camera = name;
    pass.target = targetTexture;
    pass.viewProjection = ViewProjection();
    pass.clear = clear;
    pass.clearColor = backgroundColor;
    pass.draws.reserve(items.size());
    for (const DrawItem& item : items)
        if (Sees(item.renderLayer) && item.mesh && item.material) pass.draws.push_back(item);
    std::stable_sort(pass.draws.begin(), pass.draws.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.WorldZ() > b.WorldZ(); });
    return pass;
}

void CameraView::Render(std::span<const DrawItem> items) const {
    RenderDevice* device = Graphics::Device();
    if (!device) return;
    const auto& immediate = Graphics::FrameDraws();
    RenderPass pass;
    if (immediate.empty()) {
        pass = BuildPass(items);
    } else {
        std::vector<DrawItem> all(items.begin(), items.end());
        all.insert(all.end(), immediate.begin(), immediate.end());
        pass = BuildPass(all);
    }
    device->Render(pass);
    if (targetTexture) targetTexture->MarkRendered();
}

}  // namespace plotwave::platform
