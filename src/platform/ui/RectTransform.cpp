/*
 * Turns anchors, pivot, size delta and scale into rectangles. GetRect gives the local rectangle
 * around the pivot, WorldPivot and WorldScale carry it up through the parents, and WorldRect joins
 * the three. Results are computed on every call by recursion through ParentRect, which ends at a
 * canvas that places its own rect or where no parent is left. Set and SetLocalScale clean their
 * input and raise changed_ only for a real change. The parent and the sibling components are
 * cached, and each cache is checked before use.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace plotwave::platform::ui {
namespace {

// A NaN or infinite input would poison every rectangle below; it reads as zero.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
Vector2 Finite(Vector2 v) { return {Finite(v.x), Finite(v.y)}; }

// Lower and upper anchor points in the parent's local space, whose origin is the parent's pivot.
struct Anchors {
    Vector2 a0, a1;
};

Anchors AnchorPoints(const RectTransform& rect) {
    const RectTransform* parent = rect.ParentRect();
    // Without a parent the empty rect puts both anchors at the origin, so the size is the size
    // delta alone.
    const Rect p = parent ? parent->GetRect() : Rect{};
    const Vector2 min = rect.AnchorMin();
    const Vector2 max = rect.AnchorMax();
    return {{p.x + min.x * p.width, p.y + min.y * p.height}, {p.x + max.x * p.width, p.y + max.y * p.height}};
}

}  // namespace

void RectTransform::Set(Vector2& field, Vector2 value) {
    value = Finite(value);
    if (field == value) return;
    field = value;
    changed_ = true;
}

void RectTransform::SetLocalScale(Vector3 value) {
    value = {Finite(value.x), Finite(value.y), Finite(value.z)};
    if (localScale_ == value) return;
    localScale_ = value;
    changed_ = true;
}

Vector2 RectTransform::OffsetMin() const { return anchoredPosition_ - Vector2{sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y}; }

Vector2 RectTransform::OffsetMax() const {
    return anchoredPosition_ + Vector2{sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower corner and keeps the upper one. Width 100, pivot 0.5, position 0 spans -50..50;
// setting -30 gives delta 20, width 80, position 10, which spans -30..50.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 delta = Finite(value) - OffsetMin();
    SetSizeDelta(sizeDelta_ - delta);
    SetAnchoredPosition(anchoredPosition_ + Vector2{delta.x * (1 - pivot_.x), delta.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 delta = Finite(value) - OffsetMax();
    SetSizeDelta(sizeDelta_ + delta);
    SetAnchoredPosition(anchoredPosition_ + Vector2{delta.x * pivot_.x, delta.y * pivot_.y});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Anchors a = AnchorPoints(*this);
    Vector2 delta = sizeDelta_;
    if (axis == Axis::Horizontal) {
        // The size delta is what the anchors do not cover: for 150 across anchors 200 apart it is
        // -50.
        delta.x = Finite(size) - (a.a1.x - a.a0.x);
    } else {
        delta.y = Finite(size) - (a.a1.y - a.a0.y);
    }
    SetSizeDelta(delta);
}

Rect RectTransform::GetRect() const {
    Vector2 size;
    if (rootCanvas_ && rootCanvas_->PlacesItsRect()) {
        size = rootCanvas_->RootSize();
    } else {
        const Anchors a = AnchorPoints(*this);
        // A size delta more negative than the anchor span gives zero, not a negative size.
        size = {std::max(0.0f, a.a1.x - a.a0.x + sizeDelta_.x), std::max(0.0f, a.a1.y - a.a0.y + sizeDelta_.y)};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalPivotPosition() const {
    const Anchors a = AnchorPoints(*this);
    return {a.a0.x + (a.a1.x - a.a0.x) * pivot_.x + anchoredPosition_.x,
            a.a0.y + (a.a1.y - a.a0.y) * pivot_.y + anchoredPosition_.y};
}

Vector2 RectTransform::WorldScale() const {
    // The canvas's factor replaces its own local scale and everything above it.
    if (rootCanvas_ && rootCanvas_->PlacesItsRect()) return {rootCanvas_->ScaleFactor(), rootCanvas_->ScaleFactor()};
    const RectTransform* parent = ParentRect();
    const Vector2 above = parent ? parent->WorldScale() : Vector2{1, 1};
    return {above.x * localScale_.x, above.y * localScale_.y};
}

Vector2 RectTransform::WorldPivot() const {
    if (rootCanvas_ && rootCanvas_->PlacesItsRect()) {
        const Vector2 screen = rootCanvas_->ScreenSize();
        return {screen.x * pivot_.x, screen.y * pivot_.y};
    }
    const RectTransform* parent = ParentRect();
    // Anchors need a parent to refer to, so the position alone counts here.
    if (!parent) return anchoredPosition_;
    const Vector2 origin = parent->WorldPivot();
    const Vector2 scale = parent->WorldScale();
    const Vector2 local = LocalPivotPosition();
    return {origin.x + scale.x * local.x, origin.y + scale.y * local.y};
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    const Rect r = WorldRect();
    return {Vector2{r.x, r.y}, Vector2{r.x, r.y + r.height}, Vector2{r.x + r.width, r.y + r.height},
            Vector2{r.x + r.width, r.y}};
}

Rect RectTransform::WorldRect() const {
    const Rect local = GetRect();
    const Vector2 origin = WorldPivot();
    const Vector2 scale = WorldScale();
    float x0 = origin.x + local.x * scale.x, x1 = origin.x + (local.x + local.width) * scale.x;
    float y0 = origin.y + local.y * scale.y, y1 = origin.y + (local.y + local.height) * scale.y;
    if (x1 < x0) std::swap(x0, x1);  // a mirrored scale
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vector2 point) const {
    const Rect r = WorldRect();
    // The far edges are excluded, so a point on an edge shared by two neighbours hits only one.
    return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

RectTransform* RectTransform::ParentRect() const {
    const SceneObject* parent = Owner().Parent();
    if (parent && parent == parentObject_) {
        // The cached rect must still exist and still belong to the direct parent; otherwise the
        // search below runs again.
        if (RectTransform* cached = parent_.Get(); cached && &cached->Owner() == parent) return cached;
    }
    parentObject_ = parent;
    parent_ = nullptr;
    for (const SceneObject* o = parent; o; o = o->Parent()) {
        if (RectTransform* rect = Of(*o)) {
            if (o == parent) parent_ = rect;  // only a direct parent's is kept: a farther one may change unseen
            return rect;
        }
    }
    return nullptr;
}

RectTransform* RectTransform::Of(const SceneObject& object) {
    const auto& components = object.Components();
    if (components.empty()) return nullptr;
    // Tries the first component before the general lookup, which is needed when the rect was added
    // later.
    if (auto* rect = dynamic_cast<RectTransform*>(components.front())) return rect;
    return object.GetComponent<RectTransform>();
}

const UiParts& RectTransform::Parts() const {
    const auto& components = Owner().Components();
    // Count and last component stand for the whole list, so adding a component leads to a new
    // scan.
    if (components.size() == partsCount_ && components.back() == partsLast_) return parts_;
    parts_ = {};
    size_t sources = 0;
    for (Component* c : components) {
        if (c == this) continue;
        // The first component of each kind wins; later ones are ignored.
        if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(c);
        if (!parts_.group) parts_.group = dynamic_cast<LayoutGroup*>(c);
        if (!parts_.fitter) parts_.fitter = dynamic_cast<ContentSizeFitter*>(c);
        if (!parts_.element) parts_.element = dynamic_cast<LayoutElement*>(c);
        // Layout sources keep component order and stop at the array's fixed length.
        if (auto* source = dynamic_cast<ILayoutElement*>(c); source && sources < std::size(parts_.sources))
            parts_.sources[sources] = source, parts_.sourceComponents[sources++] = c;
    }
    partsCount_ = components.size();
    partsLast_ = components.back();
    return parts_;
}

Canvas* RectTransform::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

RectTransform& RectOf(SceneObject& object) {
    if (auto* rect = RectTransform::Of(object)) return *rect;
    return *object.AddComponent<RectTransform>();
}

}  // namespace plotwave::platform::ui
