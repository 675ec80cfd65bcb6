#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"

namespace plotwave::platform {
namespace {

using Kind = InputEvent::Kind;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// An input state of a 640 × 960 screen fed by a script.
struct ScriptedScreen {
    Input input;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

    ScriptedScreen() {
        input.SetScreenSize(kWidth, kHeight);
        input.SetSource(script);
    }
    void Frame(ScriptedInput::Frame events = {}) {
        script->Add(std::move(events));
        input.BeginFrame();
    }
    // "finger:phase@x,y ..." in arrival order.
    std::string Touches() const {
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
        std::string all;
        for (const Touch& touch : input.Touches()) {
            all += (all.empty() ? "" : " ") + std::to_string(touch.fingerId) + ":" +
                   kPhases[static_cast<int>(touch.phase)] + "@" + std::to_string(static_cast<int>(touch.position.x)) +
                   "," + std::to_string(static_cast<int>(touch.position.y));
        }
        return all;
    }
};

TEST(InputTest, AButtonHeldOverFramesReadsAsOnePressAndOneRelease) {
    struct Expect {
        bool down, held, up;
    };
    ScriptedScreen screen;
    const std::vector<ScriptedInput::Frame> frames = {
        {InputEvent::Press(10, 20)}, {}, {InputEvent::Move(30, 40)}, {InputEvent::Release(30, 40)}, {},
    };
    const Expect expected[] = {{true, true, false}, {false, true, false}, {false, true, false},
                               {false, false, true}, {false, false, false}};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        screen.Frame(frames[i]);
        EXPECT_EQ(screen.input.ButtonDown(), expected[i].down);
        EXPECT_EQ(screen.input.ButtonHeld(), expected[i].held);
        EXPECT_EQ(screen.input.ButtonUp(), expected[i].up);
    }
    EXPECT_EQ(screen.input.PointerPosition(), Vector2(30, kHeight - 1 - 40));
}

TEST(InputTest, EdgesWithinOneFrame) {
    ScriptedScreen screen;
    // A click shorter than a frame shows both edges.
    screen.Frame({InputEvent::Press(1, 1), InputEvent::Release(1, 1)});
    EXPECT_TRUE(screen.input.ButtonDown());
    EXPECT_TRUE(screen.input.ButtonUp());
    EXPECT_FALSE(screen.input.ButtonHeld());
    // A release of a button that is not held, and a key repeat, are no edges.
    screen.Frame({InputEvent::Release(1, 1), InputEvent::KeyPress(Key::Space)});
    EXPECT_FALSE(screen.input.ButtonUp());
    EXPECT_TRUE(screen.input.KeyDown(Key::Space));
    screen.Frame({InputEvent::KeyPress(Key::Space)});
    EXPECT_FALSE(screen.input.KeyDown(Key::Space));
    EXPECT_TRUE(screen.input.KeyHeld(Key::Space));
    EXPECT_FALSE(screen.input.KeyDown(Key::Escape));
    screen.Frame({InputEvent::KeyRelease(Key::Space), InputEvent::KeyPress(Key::Escape)});
    EXPECT_TRUE(screen.input.KeyUp(Key::Space));
    EXPECT_TRUE(screen.input.KeyDown(Key::Escape));
    EXPECT_FALSE(screen.input.IsPhonePlatform());
}

TEST(InputTest, PositionsAreFlippedToABottomLeftOrigin) {
    struct Case {
        float x, y;  // as reported: top-left origin
        Vector2 read;
        bool within;
    };
    const Case cases[] = {
        {0, 0, {0, kHeight - 1}, true},                     // top-left pixel
        {kWidth - 1, kHeight - 1, {kWidth - 1, 0}, true},    // bottom-right pixel
        {100, 200, {100, kHeight - 1 - 200}, true},
        {kWidth, 10, {kWidth, kHeight - 11}, false},         // right of the screen
        {10, kHeight, {10, -1}, false},                      // below it
        {-1, 10, {-1, kHeight - 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ScriptedScreen screen;
        screen.Frame({InputEvent::Move(c.x, c.y)});
        EXPECT_EQ(screen.input.PointerPosition(), c.read);
        EXPECT_EQ(screen.input.PointerWithinScreen(), c.within);
        screen.Frame({InputEvent::Finger(Kind::TouchBegan, 1, c.x, c.y)});
        ASSERT_EQ(screen.input.Touches().size(), 1u);
        EXPECT_EQ(screen.input.Touches()[0].position, c.read);
    }
    // Without a screen size nothing lies within the screen.
    Input none;
    EXPECT_FALSE(none.PointerWithinScreen());
}

TEST(InputTest, TouchesByPhase) {
    ScriptedScreen screen;
    struct Step {
        ScriptedInput::Frame events;
        std::string touches;
    };
    const Step steps[] = {
        {{InputEvent::Finger(Kind::TouchBegan, 7, 10, 959), InputEvent::Finger(Kind::TouchMoved, 7, 12, 959)},
         "7:began@12,0"},
        {{InputEvent::Finger(Kind::TouchMoved, 7, 20, 959), InputEvent::Finger(Kind::TouchBegan, 3, 5, 949)},
         "7:moved@20,0 3:began@5,10"},
        {{}, "7:stationary@20,0 3:stationary@5,10"},
        {{InputEvent::Finger(Kind::TouchEnded, 7, 25, 959), InputEvent::Finger(Kind::TouchCancelled, 3, 0, 0)},
         "7:ended@25,0 3:cancelled@5,10"},  // a cancel keeps the last position
        {{}, ""},
        // Begun and lifted within one frame: seen as began, then as ended in the next frame.
        {{InputEvent::Finger(Kind::TouchBegan, 1, 1, 959), InputEvent::Finger(Kind::TouchEnded, 1, 2, 959),
          InputEvent::Finger(Kind::TouchBegan, 1, 3, 959)},
         "1:began@1,0"},
        {{InputEvent::Finger(Kind::TouchBegan, 2, 9, 959)}, "1:ended@2,0 2:began@9,0"},
        {{}, "2:stationary@9,0 1:began@3,0"},  // the same finger again, once the first touch is gone: a new touch
        // Events for fingers that are not down are ignored.
        {{InputEvent::Finger(Kind::TouchMoved, 99, 1, 1), InputEvent::Finger(Kind::TouchEnded, 98, 1, 1)},
         "2:stationary@9,0 1:stationary@3,0"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        screen.Frame(steps[i].events);
        EXPECT_EQ(screen.Touches(), steps[i].touches) << "frame " << i + 1;
    }
}

TEST(InputTest, TouchesRememberTheFrameTheyBeganAndWheelAndTextLastOneFrame) {
    ScriptedScreen screen;
    screen.Frame({InputEvent::Finger(Kind::TouchBegan, 4, 1, 1), InputEvent::WheelSteps(0, 1),
                  InputEvent::WheelSteps(0, 2), InputEvent::Typed(U'a'), InputEvent::Typed(U'\u3042')});
    ASSERT_EQ(screen.input.Touches().size(), 1u);
    EXPECT_EQ(screen.input.Touches()[0].beganFrame, screen.input.FrameCount());
    EXPECT_EQ(screen.input.ScrollDelta(), (Vector2{0, 3}));
    EXPECT_EQ(screen.input.TextEntered(), U"a\u3042");

    screen.Frame();
    EXPECT_EQ(screen.input.Touches()[0].beganFrame + 1, screen.input.FrameCount());
    EXPECT_EQ(screen.input.ScrollDelta(), (Vector2{0, 0}));
    EXPECT_TRUE(screen.input.TextEntered().empty());
}

TEST(InputTest, AScriptThatRunsOutLeavesTheStateAsItWas) {
    ScriptedScreen screen;
    screen.script = std::make_shared<ScriptedInput>(ScriptedInput::Script{{InputEvent::Press(1, 1)}, {}});
    screen.input.SetSource(screen.script);
    screen.input.BeginFrame();
    EXPECT_TRUE(screen.input.ButtonDown());
    EXPECT_EQ(screen.script->Remaining(), 1u);
    screen.input.BeginFrame();
    screen.input.BeginFrame();  // past the end: nothing happens
    EXPECT_FALSE(screen.input.ButtonDown());
    EXPECT_TRUE(screen.input.ButtonHeld());
}

TEST(InputTest, TheProcessWideStateIsReplacedForAScope) {
    Input& outer = Input::Current();
    {
        Input::Scoped scoped;
        EXPECT_EQ(&Input::Current(), &scoped.Get());
        EXPECT_NE(&Input::Current(), &outer);
    }
    EXPECT_EQ(&Input::Current(), &outer);
}

// --- The SDL back-end ------------------------------------------------------------------------------------------

SDL_Event KeyEvent(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    event.key.repeat = repeat;
    return event;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 window = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = window;
    return event;
}

SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, Uint32 window) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = window;
    return event;
}

TEST(SdlInputTest, KeysAndTheLeftButtonMapToTheInputState) {
    auto sdl = std::make_shared<SdlInput>();
    Input input;
    input.SetScreenSize(kWidth, kHeight);
    input.SetSource(sdl);

    sdl->Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    sdl->Feed(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    sdl->Feed(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));  // not the primary button
    input.BeginFrame();
    EXPECT_TRUE(input.KeyDown(Key::Space));
    EXPECT_TRUE(input.KeyDown(Key::Escape));  // the back button is the back key
    EXPECT_FALSE(input.ButtonDown());

    sdl->Feed(KeyEvent(SDL_KEYUP, SDLK_AC_BACK));
    sdl->Feed(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    sdl->Feed(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1));  // a repeat
    sdl->Feed(KeyEvent(SDL_KEYDOWN, SDLK_a));         // not a key the player uses
    sdl->Feed(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200));
    input.BeginFrame();
    EXPECT_TRUE(input.KeyDown(Key::Escape));
    EXPECT_FALSE(input.KeyDown(Key::Space));
    EXPECT_TRUE(input.ButtonDown());
    EXPECT_EQ(input.PointerPosition(), Vector2(100, kHeight - 1 - 200));

    input.BeginFrame();  // drained: nothing new
    EXPECT_FALSE(input.ButtonDown());
    EXPECT_TRUE(input.ButtonHeld());
}

// Fingers are fractions of their window; this needs SDL's video (its dummy driver serves without a display).
TEST(SdlInputTest, TheWheelAndTypedTextReachTheInputState) {
    auto sdl = std::make_shared<SdlInput>();
    Input input;
    input.SetSource(sdl);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdl->Feed(wheel);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "a\xE3\x81\x82\xFF!");  // an ill-formed byte drops
    sdl->Feed(text);
    input.BeginFrame();
    EXPECT_EQ(input.ScrollDelta(), (Vector2{0, -2}));
    EXPECT_EQ(input.TextEntered(), U"a\u3042!");
}

TEST(SdlInputTest, FingersBecomePixelsOfTheirWindowAndAreCancelledWhenFocusIsLost) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no SDL window: " << SDL_GetError();
    }
    const Uint32 id = SDL_GetWindowID(window);

    auto sdl = std::make_shared<SdlInput>();
    Input input;
    input.SetScreenSize(200, 100);
    input.SetSource(sdl);
    sdl->Feed(FingerEvent(SDL_FINGERDOWN, 4, 0.5f, 0.25f, id));
    sdl->Feed(FingerEvent(SDL_FINGERDOWN, 5, 1.0f, 1.0f, id));  // the far edge stays inside the window
    input.BeginFrame();
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].position, Vector2(100, 100 - 1 - 25));
    EXPECT_EQ(input.Touches()[1].position, Vector2(199, 0));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = id;
    sdl->Feed(FingerEvent(SDL_FINGERUP, 5, 1.0f, 1.0f, id));
    sdl->Feed(focus);
    input.BeginFrame();
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Cancelled);
    EXPECT_EQ(input.Touches()[1].phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_TRUE(input.Touches().empty());

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace plotwave::platform
