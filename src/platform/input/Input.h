#pragma once
// Input: what the player did, as one state per frame (keys, the primary pointer button, the pointer position,
// touches, the screen size). The story engine's taps, the quick-time events, the scene's taps and drags and the
// bone interactions all read it.
//
// Index: coordinates · keys and events · the frame step · Input (reading) · process-wide instance
//
// Coordinates: screen pixels of the drawing surface, origin at the bottom-left corner, y up. Sources report
// positions the way windowing systems do (top-left origin, y down); Input flips them once, on arrival: pixel row r
// counted from the top is row height − 1 − r counted from the bottom, so every pixel of the screen lies inside
// [0, width) × [0, height).
//
// The frame step: sources queue events as they happen; BeginFrame, called once at the start of every frame before
// anything reads the state, forgets the previous frame's edges and applies what arrived since, in order:
//   - KeyDown/ButtonDown ("went down this frame") and KeyUp/ButtonUp ("went up this frame") hold for one frame;
//     a press and a release in the same frame show both edges, and the button or key is no longer held.
//   - Touches are listed in the order they began. A touch reads Began in the frame it began (moves in that frame
//     only update its position), Moved in a frame it moved, Stationary otherwise, and Ended or Cancelled in the
//     frame it lifted, after which it is gone. Each frame shows one phase per touch: an end or cancel of a touch
//     that began in this frame, and anything for a touch that already ended in it, wait for the next frame.
//   - A key that is already held (a key repeat) and a release of something not held are ignored.
//   - Wheel steps add up into ScrollDelta for the frame; typed characters are appended to TextEntered in order.
//   - Every BeginFrame advances FrameCount by one; a touch remembers the frame it began (beganFrame), so a touch
//     that began this frame is one with beganFrame == FrameCount() whatever its phase reads.
//
// Usage, once per frame:
//     Input& input = Input::Current();
//     input.SetScreenSize(width, height);   // whoever owns the screen
//     input.BeginFrame();                   // before the frame loop steps
//     if (input.ButtonDown() && input.PointerWithinScreen()) ...
//
// Main thread only. Extending it: add an event kind, its apply rule in BeginFrame's order above, and the readers.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

// The keys the player uses. Escape is the back key (a phone's back button arrives as Escape).
enum class Key : uint8_t { Space, Escape, Return };
inline constexpr int kKeyCount = 3;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int64_t fingerId = 0;  // stable while the finger is down; may be reused by a later touch
    Vector2 position;      // screen pixels, bottom-left origin
    TouchPhase phase = TouchPhase::Began;
    uint64_t beganFrame = 0;  // the FrameCount of the frame it began in
};

// One thing that happened, as a source reports it. Positions: screen pixels, top-left origin, y down.
struct InputEvent {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        ButtonDown,    // the primary pointer button (the left mouse button; a touch also produces it)
        ButtonUp,
        PointerMoved,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Wheel,      // position: the wheel's steps (x right, y away from the player), not pixels
        TextEntry,  // codepoint: one typed character
    };
    Kind kind = Kind::PointerMoved;
    Key key = Key::Space;  // Key events
    int64_t fingerId = 0;  // Touch events
    Vector2 position;      // pointer and touch events (a cancel keeps the touch's last position)
    char32_t codepoint = 0;  // TextEntry

    static InputEvent KeyPress(Key key) { return {Kind::KeyDown, key, 0, {}}; }
    static InputEvent KeyRelease(Key key) { return {Kind::KeyUp, key, 0, {}}; }
    static InputEvent Press(float x, float y) { return {Kind::ButtonDown, Key::Space, 0, {x, y}}; }
    static InputEvent Release(float x, float y) { return {Kind::ButtonUp, Key::Space, 0, {x, y}}; }
    static InputEvent Move(float x, float y) { return {Kind::PointerMoved, Key::Space, 0, {x, y}}; }
    static InputEvent Finger(Kind kind, int64_t fingerId, float x, float y) {
        return {kind, Key::Space, fingerId, {x, y}};
    }
    static InputEvent WheelSteps(float x, float y) { return {Kind::Wheel, Key::Space, 0, {x, y}}; }
    static InputEvent Typed(char32_t codepoint) { return {Kind::TextEntry, Key::Space, 0, {}, codepoint}; }
};

// Where events come from: the SDL window (SdlInput) or a script (ScriptedInput, tests).
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends, in order, what happened since the previous call.
    virtual void Drain(std::vector<InputEvent>& events) = 0;
};

class Input {
public:
    Input();

    // --- Feeding -----------------------------------------------------------------------------------------------

    // The source BeginFrame drains (null: none; events already held over still apply). Shared with its feeder.
    void SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }
    // The size of the drawing surface in pixels; positions arriving afterwards are flipped against its height.
    void SetScreenSize(int width, int height);
    // Starts a frame: drops the previous frame's edges and ended touches, then applies the held-over events and
    // the source's new ones (the rules at the top). Allocates nothing once its buffers have grown.
    void BeginFrame();

    // --- Reading (this frame) ----------------------------------------------------------------------------------

    bool KeyDown(Key key) const { return keys_[Index(key)].down; }  // went down this frame
    bool KeyUp(Key key) const { return keys_[Index(key)].up; }      // went up this frame
    bool KeyHeld(Key key) const { return keys_[Index(key)].held; }

    bool ButtonDown() const { return button_.down; }  // the primary pointer button went down this frame
    bool ButtonUp() const { return button_.up; }
    bool ButtonHeld() const { return button_.held; }

    // The last pointer position (bottom-left origin); a press or release moves it too.
    Vector2 PointerPosition() const { return pointer_; }
    // The pointer lies in [0, width) × [0, height).
    bool PointerWithinScreen() const;

    // This frame's touches in the order they began.
    std::span<const Touch> Touches() const { return touches_; }
    // Frames begun so far (the first BeginFrame makes it 1).
    uint64_t FrameCount() const { return frame_; }

    // The wheel's steps this frame (x right, y away from the player); zero when it did not turn.
    Vector2 ScrollDelta() const { return scroll_; }
    // The characters typed this frame, in order (UTF-32).
    std::u32string_view TextEntered() const { return text_; }

    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    // Android or iOS; always false here (the desktop player uses the mouse).
    bool IsPhonePlatform() const { return false; }

    // --- Process-wide instance ---------------------------------------------------------------------------------

    // The process-wide input state (platform/core/ProcessWide.h), made on first use. Tests install a fresh one
    // with `Input::Scoped input;`.
    static Input& Current() { return ProcessWide<Input>::Get(); }
    static std::shared_ptr<Input> Replace(std::shared_ptr<Input> input) {
        return ProcessWide<Input>::Replace(std::move(input));
    }
    using Scoped = ScopedCurrent<Input>;

private:
    friend class ProcessWide<Input>;
    static std::shared_ptr<Input> MakeCurrent() { return std::make_shared<Input>(); }

    struct Edges {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    // False when the event must wait for the next frame.
    bool Apply(const InputEvent& event);
    bool ApplyTouch(const InputEvent& event);
    Vector2 Flip(Vector2 position) const;
    Touch* FindTouch(int64_t fingerId);
    bool Waiting(int64_t fingerId) const;

    std::shared_ptr<InputSource> source_;
    Edges keys_[kKeyCount];
    Edges button_;
    Vector2 pointer_;
    std::vector<Touch> touches_;
    std::vector<InputEvent> incoming_;  // held-over events first, then the source's
    std::vector<InputEvent> heldOver_;
    std::u32string text_;
    Vector2 scroll_;
    uint64_t frame_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace plotwave::platform
