#include "platform/input/Input.h"

#include <algorithm>

namespace plotwave::platform {

Input::Input() {
    touches_.reserve(10);
    incoming_.reserve(64);
    heldOver_.reserve(16);
    text_.reserve(32);
}

void Input::SetScreenSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

void Input::BeginFrame() {
    for (Edges& key : keys_) key.down = key.up = false;
    button_.down = button_.up = false;
    scroll_ = {};
    text_.clear();
    ++frame_;
    std::erase_if(touches_, [](const Touch& touch) {
        return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
    });
    for (Touch& touch : touches_) touch.phase = TouchPhase::Stationary;

    // The held-over events come first, then the new ones; what must wait again is held over once more.
    incoming_.clear();
    incoming_.swap(heldOver_);
    if (source_) source_->Drain(incoming_);
    for (const InputEvent& event : incoming_)
        if (!Apply(event)) heldOver_.push_back(event);
}

bool Input::PointerWithinScreen() const {
    return pointer_.x >= 0 && pointer_.y >= 0 && pointer_.x < static_cast<float>(width_) &&
           pointer_.y < static_cast<float>(height_);
}

bool Input::Apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
        if (Index(event.key) >= static_cast<size_t>(kKeyCount)) return true;
        Edges& key = keys_[Index(event.key)];
        const bool pressed = event.kind == Kind::KeyDown;
        if (key.held == pressed) return true;  // a key repeat, or a release of a key not held
        key.held = pressed;
        (pressed ? key.down : key.up) = true;
        return true;
    }
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
        pointer_ = Flip(event.position);
        const bool pressed = event.kind == Kind::ButtonDown;
        if (button_.held == pressed) return true;
        button_.held = pressed;
        (pressed ? button_.down : button_.up) = true;
        return true;
    }
    case Kind::PointerMoved:
        pointer_ = Flip(event.position);
        return true;
    case Kind::TouchBegan:
    case Kind::TouchMoved:
    case Kind::TouchEnded:
    case Kind::TouchCancelled:
        return ApplyTouch(event);
    case Kind::Wheel:
        scroll_ += event.position;
        return true;
    case Kind::TextEntry:
        if (event.codepoint != 0) text_.push_back(event.codepoint);
        return true;
    }
    return true;
}

bool Input::ApplyTouch(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    // Later events of a finger keep their order behind one that waits.
    if (Waiting(event.fingerId)) return false;
    Touch* touch = FindTouch(event.fingerId);
    if (touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled)) return false;

    const Vector2 position = Flip(event.position);
    switch (event.kind) {
    case Kind::TouchBegan:
        if (touch) {  // a begin for a finger that is down: a lost end; the touch starts over in place
            touch->position = position;
            touch->phase = TouchPhase::Began;
            touch->beganFrame = frame_;
        } else {
            touches_.push_back({event.fingerId, position, TouchPhase::Began, frame_});
        }
        return true;
    case Kind::TouchMoved:
        if (!touch) return true;
        touch->position = position;
        if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        return true;
    case Kind::TouchEnded:
    case Kind::TouchCancelled:
        if (!touch) return true;
        if (touch->phase == TouchPhase::Began) return false;  // seen as begun for one frame first
        if (event.kind == Kind::TouchEnded) {
            touch->position = position;
            touch->phase = TouchPhase::Ended;
        } else {
            touch->phase = TouchPhase::Cancelled;  // where the finger was last seen
        }
        return true;
    default:
        return true;
    }
}

Vector2 Input::Flip(Vector2 position) const {
    return {position.x, static_cast<float>(height_ - 1) - position.y};
}

Touch* Input::FindTouch(int64_t fingerId) {
    for (Touch& touch : touches_)
        if (touch.fingerId == fingerId) return &touch;
    return nullptr;
}

bool Input::Waiting(int64_t fingerId) const {
    return std::any_of(heldOver_.begin(), heldOver_.end(), [fingerId](const InputEvent& event) {
        return event.kind >= InputEvent::Kind::TouchBegan && event.kind <= InputEvent::Kind::TouchCancelled &&
               event.fingerId == fingerId;
    });
}

}  // namespace plotwave::platform
