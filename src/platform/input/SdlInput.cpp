#include "platform/input/SdlInput.h"

#include "platform/text/Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace plotwave::platform {

namespace {

bool MapKey(SDL_Keycode code, Key& key) {
    switch (code) {
    case SDLK_SPACE:
        key = Key::Space;
        return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        key = Key::Escape;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        key = Key::Return;
        return true;
    default:
        return false;
    }
}

// A fraction of the window in whole pixels inside it.
float PixelOf(float fraction, int size) {
    if (size <= 0 || !std::isfinite(fraction)) return 0;
    const float pixel = std::floor(fraction * static_cast<float>(size));
    return std::clamp(pixel, 0.0f, static_cast<float>(size - 1));
}

}  // namespace

SdlInput::SdlInput() {
    queue_.reserve(64);
    fingersDown_.reserve(10);
}

SdlInput::Surface SdlInput::SurfaceOf(uint32_t windowId) {
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window) return last_;
    int points = 0, pointsHigh = 0, pixels = 0, pixelsHigh = 0;
    SDL_GetWindowSize(window, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(window, &pixels, &pixelsHigh);
    if (points > 0 && pointsHigh > 0 && pixels > 0 && pixelsHigh > 0) {
        last_.scaleX = static_cast<float>(pixels) / static_cast<float>(points);
        last_.scaleY = static_cast<float>(pixelsHigh) / static_cast<float>(pointsHigh);
        last_.width = pixels;
        last_.height = pixelsHigh;
    }
    return last_;
}

void SdlInput::Finger(InputEvent::Kind kind, uint32_t windowId, int64_t fingerId, float fx, float fy) {
    const Surface surface = SurfaceOf(windowId);
    queue_.push_back(InputEvent::Finger(kind, fingerId, PixelOf(fx, surface.width), PixelOf(fy, surface.height)));
    auto down = std::find(fingersDown_.begin(), fingersDown_.end(), fingerId);
    if (kind == InputEvent::Kind::TouchBegan && down == fingersDown_.end()) fingersDown_.push_back(fingerId);
    if ((kind == InputEvent::Kind::TouchEnded || kind == InputEvent::Kind::TouchCancelled) &&
        down != fingersDown_.end())
        fingersDown_.erase(down);
}

// SDL hands typed text as UTF-8; an ill-formed part is dropped.
void SdlInput::FeedText(const char* utf8) {
    const std::string_view text(utf8);
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = DecodeUtf8At(text, i);
        i += step.length;
        if (step.wellFormed) queue_.push_back(InputEvent::Typed(step.codePoint));
    }
}

void SdlInput::Feed(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key key;
        if (event.key.repeat || !MapKey(event.key.keysym.sym, key)) return;
        queue_.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyPress(key) : InputEvent::KeyRelease(key));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) return;
        const Surface surface = SurfaceOf(event.button.windowID);
        const float x = std::floor(static_cast<float>(event.button.x) * surface.scaleX);
        const float y = std::floor(static_cast<float>(event.button.y) * surface.scaleY);
        queue_.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Press(x, y) : InputEvent::Release(x, y));
        return;
    }
    case SDL_MOUSEMOTION: {
        const Surface surface = SurfaceOf(event.motion.windowID);
        queue_.push_back(InputEvent::Move(std::floor(static_cast<float>(event.motion.x) * surface.scaleX),
                                          std::floor(static_cast<float>(event.motion.y) * surface.scaleY)));
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const InputEvent::Kind kind = event.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchBegan
                                      : event.type == SDL_FINGERUP ? InputEvent::Kind::TouchEnded
                                                                   : InputEvent::Kind::TouchMoved;
        Finger(kind, event.tfinger.windowID, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
        return;
    }
    case SDL_MOUSEWHEEL: {
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        queue_.push_back(InputEvent::WheelSteps(static_cast<float>(event.wheel.x) * flip,
                                                static_cast<float>(event.wheel.y) * flip));
        return;
    }
    case SDL_TEXTINPUT:
        FeedText(event.text.text);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            for (int64_t finger : fingersDown_)
                queue_.push_back(InputEvent::Finger(InputEvent::Kind::TouchCancelled, finger, 0, 0));
            fingersDown_.clear();
        }
        return;
    default:
        return;
    }
}

void SdlInput::Drain(std::vector<InputEvent>& events) {
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

}  // namespace plotwave::platform
