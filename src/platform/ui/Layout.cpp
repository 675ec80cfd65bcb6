/*
 * Measures UI objects and places the children of layout groups. Layout walks the tree from the
 * top: a fitter sizes the object, its group arranges the children inside that size, and then each
 * child is handled the same way. The sizes come from LayoutUtility, where a LayoutElement's own
 * value wins over the largest one reported by the object's sources. Groups report theirs through
 * Total, which asks LayoutUtility about the children in turn, so measuring runs up from the leaves
 * while placing runs down.
 */
#include "platform/ui/Layout.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace plotwave::platform::ui {
namespace {


// Alignment along an axis as a fraction of the free space: left/upper 0, centre 0.5, right/lower 1.
float AlignmentOf(TextAnchor anchor, Axis axis) {
    // The anchors count row by row, three to a row: index 5 has column 5 % 3 = 2 and row 5 / 3 =
    // 1, which gives 1.0 horizontally and 0.5 vertically.
    const int i = static_cast<int>(anchor);
    return static_cast<float>(axis == Axis::Horizontal ? i % 3 : i / 3) * 0.5f;
}

const UiParts& PartsOf(const SceneObject& object) {
    // Objects without a RectTransform share this empty set, so callers can read the parts without
    // a null check and the reference stays valid.
    static const UiParts kNone;
    const RectTransform* rect = RectTransform::Of(object);
    return rect ? rect->Parts() : kNone;
}

template <class F>
float Best(const SceneObject& object, float fallback, F&& read) {
    float best = fallback;
    const UiParts& parts = PartsOf(object);
    // The sources fill the array from the front, so the first null ends the loop. sourceComponents
    // runs parallel to it and tells whether each source is enabled.
    for (size_t i = 0; i < std::size(parts.sources) && parts.sources[i]; ++i)
        if (parts.sourceComponents[i]->Enabled()) best = std::max(best, read(*parts.sources[i]));
    return best;
}

float Override(const SceneObject& object, Axis axis, float LayoutElement::*width, float LayoutElement::*height) {
    const auto* element = PartsOf(object).element;
    // A negative result means that nothing is set; the callers test for >= 0, so 0 is a real
    // override.
    if (!element || !element->Enabled()) return -1;
    return axis == Axis::Horizontal ? element->*width : element->*height;
}

void Layout(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    const UiParts& parts = PartsOf(object);
    if (ContentSizeFitter* fitter = parts.fitter; fitter && fitter->Enabled()) fitter->Fit();
    if (LayoutGroup* group = parts.group; group && group->Enabled()) group->Arrange();
    for (SceneObject* child : object.Children()) Layout(*child);
}

}  // namespace

// Total and both passes of Arrange skip children by this one test, so the children that are
// measured are the ones that get placed.
bool LayoutUtility::Ignored(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return true;
    const auto* element = PartsOf(object).element;
    return element && element->Enabled() && element->ignoreLayout;
}

float LayoutUtility::GetMinSize(const SceneObject& object, Axis axis) {
    const float set = Override(object, axis, &LayoutElement::minWidth, &LayoutElement::minHeight);
    if (set >= 0) return set;
    return Best(object, 0.0f, [axis](const ILayoutElement& e) { return e.MinSize(axis); });
}

float LayoutUtility::GetPreferredSize(const SceneObject& object, Axis axis) {
    const float set = Override(object, axis, &LayoutElement::preferredWidth, &LayoutElement::preferredHeight);
    const float min = GetMinSize(object, axis);
    // The preferred size never falls below the minimum: a preferred width of 30 with a minimum of
    // 50 gives 50.
    if (set >= 0) return std::max(set, min);
    return std::max(min, Best(object, 0.0f, [axis](const ILayoutElement& e) { return e.PreferredSize(axis); }));
}

float LayoutUtility::GetFlexibleSize(const SceneObject& object, Axis axis) {
    const float set = Override(object, axis, &LayoutElement::flexibleWidth, &LayoutElement::flexibleHeight);
    if (set >= 0) return set;
    return std::max(0.0f, Best(object, -1.0f, [axis](const ILayoutElement& e) { return e.FlexibleSize(axis); }));
}

// --- groups ---------------------------------------------------------------------------------------------------

float LayoutGroup::Total(Axis axis, bool preferred) const {
    const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    float sum = 0, largest = 0;
    int count = 0;
    for (SceneObject* child : Owner().Children()) {
        if (LayoutUtility::Ignored(*child)) continue;
        float size;
        if (!control) {
            auto* rect = RectTransform::Of(*child);
            // A child the group does not control counts with its present size, whatever it would
            // prefer.
            size = rect ? (axis == Axis::Horizontal ? rect->GetRect().width : rect->GetRect().height) : 0;
        } else {
            size = preferred ? LayoutUtility::GetPreferredSize(*child, axis) : LayoutUtility::GetMinSize(*child, axis);
        }
        sum += size;
        largest = std::max(largest, size);
        ++count;
    }
    const float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    if (axis != main_) return pad + largest;
    return pad + sum + (count > 1 ? spacing * static_cast<float>(count - 1) : 0.0f);
}

float LayoutGroup::PreferredSize(Axis axis) const { return Total(axis, true); }
float LayoutGroup::MinSize(Axis axis) const { return Total(axis, false); }

// The first pass adds up sizes and flexible weights, and the second places each child with its
// part of the surplus. Both measure through slotOf, so a child's size follows the same rule in
// each.
void LayoutGroup::Arrange() {
    RectTransform& own = RectOf(Owner());
    const Rect r = own.GetRect();
    struct Slot {
        RectTransform* rect;
        float size[2];
        float flexible;
    };
    // Small fixed work per child; the children are walked twice rather than kept in a buffer.
    const Axis cross = main_ == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
    auto padStart = [this](Axis axis) { return axis == Axis::Horizontal ? padding.left : padding.top; };
    auto padBoth = [this](Axis axis) {
        return axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    };
    auto control = [this](Axis axis) { return axis == Axis::Horizontal ? childControlWidth : childControlHeight; };
    auto expand = [this](Axis axis) {
        return axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    };
    auto extent = [&r](Axis axis) { return axis == Axis::Horizontal ? r.width : r.height; };

    auto slotOf = [&](SceneObject& child) {
        Slot slot{&RectOf(child), {0, 0}, 0};
        for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
            const Rect cr = slot.rect->GetRect();
            const size_t i = axis == Axis::Horizontal ? 0 : 1;
            slot.size[i] = control(axis) ? LayoutUtility::GetPreferredSize(child, axis)
                                         : (axis == Axis::Horizontal ? cr.width : cr.height);
        }
        slot.flexible = LayoutUtility::GetFlexibleSize(child, main_);
        // Forced expansion gives each child a weight of at least 1, while larger weights of its
        // own are kept.
        if (expand(main_)) slot.flexible = std::max(slot.flexible, 1.0f);
        return slot;
    };

    const size_t mi = main_ == Axis::Horizontal ? 0 : 1;
    const size_t ci = 1 - mi;
    float sum = 0, flexible = 0;
    int count = 0;
    for (SceneObject* child : Owner().Children()) {
        if (LayoutUtility::Ignored(*child)) continue;
        const Slot slot = slotOf(*child);
        sum += slot.size[mi];
        flexible += slot.flexible;
        ++count;
    }
    if (count == 0) return;
    const float inner = std::max(0.0f, extent(main_) - padBoth(main_));
    const float used = sum + spacing * static_cast<float>(count - 1);
    // Children of 50 and 100 with spacing 10 use 160 of an inner 300, leaving 140. Weights 1 and 3
    // take 35 and 105 of it, and 85 + 10 + 205 fills the 300. When the children need more than
    // there is, the surplus is 0 and they run past the edge at their full size.
    const float surplus = std::max(0.0f, inner - used);
    const float crossInner = std::max(0.0f, extent(cross) - padBoth(cross));
    // With flexible children the surplus goes to them; otherwise the row is aligned in the free space.
    float pos = padStart(main_) + (flexible > 0 ? 0.0f : surplus * AlignmentOf(childAlignment, main_));

    for (SceneObject* child : Owner().Children()) {
        if (LayoutUtility::Ignored(*child)) continue;
        Slot slot = slotOf(*child);
        const float share = flexible > 0 ? surplus * slot.flexible / flexible : 0.0f;
        float mainSize = slot.size[mi];
        float offset = 0;
        if (control(main_)) {
            mainSize += share;
        } else {
            // An uncontrolled child keeps its size and its share becomes empty space around it: a
            // share of 40 with centre alignment moves it by 20.
            offset = share * AlignmentOf(childAlignment, main_);
        }
        float crossSize = slot.size[ci];
        if (control(cross) && (expand(cross) || LayoutUtility::GetFlexibleSize(*child, cross) > 0))
            crossSize = crossInner;
        // A child larger than the inner space starts at the padding instead of being moved back
        // before it.
        const float crossPos = padStart(cross) + std::max(0.0f, crossInner - crossSize) * AlignmentOf(childAlignment, cross);

        const float x = main_ == Axis::Horizontal ? pos + offset : crossPos;
        const float y = main_ == Axis::Horizontal ? crossPos : pos + offset;
        const float w = main_ == Axis::Horizontal ? mainSize : crossSize;
        const float h = main_ == Axis::Horizontal ? crossSize : mainSize;
        RectTransform& rect = *slot.rect;
        const Vector2 pivot = rect.Pivot();
        // With both anchors on the parent's top left corner the size delta is the size itself, and
        // positions count down from the top, hence the negative y below. For x 10, y 20, a 100 by
        // 40 child and pivot 0.5, the anchored position is (60, -40).
        rect.SetAnchors({0, 1}, {0, 1});
        rect.SetSizeDelta({std::max(0.0f, w), std::max(0.0f, h)});
        rect.SetAnchoredPosition({x + w * pivot.x, -(y + h * (1 - pivot.y))});
        // A controlled child's mainSize already contains its share, so the share is taken out
        // again. Size 50, share 20 and spacing 5 advance by 75 in both cases.
        pos += mainSize + share - (control(main_) ? share : 0.0f) + spacing;
    }
}

void ContentSizeFitter::Fit() {
    RectTransform& rect = RectOf(Owner());
    // The width is set before the height is asked for, so a height that depends on the width is
    // measured against the new one.
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
        if (mode == FitMode::Unconstrained) continue;
        const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(Owner(), axis)
                                                    : LayoutUtility::GetPreferredSize(Owner(), axis);
        rect.SetSizeWithCurrentAnchors(axis, size);
    }
}

// The walk starts at this object, so its ancestors and siblings keep their present layout.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { Layout(rect.Owner()); }

void LayoutRebuilder::RebuildDirty(SceneObject& root) { Layout(root); }

}  // namespace plotwave::platform::ui
