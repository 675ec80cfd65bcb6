/*
 * Turns pointer events and programmatic changes into button clicks, toggle states and slider
 * values, and updates the linked graphics to match. A toggle change runs through Toggle::Set,
 * which asks the group whether switching off is allowed and has it switch the others off before
 * the new one goes on. A slider change ends in Slider::Set, which limits the value, places the
 * fill and handle and then notifies. Each widget stores its new state before its own listeners
 * run, so a listener that reads it back sees the new value.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace plotwave::platform::ui {

void Button::OnPointerClick(const PointerEventData& data) {
    if (!IsInteractable()) return;
    lastClick_ = data.clickTime;
    onClick.Invoke();
}

// --- Toggle ---------------------------------------------------------------------------------------------------

ToggleGroup* Toggle::Group() const { return static_cast<ToggleGroup*>(group_.Get()); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = Group()) old->Unregister(*this);
    group_ = group;
    if (group) {
        group->Register(*this);
        // Only the others change here, and their listeners are told; the joining toggle was on
        // already, so its own listeners hear nothing.
        if (isOn_) group->TurnedOn(*this, true);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* group = Group();
    if (!on && group && !group->allowSwitchOff && !group->AnyTogglesOnBesides(*this)) {
        // The last on toggle of a group that must keep one stays on (a programmatic switch-off too).
        return;
    }
    if (on && group) group->TurnedOn(*this, notify);  // the old one goes off first
    isOn_ = on;
    ShowGraphic();
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->IsOn(); });
}

bool ToggleGroup::AnyTogglesOnBesides(const Toggle& toggle) const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [&toggle](const Ref<Toggle>& t) { return t && t.Get() != &toggle && t->IsOn(); });
}

Toggle* ToggleGroup::FirstActiveToggle() const {
    for (const Ref<Toggle>& t : toggles_)
        if (t && t->IsOn()) return t.Get();
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = allowSwitchOff;
    // Lifted for the loop, since Toggle::Set would otherwise refuse to switch off the last on
    // toggle.
    allowSwitchOff = true;
    // Listeners may join or leave the group while the loop runs, which would invalidate iterators
    // into toggles_.
    const std::vector<Ref<Toggle>> copy = toggles_;
    for (const Ref<Toggle>& t : copy)
        if (Toggle* toggle = t.Get()) toggle->Set(false, notify);
    allowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(&toggle)) == toggles_.end())
        toggles_.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Also sweeps out entries whose toggle no longer exists.
    std::erase_if(toggles_, [&toggle](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::TurnedOn(Toggle& toggle, bool notify) {
    const std::vector<Ref<Toggle>> copy = toggles_;
    for (const Ref<Toggle>& t : copy) {
        Toggle* other = t.Get();
        if (!other || other == &toggle || !other->isOn_) continue;
        // Written directly instead of through Toggle::Set: the new toggle is not marked on yet, so
        // Set would see no other on toggle and refuse.
        other->isOn_ = false;
        other->ShowGraphic();
        if (notify) other->onValueChanged.Invoke(false);
    }
}

// --- Slider ---------------------------------------------------------------------------------------------------

void Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    min_ = min;
    // A maximum below the minimum gives an empty range: SetRange(5, 2) becomes 5 to 5, and the
    // value follows to 5.
    max_ = std::max(min, max);
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, true);
}

float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetNormalizedValue(float normalized) {
    if (!std::isfinite(normalized)) return;
    SetValue(min_ + (max_ - min_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::Set(float value, bool notify) {
    // NaN would pass through the clamp and then compare unequal to everything, so the stored value
    // is kept instead.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, min_, max_);
    if (whole_) value = std::round(value);
    const bool changed = value != value_;
    value_ = value;
    // Runs even when the value is unchanged, because a new range moves its place: 5 sits at 0.5 in
    // 0 to 10, but at 0.25 in 0 to 20.
    Place();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::Place() {
    const float t = NormalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 min{0, 0}, max{1, 1};
        // Only the edge at the value moves. At t = 0.25, LeftToRight spans x from 0 to 0.25 and
        // RightToLeft from 0.75 to 1.
        float& end = horizontal ? (reversed ? min.x : max.x) : (reversed ? min.y : max.y);
        end = reversed ? 1 - t : t;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        const float at = reversed ? 1 - t : t;
        // Both anchors share the same coordinate along the axis, so the handle has no anchored
        // length there, and span the full width across it.
        handle->SetAnchors(horizontal ? Vector2{at, 0} : Vector2{0, at}, horizontal ? Vector2{at, 1} : Vector2{1, at});
    }
}

void Slider::SetFromPointer(Vector2 point) {
    const platform::Rect r = RectOf(Owner()).WorldRect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float extent = horizontal ? r.width : r.height;
    // A rectangle without length gives no position and would divide by zero.
    if (extent <= 0) return;
    float t = horizontal ? (point.x - r.x) / extent : (point.y - r.y) / extent;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    // A drag can leave the rectangle and give t below 0 or above 1; the clamp in
    // SetNormalizedValue holds the value at the nearer end.
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace plotwave::platform::ui
