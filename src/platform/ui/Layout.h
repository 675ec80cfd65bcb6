#pragma once
// Automatic layout: elements report min, preferred and flexible sizes; groups place their children in a row or a
// column; a content-size fitter sizes its own rectangle to its preferred size.
//
// A pass runs top-down from a root: a fitter first sizes its object, then a group places its direct active
// children, then the pass goes on into each child. Preferred sizes are computed bottom-up on demand. Sizes and
// positions only change a rectangle when they differ, so a pass over an unchanged tree changes nothing.
// Placed children get top-left anchors; x runs right from the parent's left edge, y down from its top edge.
// Every size is kept at zero or above; a zero-sized parent places its children at the padding.

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {

using Axis = RectTransform::Axis;

// What a component says about its own size (texts and images).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinSize(Axis) const { return 0; }
    virtual float PreferredSize(Axis axis) const = 0;
    virtual float FlexibleSize(Axis) const { return -1; }
};

// Overrides of the sizes the other components report; a negative value is unset.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

// A row (horizontal) or column (vertical) of the direct active children.
class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    float PreferredSize(Axis axis) const override;
    float MinSize(Axis axis) const override;
    // Places the children inside the current rectangle.
    void Arrange();

protected:
    explicit LayoutGroup(Axis main) : main_(main) {}

private:
    float Total(Axis axis, bool preferred) const;
    Axis main_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(Axis::Vertical) {}
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode : uint8_t { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void Fit();
};

// Size queries and layout passes.
struct LayoutUtility {
    static float GetMinSize(const SceneObject& object, Axis axis);
    static float GetPreferredSize(const SceneObject& object, Axis axis);
    static float GetFlexibleSize(const SceneObject& object, Axis axis);
    static bool Ignored(const SceneObject& object);
};

struct LayoutRebuilder {
    // One layout pass over the subtree of `rect` now.
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
    // The pass a canvas runs each frame over its tree (changes nothing on an unchanged tree).
    static void RebuildDirty(SceneObject& root);
};

}  // namespace plotwave::platform::ui
