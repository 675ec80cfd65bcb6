#pragma once
// SdlInput: the input source of the SDL window. The window's event loop hands it every event it polls (Feed);
// Input drains what it queued at the start of the next frame.
//
// Mapping: the left mouse button is the primary button (SDL also turns a touch into it); Space is Space; Escape
// and the Android back button (AC Back) are Escape; key repeats are dropped. Mouse positions are scaled from
// window points to drawing-surface pixels (high-density screens); a finger's position, given by SDL as a fraction
// of the window, becomes whole pixels inside it. When the window loses focus, the fingers still down are
// cancelled. Positions stay top-left origin: Input flips them.

#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

union SDL_Event;

namespace plotwave::platform {

class SdlInput final : public InputSource {
public:
    SdlInput();

    // Queues what `event` means for the input state; other events are ignored.
    void Feed(const SDL_Event& event);
    void Drain(std::vector<InputEvent>& events) override;

private:
    struct Surface {
        float scaleX = 1, scaleY = 1;  // pixels per window point
        int width = 0, height = 0;     // pixels
    };
    // The surface of the window with this id; the last one seen when SDL does not know it.
    Surface SurfaceOf(uint32_t windowId);
    void Finger(InputEvent::Kind kind, uint32_t windowId, int64_t fingerId, float fx, float fy);
    void FeedText(const char* utf8);

    std::vector<InputEvent> queue_;
    std::vector<int64_t> fingersDown_;
    Surface last_;
};

}  // namespace plotwave::platform
