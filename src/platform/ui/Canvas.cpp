#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {
namespace {

std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

void Canvas::SetScaleFactor(float factor) {
    if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
    if (factor == scaleFactor_) return;
    scaleFactor_ = factor;
    Rect().MarkChanged();
}

Camera* Canvas::DrawingCamera() const {
    if (renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* camera = worldCamera.Get();
    return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
}

Vector2 Canvas::ScreenToCanvasPoint(Vector2 screenPoint) const {
    Camera* camera = renderMode_ == RenderMode::WorldSpace ? DrawingCamera() : nullptr;
    if (!camera) return screenPoint;
    const Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    return {world.x, world.y};
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 canvasPoint) const {
    Camera* camera = renderMode_ == RenderMode::WorldSpace ? DrawingCamera() : nullptr;
    if (!camera) return canvasPoint;
    const Vector3 screen = camera->WorldToScreenPoint({canvasPoint.x, canvasPoint.y, 0});
    return {screen.x, screen.y};
}

Vector2 Canvas::ScreenSize() const {
    if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
    if (renderMode_ == RenderMode::ScreenSpaceCamera) {
        if (Camera* camera = DrawingCamera(); camera && camera->view.targetTexture)
            return {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight())};
    }
    const Input& input = Input::Current();
    return {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())};
}

Vector2 Canvas::RootSize() const { return ScreenSize() / scaleFactor_; }

float Canvas::PixelsPerWorldUnit() const {
    if (renderMode_ != RenderMode::WorldSpace) return 1;
    Camera* camera = DrawingCamera();
    if (!camera || !(camera->view.orthographicSize > 0)) return 1;
    return static_cast<float>(camera->PixelHeight()) / (2 * camera->view.orthographicSize);
}

RectTransform& Canvas::Rect() const { return RectOf(Owner()); }

void Canvas::OnCreated() { Rect().rootCanvas_ = this; }

void Canvas::OnEnable() { EnabledCanvases().push_back(this); }

void Canvas::OnDisable() { std::erase(EnabledCanvases(), this); }

std::span<Canvas* const> Canvas::All() { return EnabledCanvases(); }

void Canvas::UpdateLayout() {
    if (auto* scaler = Owner().GetComponent<CanvasScaler>()) scaler->Apply();
    const Vector2 screen = ScreenSize();
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        Rect().MarkChanged();
    }
    LayoutRebuilder::RebuildDirty(Owner());
}

void Canvas::ForceUpdateCanvases() {
    const std::vector<Canvas*> canvases(EnabledCanvases().begin(), EnabledCanvases().end());
    for (Canvas* canvas : canvases) canvas->UpdateLayout();
}

bool Canvas::AnyChanged(SceneObject& object) {
    bool changed = false;
    if (auto* rect = RectTransform::Of(object); rect && rect->ChangedSinceReset()) {
        rect->ResetChanged();
        changed = true;
    }
    for (SceneObject* child : object.Children()) changed = AnyChanged(*child) || changed;
    return changed;
}

void Canvas::Refresh() {
    UpdateLayout();
    const bool moved = AnyChanged(Owner());
    if (!moved && !verticesDirty_) return;
    verticesDirty_ = false;
    ++rebuilds_;
    drawList_.Build(Owner());
}

void Canvas::Draw(RenderDevice& device) {
    Camera* camera = DrawingCamera();
    Vector2 screen = ScreenSize();
    if (renderMode_ == RenderMode::WorldSpace && camera)
        screen = {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight())};
    drawList_.FillPass(pass_, {static_cast<int>(screen.x), static_cast<int>(screen.y)});
    pass_.target = camera ? camera->view.targetTexture : nullptr;
    if (renderMode_ == RenderMode::WorldSpace && camera) pass_.viewProjection = camera->ViewProjection();
    device.Render(pass_);
}

float CanvasScaler::FactorFor(Vector2 screen) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ScaleWithScreenSize: {
        if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
        const float w = screen.x / referenceResolution.x;
        const float h = screen.y / referenceResolution.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
        }
        const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        return std::exp2(std::log2(w) * (1 - match) + std::log2(h) * match);
    }
    case ScaleMode::ConstantPhysicalSize: {
        const float dpi = physicalDpi > 0 ? physicalDpi : fallbackScreenDpi;
        return defaultSpriteDpi > 0 && dpi > 0 ? dpi / defaultSpriteDpi : 1;
    }
    }
    return 1;
}

void CanvasScaler::Apply() {
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->PlacesItsRect()) return;
    canvas->SetScaleFactor(FactorFor(canvas->ScreenSize()));
}

}  // namespace plotwave::platform::ui
