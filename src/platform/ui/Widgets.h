#pragma once
// The interactive widgets: Button, Toggle with ToggleGroup, Slider.
//
// A widget is interactable while `interactable` holds and it is active and enabled; it reacts to the event system's
// clicks and drags (EventSystem.h). Listeners run in order on a copy of the list (UiEvent.h): a listener may destroy
// its own widget; the destruction waits for the end of the frame and further clicks on it are ignored.
// Toggle and Slider notify their listeners on programmatic changes too; SetIsOnWithoutNotify and
// SetValueWithoutNotify change them silently.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiEvent.h"

namespace plotwave::platform::ui {

class Graphic;
class RectTransform;
class ToggleGroup;

class Selectable : public Component {
public:
    bool interactable = true;
    bool IsInteractable() const { return interactable && IsActiveAndEnabled() && !IsDestroyPending(); }
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    void OnPointerClick(const PointerEventData& data) override;
    // The unscaled time of the last click that reached the listeners.
    double LastClickTime() const { return lastClick_; }

private:
    double lastClick_ = -1;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;  // shown while on

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    // Joins a group (null: leaves it); an on toggle joining a group with an on one switches the other off.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const;

    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnDestroy() override { SetGroup(nullptr); }

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<Component> group_;
};

// At most one toggle on; with allowSwitchOff false, clicking the on toggle keeps it on. Switching: the old
// toggle goes off (and notifies) before the new one goes on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    bool AnyTogglesOnBesides(const Toggle& toggle) const;
    Toggle* FirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    const std::vector<Ref<Toggle>>& Toggles() const { return toggles_; }

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void TurnedOn(Toggle& toggle, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

// A value in [minValue, maxValue] (whole numbers when asked), set by dragging or clicking along its rectangle.
class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    UiEvent<float> onValueChanged;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    bool WholeNumbers() const { return whole_; }
    // Range changes keep the value inside (and notify when that moves it).
    void SetRange(float min, float max);
    void SetWholeNumbers(bool whole);
    float Value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0..1 along the range (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

private:
    void Set(float value, bool notify);
    void Place();
    void SetFromPointer(Vector2 point);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace plotwave::platform::ui
