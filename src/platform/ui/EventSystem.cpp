/*
 * Finds the UI graphics under a screen point and turns the frame's pointer state into handler
 * calls. Press, Release and scrolling ask TopHit for the front graphic, which RaycastAll collects
 * canvas by canvas, and HandlerAt climbs from it to the nearest component with the wanted
 * interface. Press keeps its targets in Refs, the drag step in Process uses them, and Release
 * checks and clears them. Enabled systems register in one shared list, whose last entry is the
 * current one.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace plotwave::platform::ui {
namespace {

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

bool PendingDestruction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (o->IsDestroyPending()) return true;
    return false;
}

// Topmost first: children in reverse order before their parent.
void CollectHits(SceneObject& object, Vector2 point, int order, std::vector<RaycastHit>& hits) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return;
    const auto& children = object.Children();
    for (size_t i = children.size(); i-- > 0;) CollectHits(*children[i], point, order, hits);
    const RectTransform* rect = RectTransform::Of(object);
    auto* graphic = rect ? rect->Parts().graphic : nullptr;
    // The children were collected above, so a graphic that is disabled or no raycast target drops
    // only itself. Children are also tested where they stick out of their parent's rectangle.
    if (!graphic || !graphic->Enabled() || !graphic->raycastTarget) return;
    if (!graphic->Rect().ContainsScreenPoint(point) || !graphic->IsRaycastLocationValid(point)) return;
    hits.push_back({graphic, order});
}

}  // namespace

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastHit>& hits) const {
    auto* canvas = GetComponent<Canvas>();
    // CollectHits checks marks from the canvas object downward; a mark on an ancestor above the
    // canvas is found only here.
    if (!canvas || !canvas->IsActiveAndEnabled() || PendingDestruction(Owner())) return;
    CollectHits(Owner(), canvas->ScreenToCanvasPoint(screenPoint), canvas->SortingOrder(), hits);
}

EventSystem* EventSystem::Current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() { Systems().push_back(this); }
// When the latest system goes, the one enabled before it becomes current again.
void EventSystem::OnDisable() { std::erase(Systems(), this); }

bool EventSystem::PointerOverUi() {
    EventSystem* system = Current();
    if (!system) return false;
    if (system->IsPointerOverGameObject()) return true;
    const Input& input = Input::Current();
    for (const Touch& touch : input.Touches())
        if (touch.beganFrame == input.FrameCount() && system->TopHit(touch.position)) return true;
    return false;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastHit>& hits) const {
    hits.clear();
    // Canvases by sort order, highest first; equal orders: the later enabled on top.
    const auto canvases = Canvas::All();
    // Each pass finds the highest order still below the previous one. With orders 5, 0, 5 the
    // first pass visits both canvases of order 5, the second the one of order 0, and the third
    // finds none and ends the loop.
    int previous = INT32_MAX;
    for (;;) {
        int next = INT32_MIN;
        bool any = false;
        for (Canvas* canvas : canvases) {
            const int order = canvas->SortingOrder();
            if (order < previous && (!any || order > next)) next = order, any = true;
        }
        if (!any) break;
        for (size_t i = canvases.size(); i-- > 0;) {
            if (canvases[i]->SortingOrder() != next) continue;
            for (Component* c : canvases[i]->Owner().Components())
                if (auto* raycaster = dynamic_cast<GraphicRaycaster*>(c); raycaster && raycaster->Enabled())
                    raycaster->Raycast(screenPoint, hits);
        }
        previous = next;
    }
}

Graphic* EventSystem::TopHit(Vector2 screenPoint) const {
    // The shared hits_ buffer is overwritten by each call, so only the graphic is handed out.
    RaycastAll(screenPoint, hits_);
    return hits_.empty() ? nullptr : hits_.front().graphic;
}

bool EventSystem::IsPointerOverGameObject() const { return TopHit(Input::Current().PointerPosition()) != nullptr; }

template <class H>
H* EventSystem::HandlerAt(Graphic* hit) {
    if (!hit) return nullptr;
    for (SceneObject* o = &hit->Owner(); o; o = o->Parent()) {
        for (Component* c : o->Components()) {
            // The cast goes sideways from Component to an interface it may also implement. A
            // disabled or dying handler is passed over and the climb goes on, so an ancestor can
            // still take the event.
            if (auto* handler = dynamic_cast<H*>(c); handler && c->IsActiveAndEnabled() && !c->IsDestroyPending())
                return handler;
        }
    }
    return nullptr;
}

void EventSystem::Press(Vector2 point) {
    Graphic* hit = TopHit(point);
    held_ = true;
    data_.pressPosition = data_.position = point;
    data_.dragging = false;
    pressed_ = dynamic_cast<Component*>(HandlerAt<IPointerClickHandler>(hit));
    auto* down = HandlerAt<IPointerDownHandler>(hit);
    pressedDown_ = dynamic_cast<Component*>(down);
    dragged_ = dynamic_cast<Component*>(HandlerAt<IBeginDragHandler>(hit));
    // A component with only IDragHandler can still be dragged. One target is kept, so the begin,
    // drag and end calls all go to the same component.
    if (!dragged_) dragged_ = dynamic_cast<Component*>(HandlerAt<IDragHandler>(hit));
    if (down) down->OnPointerDown(data_);
}

void EventSystem::Release(Vector2 point) {
    held_ = false;
    data_.position = point;
    // The release goes to the component that took the press, wherever the pointer is now, provided
    // it also implements IPointerUpHandler.
    if (auto* up = dynamic_cast<IPointerUpHandler*>(pressedDown_.Get()); up && !pressedDown_->IsDestroyPending())
        up->OnPointerUp(data_);
    if (data_.dragging) {
        data_.dragging = false;
        if (auto* end = dynamic_cast<IEndDragHandler*>(dragged_.Get()); end && !dragged_->IsDestroyPending())
            end->OnEndDrag(data_);
    } else if (Component* pressed = pressed_.Get(); pressed && !PendingDestruction(pressed->Owner())) {
        // The hit is looked up again at the release point, so pressing one button and releasing
        // over another clicks neither.
        auto* now = dynamic_cast<Component*>(HandlerAt<IPointerClickHandler>(TopHit(point)));
        if (now == pressed) {
            const double time = pressed->GetWorld().GetTime().UnscaledElapsed();
            // clickTime still holds the previous click here. Clicks on one component at 1.0, 1.3
            // and 1.9 seconds count 1, 2 and 1, since the last gap of 0.6 is too long.
            data_.clickCount = lastClicked_.Get() == pressed && time - data_.clickTime < 0.5 ? data_.clickCount + 1 : 1;
            data_.clickTime = time;
            lastClicked_ = pressed;
            dynamic_cast<IPointerClickHandler*>(pressed)->OnPointerClick(data_);
        }
    }
    pressed_ = nullptr;
    pressedDown_ = nullptr;
    dragged_ = nullptr;
}

void EventSystem::Process() {
    const Input& input = Input::Current();
    const Vector2 pointer = input.PointerPosition();
    data_.delta = pointer - lastPointer_;
    lastPointer_ = pointer;
    if (input.ButtonDown()) Press(pointer);
    if (held_ && data_.delta != Vector2{}) {
        data_.position = pointer;
        Component* target = dragged_.Get();
        if (target && !target->IsDestroyPending()) {
            const Vector2 moved = pointer - data_.pressPosition;
            // The distance is measured from the press point, not per frame, so slow movement adds
            // up: with the threshold at 10, a total move of (6, 8) begins the drag. Once begun it
            // lasts until the release, even if the pointer returns.
            if (!data_.dragging && std::hypot(moved.x, moved.y) >= dragThreshold) {
                data_.dragging = true;
                if (auto* begin = dynamic_cast<IBeginDragHandler*>(target)) begin->OnBeginDrag(data_);
            }
            if (data_.dragging)
                if (auto* drag = dynamic_cast<IDragHandler*>(target)) drag->OnDrag(data_);
        }
    }
    // Runs after the drag step, so the last movement reaches OnDrag before OnEndDrag. A press and
    // release within one frame are both handled.
    if (input.ButtonUp() && held_) Release(pointer);
    if (input.ScrollDelta() != Vector2{}) {
        data_.scrollDelta = input.ScrollDelta();
        data_.position = pointer;
        if (auto* scroll = HandlerAt<IScrollHandler>(TopHit(pointer))) scroll->OnScroll(data_);
    }
}

void EventSystem::Tap(Vector2 screenPoint) {
    // Makes the next Process measure its movement from the tapped point instead of the older
    // pointer position.
    lastPointer_ = screenPoint;
    Press(screenPoint);
    Release(screenPoint);
}

}  // namespace plotwave::platform::ui
