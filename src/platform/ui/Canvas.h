#pragma once
// A canvas: the root of a UI tree drawn as one batched draw list, and its scaler.
//
// Render modes: an overlay canvas covers the screen and draws over everything; a camera canvas covers what its
// camera draws on (the camera's target texture, else the screen) and draws there, its root rectangle placed like
// an overlay's; a world-space canvas keeps its own rectangle and scale in world units (set by its owner, e.g. a
// fit to a texture) and draws through its camera's view, into the camera's target. A camera or world canvas
// without a live camera draws like an overlay. Screen-space root rectangles are the covered size divided by the
// scale factor, pivot at the rectangle's pivot.
// Canvases are kept in a process-wide list while enabled; higher sort orders draw later and are hit first.
//
// Each frame, in the canvas's late update: the scaler sets the scale factor, dirty layouts are rebuilt, and the
// draw list is rebuilt when something below changed. ForceUpdateCanvases runs the first two for every canvas now.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderMath.h"
#include "platform/ui/DrawList.h"

namespace plotwave::platform::ui {

class RectTransform;

enum class RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Canvas units to pixels (screen-space canvases); kept above zero.
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    // The camera of a camera or world-space canvas.
    Ref<Camera> worldCamera;
    // The camera the canvas draws through (null for an overlay, or when its camera is gone).
    Camera* DrawingCamera() const;
    // A screen point (pixels of what the canvas draws on) in the canvas's rectangle space: the point itself for
    // screen-space canvases, the world point under it for a world-space one.
    Vector2 ScreenToCanvasPoint(Vector2 screenPoint) const;
    // The other way round.
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;

    // The pixel size the canvas covers: the one set by SetScreenSize, else a camera canvas's camera target,
    // else the input state's screen size.
    Vector2 ScreenSize() const;
    // Overrides the covered size (rendering into a texture); a zero size goes back to the screen's.
    void SetScreenSize(Vector2 size) { screenOverride_ = size; }
    // Whether the canvas places its root rectangle over the screen (screen-space modes).
    bool PlacesItsRect() const { return renderMode_ != RenderMode::WorldSpace; }
    Vector2 RootSize() const;
    // Screen pixels per unit of the canvas's world space: 1 for screen-space canvases (their units are pixels),
    // the drawing camera's pixels per world unit for a world-space one.
    float PixelsPerWorldUnit() const;
    RectTransform& Rect() const;

    // The draw list of the last late update (or Rebuild).
    const DrawList& GetDrawList() const { return drawList_; }
    // Scaler, layouts, then the draw list when anything changed (what the late update runs).
    void Refresh();
    // Asks for a draw-list rebuild in the next refresh (a graphic changed its looks).
    void SetVerticesDirty() { verticesDirty_ = true; }
    // Draws the last draw list on the device over what is on its screen (or its target).
    void Draw(RenderDevice& device);
    // Draw-list rebuilds so far (tests and the benchmark count them).
    uint64_t RebuildCount() const { return rebuilds_; }

    // Every enabled canvas, in the order they were enabled.
    static std::span<Canvas* const> All();
    // Every enabled canvas: scaler and layout now (what a layout read right after a change needs).
    static void ForceUpdateCanvases();

protected:
    void OnCreated() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Refresh(); }

private:
    RenderPass pass_;
    void UpdateLayout();
    bool AnyChanged(SceneObject& object);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
    Vector2 screenOverride_;
    DrawList drawList_;
    bool verticesDirty_ = true;
    uint64_t rebuilds_ = 0;
    Vector2 lastScreen_;
};

// Sets its canvas's scale factor from the screen size (on the same object as the canvas).
class CanvasScaler : public Component {
public:
    enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                  // constant pixel size
    Vector2 referenceResolution{800, 600};  // scale with screen size
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0: match the width, 1: the height, between: a blend of their logarithms
    float referencePixelsPerUnit = 100;
    float physicalDpi = 96;         // constant physical size: the screen's dots per inch (0: fallback)
    float fallbackScreenDpi = 96;
    float defaultSpriteDpi = 96;

    // The factor for a screen of that size (guarded: a zero screen or reference gives 1).
    float FactorFor(Vector2 screen) const;
    // Sets the canvas's factor.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace plotwave::platform::ui
