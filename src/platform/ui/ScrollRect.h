#pragma once
// Scrolling: a ScrollRect moves its content inside its viewport by drag and wheel, clamped to the content's ends
// (no elastic overshoot, no inertia); a Scrollbar shows and sets the position; a RecyclingList keeps only the
// items of a long vertical list that are in view.
//
// Positions: normalizedPosition is (0..1, 0..1); vertically 1 is the top of the content, 0 its bottom. Content
// shorter than the viewport does not scroll (its position stays at the top-left).
// RecyclingList: `count` lines of `itemHeight` (+ spacing) stacked from the top of the content. It makes items
// with `makeItem` only while the pool is smaller than what fits in view (+1), and calls `bind(item, index)` when
// an item shows another line. Items that fall out of view are moved, not destroyed.

#include <functional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 20;  // canvas units per wheel step
    Ref<Scrollbar> verticalScrollbar;
    UiEvent<Vector2> onValueChanged;

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
    // Moves the content by a delta in canvas units (x right, y up), clamped.
    void ScrollBy(Vector2 delta);
    // The viewport's size in canvas units.
    Vector2 ViewSize() const;
    // How far the content may move (content size − view size, at least 0).
    Vector2 Range() const;

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData&) override {}
    void OnScroll(const PointerEventData& data) override;

protected:
    void Start() override;

private:
    void Moved();
    Vector2 dragStart_;
    Vector2 contentStart_;
    bool syncing_ = false;
};

// A bar with a handle; value 0..1 (bottom to top), size 0..1 of the handle.
class Scrollbar : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;
    float Value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float Size() const { return size_; }
    void SetSize(float size);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

private:
    void Set(float value, bool notify);
    void Place();
    void SetFromPointer(Vector2 point);
    float value_ = 0;
    float size_ = 0.2f;
};

class RecyclingList : public Component {
public:
    float itemHeight = 40;
    float spacing = 0;
    std::function<SceneObject*(SceneObject& content)> makeItem;
    std::function<void(SceneObject& item, size_t index)> bind;

    // Sets the number of lines (rebinding every shown item) and sizes the content.
    void SetCount(size_t count);
    size_t Count() const { return count_; }
    // Places and binds the items for the current scroll position (runs on every scroll and each update).
    void Refresh();
    // Items made so far (shown or not).
    size_t PoolSize() const { return pool_.size(); }
    // The line an item shows, or SIZE_MAX when hidden.
    size_t IndexOf(const SceneObject& item) const;

protected:
    void Start() override;
    void Update() override { Refresh(); }
    void OnDestroy() override;

private:
    struct Item {
        Ref<SceneObject> object;
        size_t index = SIZE_MAX;
    };
    ScrollRect* Scroll() const;
    std::vector<Item> pool_;
    size_t count_ = 0;
    uint32_t listener_ = 0;
    bool rebindAll_ = false;
};

}  // namespace plotwave::platform::ui
