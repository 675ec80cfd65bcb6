/*
 * Scrolls content by writing its anchored position, and keeps a scrollbar and a pooled list in
 * step with it. Drags, wheel steps and bar input become a clamped position; when it differs from
 * the old one, Moved updates the bar and then tells the listeners. RecyclingList is such a
 * listener: from the position and the view height it works out which lines can be seen and hands
 * them to its pooled items. The bar also reports back to the ScrollRect, so syncing_ breaks that
 * circle.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {
namespace {

// NaN and both infinities become 0; std::clamp alone would let NaN through into positions and
// anchors.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// --- ScrollRect -----------------------------------------------------------------------------------------------

void ScrollRect::Start() {
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        // The listener holds a Ref and checks it, since the bar may outlive this object. While
        // Moved writes to the bar, syncing_ makes it ignore the echo.
        bar->onValueChanged.AddListener([self = Ref<ScrollRect>(this)](float value) {
            if (ScrollRect* s = self.Get(); s && !s->syncing_) s->SetVerticalNormalizedPosition(value);
        });
    }
    // Gives the bar its first size and value before anything has scrolled.
    Moved();
}

Vector2 ScrollRect::ViewSize() const {
    const RectTransform* view = viewport.Get();
    const platform::Rect r = (view ? *view : RectOf(Owner())).GetRect();
    return {r.width, r.height};
}

Vector2 ScrollRect::Range() const {
    const RectTransform* c = content.Get();
    if (!c) return {};
    const platform::Rect r = c->GetRect();
    const Vector2 view = ViewSize();
    return {std::max(0.0f, r.width - view.x), std::max(0.0f, r.height - view.y)};
}

// The content is placed by its anchored position: x ≤ 0 moves it left, y ≥ 0 moves it up (scrolled down).
Vector2 ScrollRect::NormalizedPosition() const {
    const RectTransform* c = content.Get();
    const Vector2 range = Range();
    if (!c) return {0, 1};
    const Vector2 at = c->AnchoredPosition();
    // With content 1000 high in a view of 400 the range is 600, so an offset of 150 reads as 1 -
    // 0.25 = 0.75. An axis without range skips the division and reports its left or top end.
    return {range.x > 0 ? Clamp01(-at.x / range.x) : 0.0f, range.y > 0 ? 1 - Clamp01(at.y / range.y) : 1.0f};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 range = Range();
    Vector2 at = c->AnchoredPosition();
    // An axis that is switched off keeps its present offset.
    if (horizontal) at.x = -Clamp01(position.x) * range.x;
    if (vertical) at.y = (1 - Clamp01(position.y)) * range.y;
    if (at == c->AnchoredPosition()) return;
    c->SetAnchoredPosition(at);
    Moved();
}

void ScrollRect::ScrollBy(Vector2 delta) {
    RectTransform* c = content.Get();
    if (!c || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    const Vector2 range = Range();
    Vector2 at = c->AnchoredPosition();
    if (horizontal) at.x = std::clamp(at.x + delta.x, -range.x, 0.0f);
    if (vertical) at.y = std::clamp(at.y + delta.y, 0.0f, range.y);
    // At an end the clamp returns the offset already held, so scrolling further there sends no
    // event.
    if (at == c->AnchoredPosition()) return;
    c->SetAnchoredPosition(at);
    Moved();
}

void ScrollRect::Moved() {
    const Vector2 position = NormalizedPosition();
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        syncing_ = true;
        const Vector2 view = ViewSize();
        const RectTransform* c = content.Get();
        const float height = c ? c->GetRect().height : 0.0f;
        // The handle covers the share of the content in view: 400 of 1000 gives 0.4. With no
        // content, or content shorter than the view, it fills the bar.
        bar->SetSize(height > 0 ? std::min(1.0f, view.y / height) : 1.0f);
        bar->SetValue(position.y);
        syncing_ = false;
    }
    onValueChanged.Invoke(position);
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    dragStart_ = data.pressPosition;  // the content follows from the press, not from where the drag was recognised
    contentStart_ = content ? content->AnchoredPosition() : Vector2{};
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Canvas* canvas = c->GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // Pointer positions are screen pixels and the content moves in canvas units: at scale 2, a 60
    // pixel drag is 30 units.
    const Vector2 moved = (data.position - dragStart_) / scale;
    // The target is counted from the start of the drag, not from the last event, so travel lost to
    // the clamp does not add up: after an overshoot the content waits until the pointer is back.
    ScrollBy(contentStart_ + moved - c->AnchoredPosition());
}

// The wheel drives the horizontal axis only when vertical scrolling is off; ScrollBy drops the
// part for a disabled axis.
void ScrollRect::OnScroll(const PointerEventData& data) {
    // A wheel turned away from the player scrolls up (the content moves down).
    ScrollBy({vertical ? 0.0f : data.scrollDelta.y * scrollSensitivity, -data.scrollDelta.y * scrollSensitivity});
}

// --- Scrollbar ------------------------------------------------------------------------------------------------

void Scrollbar::SetSize(float size) {
    size_ = Clamp01(size);
    Place();
}

void Scrollbar::Set(float value, bool notify) {
    value = Clamp01(value);
    const bool changed = value != value_;
    value_ = value;
    Place();
    // Listeners run after the value is stored and the handle placed, so they see the new state.
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::Place() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    // The handle travels over what its own size leaves free: size 0.2 and value 0.5 give anchors
    // from 0.4 to 0.6.
    const float start = value_ * (1 - size_);
    handle->SetAnchors({0, start}, {1, start + size_});
}

void Scrollbar::SetFromPointer(Vector2 point) {
    const platform::Rect r = RectOf(Owner()).WorldRect();
    const float free = r.height * (1 - size_);
    // A handle that fills the bar has nowhere to go, and the division below would be by zero.
    if (free <= 0) return;
    // Centres the handle on the pointer: in a bar 200 high with size 0.2, a press 100 above the
    // bottom gives (100 - 20) / 160 = 0.5.
    SetValue((point.y - r.y - r.height * size_ / 2) / free);
}

void Scrollbar::OnPointerDown(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

void Scrollbar::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

// --- RecyclingList --------------------------------------------------------------------------------------------

ScrollRect* RecyclingList::Scroll() const { return GetComponent<ScrollRect>(); }

void RecyclingList::Start() {
    if (ScrollRect* scroll = Scroll())
        listener_ = scroll->onValueChanged.AddListener([self = Ref<RecyclingList>(this)](Vector2) {
            if (RecyclingList* list = self.Get()) list->Refresh();
        });
    Refresh();
}

void RecyclingList::OnDestroy() {
    if (ScrollRect* scroll = Scroll(); scroll && listener_) scroll->onValueChanged.RemoveListener(listener_);
}

void RecyclingList::SetCount(size_t count) {
    count_ = count;
    // Stays set until a Refresh runs to its end, so a count set before the content or makeItem
    // exists still rebinds later.
    rebindAll_ = true;
    if (ScrollRect* scroll = Scroll(); scroll && scroll->content) {
        const float pitch = itemHeight + spacing;
        // No spacing follows the last line: 10 lines of 40 with spacing 5 need 445. The outer max
        // covers a count of 0.
        scroll->content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                                   std::max(0.0f, static_cast<float>(count) * pitch - spacing));
    }
    Refresh();
}

size_t RecyclingList::IndexOf(const SceneObject& item) const {
    for (const Item& i : pool_)
        if (i.object.Get() == &item) return i.index;
    return SIZE_MAX;
}

void RecyclingList::Refresh() {
    ScrollRect* scroll = Scroll();
    RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    if (!content || !makeItem) return;
    const float pitch = itemHeight + spacing;
    if (!(pitch > 0)) return;
    const float top = content->AnchoredPosition().y;  // how far the content is scrolled down
    const float view = scroll->ViewSize().y;
    const auto first = static_cast<size_t>(std::max(0.0f, std::floor(top / pitch)));
    // The extra line covers a view that cuts lines at both ends: 80 high with pitch 40, scrolled
    // by 20, it shows parts of three lines. The inner min keeps the unsigned subtraction from
    // wrapping when the scroll position lies past the last line.
    const auto needed = std::min(count_ - std::min(first, count_), static_cast<size_t>(std::ceil(view / pitch)) + 1);
    // Items whose object was destroyed elsewhere leave the pool first, so the dereferences below
    // find a live object.
    std::erase_if(pool_, [](const Item& i) { return !i.object; });
    while (pool_.size() < needed) {
        SceneObject* made = makeItem(content->Owner());
        if (!made) return;
        pool_.push_back({made, SIZE_MAX});
    }
    // Items keep their line when it stays in view; the others take the lines that came into view.
    for (Item& item : pool_) {
        if (item.index != SIZE_MAX && (item.index < first || item.index >= first + needed)) item.index = SIZE_MAX;
    }
    // The pool holds at least `needed` items and no two share a line, so a free item exists for
    // each line not yet shown.
    for (size_t line = first; line < first + needed; ++line) {
        const bool shown = std::any_of(pool_.begin(), pool_.end(), [line](const Item& i) { return i.index == line; });
        if (shown) continue;
        for (Item& item : pool_) {
            if (item.index != SIZE_MAX) continue;
            item.index = line;
            if (bind) bind(*item.object, line);
            break;
        }
    }
    for (Item& item : pool_) {
        SceneObject& object = *item.object;
        const bool visible = item.index != SIZE_MAX;
        // Refresh also runs on each update, so the active state is touched only when it differs.
        if (object.ActiveSelf() != visible) object.SetActive(visible);
        if (!visible) continue;
        if (rebindAll_ && bind) bind(object, item.index);
        RectTransform& rect = RectOf(object);
        rect.SetAnchors({0, 1}, {1, 1});
        rect.SetPivot({0.5f, 1});
        rect.SetSizeDelta({0, itemHeight});
        rect.SetAnchoredPosition({0, -static_cast<float>(item.index) * pitch});
    }
    rebindAll_ = false;
}

}  // namespace plotwave::platform::ui
