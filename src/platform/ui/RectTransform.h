#pragma once
// The placement of a UI object: a rectangle inside its parent's rectangle.
//
// Units: canvas units (a screen-space canvas scales them to pixels by its scale factor); y up.
// The rule, per axis, with the parent's rectangle P (in the parent's space, relative to the parent's pivot):
//   anchor points   a0 = P.min + anchorMin × P.size,  a1 = P.min + anchorMax × P.size
//   size            max(0, a1 − a0 + sizeDelta)            (a negative size reads as empty, never flips)
//   pivot position  a0 + (a1 − a0) × pivot + anchoredPosition   (in the parent's space)
//   own rectangle   (−pivot × size, size) around the pivot
// offsetMin/offsetMax are the corners' distances from the anchor points, another way to say sizeDelta and
// anchoredPosition. A root rectangle of a screen-space canvas is placed by its canvas (the whole screen).
// World corners are screen pixels for screen-space canvases: bottom-left, top-left, top-right, bottom-right.
//
// "Changed since reset" is set by every setter that moves or resizes this rectangle and by a new parent;
// ResetChanged clears it (layout and draw-list code read it to skip work).

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderMath.h"

namespace plotwave::platform::ui {

class Canvas;
class ContentSizeFitter;
class Graphic;
class ILayoutElement;
class LayoutElement;
class LayoutGroup;

// The UI components of an object, found once and kept until its component list changes (the per-frame passes
// read these instead of searching the component list).
struct UiParts {
    Graphic* graphic = nullptr;
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* element = nullptr;
    ILayoutElement* sources[3] = {};  // what reports sizes (texts, images, groups)
    const Component* sourceComponents[3] = {};  // the same, as components (for their enabled flag)
};

class RectTransform : public Component {
public:
    enum class Axis : uint8_t { Horizontal, Vertical };

    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 AnchoredPosition() const { return anchoredPosition_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    Vector2 Pivot() const { return pivot_; }
    Vector3 LocalScale() const { return localScale_; }
    void SetAnchorMin(Vector2 value) { Set(anchorMin_, value); }
    void SetAnchorMax(Vector2 value) { Set(anchorMax_, value); }
    void SetAnchors(Vector2 min, Vector2 max) { SetAnchorMin(min), SetAnchorMax(max); }
    void SetAnchoredPosition(Vector2 value) { Set(anchoredPosition_, value); }
    void SetSizeDelta(Vector2 value) { Set(sizeDelta_, value); }
    void SetPivot(Vector2 value) { Set(pivot_, value); }
    void SetLocalScale(Vector3 value);

    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    // Moves one corner, keeping the other where it is.
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Resizes along one axis so the rectangle is `size` long with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The own rectangle relative to the pivot (see the rule above).
    Rect GetRect() const;
    // The pivot's position in the parent's space, relative to the parent's pivot.
    Vector2 LocalPivotPosition() const;
    // World (screen pixel) placement: pivot position and the product of the scales up to the canvas.
    Vector2 WorldPivot() const;
    Vector2 WorldScale() const;
    // bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetWorldCorners() const;
    // The world rectangle (x, y of the bottom-left corner).
    Rect WorldRect() const;
    bool ContainsScreenPoint(Vector2 point) const;

    // The nearest ancestor's rectangle (null for a root).
    RectTransform* ParentRect() const;
    // The object's UI components.
    const UiParts& Parts() const;
    // The object's rectangle, or null (cheap when it is the first component, as RectOf makes it).
    static RectTransform* Of(const SceneObject& object);
    // The canvas this rectangle draws on (its own, or the nearest ancestor's).
    Canvas* GetCanvas() const;

    bool ChangedSinceReset() const { return changed_; }
    void ResetChanged() { changed_ = false; }
    void MarkChanged() { changed_ = true; }

private:
    friend class Canvas;
    void Set(Vector2& field, Vector2 value);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    Vector3 localScale_{1, 1, 1};
    bool changed_ = true;
    Canvas* rootCanvas_ = nullptr;  // set by a root canvas on the same object, which places this rectangle
    mutable Ref<RectTransform> parent_;  // the cached ParentRect, valid while the object's parent is parentObject_
    mutable const SceneObject* parentObject_ = nullptr;
    mutable UiParts parts_;
    mutable size_t partsCount_ = SIZE_MAX;  // the component count and last component the parts were found in
    mutable const Component* partsLast_ = nullptr;
};

// The object's rectangle, added when it has none.
RectTransform& RectOf(SceneObject& object);

}  // namespace plotwave::platform::ui
