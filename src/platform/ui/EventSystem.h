#pragma once
// Pointer events: which UI object a tap or the pointer is over, and the handlers it reaches.
//
// Raycasting: every enabled canvas with a GraphicRaycaster, highest sort order first; within a canvas, the
// graphics from the topmost drawn down. A graphic is hit when it is active and enabled, a raycast target, the
// point lies in its rectangle and IsRaycastLocationValid agrees. Objects pending destruction (or below one) are
// never hit. A non-target graphic (a caption) lets the tap through to what lies below.
//
// The event system (one enabled EventSystem component; Current() finds it) runs in its Update each frame:
//   button down  the top hit's nearest IPointerDownHandler gets OnPointerDown; the nearest click handler is kept
//   moved, held  past the drag threshold: IBeginDragHandler, then IDragHandler every frame it moves
//   button up    OnPointerUp to the pressed handler; OnPointerClick when the top hit's click handler is the pressed
//                one (clickTime = the unscaled time of the release); IEndDragHandler after a drag (and no click)
//   wheel        IScrollHandler of the top hit
// Handlers are components on the hit object or its ancestors. Touches produce the button (Input's rule).
//
// "Over the UI" (PointerOverUi): an event system exists and the pointer, or any touch that began this frame, lies
// over a hit. The story engine reads it so a tap on a widget never reaches the story.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderMath.h"

namespace plotwave::platform::ui {

class Canvas;
class Graphic;

struct RaycastHit {
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
};

struct PointerEventData {
    Vector2 position;       // screen pixels, bottom-left origin
    Vector2 pressPosition;  // where the button went down
    Vector2 delta;          // movement since the previous frame
    Vector2 scrollDelta;    // the wheel's steps
    double clickTime = 0;   // unscaled seconds of the last click
    int clickCount = 0;     // consecutive clicks on one object (within half a second)
    bool dragging = false;
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(const PointerEventData&) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(const PointerEventData&) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(const PointerEventData&) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(const PointerEventData&) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(const PointerEventData&) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(const PointerEventData&) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(const PointerEventData&) = 0; };

// Finds the graphics of its canvas under a point (override Raycast for other shapes).
class GraphicRaycaster : public Component {
public:
    // Appends the hits of this canvas, topmost first.
    virtual void Raycast(Vector2 screenPoint, std::vector<RaycastHit>& hits) const;
};

class EventSystem : public Component {
public:
    // The enabled event system, or null.
    static EventSystem* Current();
    // Over the UI as the story engine asks it (false without an event system).
    static bool PointerOverUi();

    // Every hit at the point across canvases, topmost first (reuses `hits`).
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastHit>& hits) const;
    // The topmost hit's graphic, or null.
    Graphic* TopHit(Vector2 screenPoint) const;
    bool IsPointerOverGameObject() const;
    // Pixels the pointer must move while held before a drag begins.
    float dragThreshold = 10;

    // Runs the frame's pointer events now (Update calls it; the test kit too).
    void Process();
    // Sends a full press and release at a point (the test kit's tap).
    void Tap(Vector2 screenPoint);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Process(); }

private:
    void Press(Vector2 point);
    void Release(Vector2 point);
    template <class H>
    static H* HandlerAt(Graphic* hit);

    PointerEventData data_;
    Ref<Component> pressed_;      // the click handler the press reached
    Ref<Component> pressedDown_;  // the down/up handler
    Ref<Component> dragged_;
    Ref<Component> lastClicked_;
    Vector2 lastPointer_;
    bool held_ = false;
    mutable std::vector<RaycastHit> hits_;
};

}  // namespace plotwave::platform::ui
