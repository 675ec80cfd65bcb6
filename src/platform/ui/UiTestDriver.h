#pragma once
// Drives the UI as a player would, for tests: frames of real input through the input state, the event system
// and the raycaster (a tap on a covered button reaches the cover, as it would on a phone).
//
//     UiTestDriver ui;                       // feeds Input::Current() from a script; needs an EventSystem
//     ASSERT_TRUE(ui.Click("Menu/Panel/BtnStart")) << ui.LastError();
//     ui.TypeText("Menu/Name", "Alice");
//     EXPECT_EQ(ui.Dump("Menu/Panel"), golden);
//
// Every call steps whole frames (Input::BeginFrame, then the world's frame loop) at a fixed time step.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace plotwave::platform {
class SceneObject;
}  // namespace plotwave::platform

namespace plotwave::platform::ui {

class Graphic;

class UiTestDriver {
public:
    explicit UiTestDriver(double frameSeconds = 1.0 / 30);

    // An object by path from the world's roots, active or not (null when absent).
    SceneObject* Find(std::string_view path) const;
    // Taps the centre of the object's rectangle; false (LastError says why) when the object is missing or
    // inactive, or when the tap lands on something that is not the object or below it.
    bool Click(std::string_view path);
    // What Click judges before it taps: true when a tap on the object's centre would land on it or below it;
    // false with LastError set otherwise. Taps nothing.
    bool WouldHit(std::string_view path);
    // The same for an object found otherwise (one of several siblings of one name).
    bool Click(SceneObject& object);
    bool WouldHit(SceneObject& object);
    // A press in one frame and the release in the next at a screen point (bottom-left origin); the graphic the
    // press hit (empty when none, or when the tap destroyed it).
    Ref<Graphic> TapAt(Vector2 point);
    // The back key (Escape) down in one frame and up in the next.
    void PressBack();
    // Focuses the input field at `path` with a click and types the text in one frame (validation applies).
    bool TypeText(std::string_view path, std::string_view utf8);
    // One frame with these events (top-left positions, as a window reports them).
    void Frame(ScriptedInput::Frame events = {});
    void Frames(int count);

    // The subtree as indented text: one line per object with its components' state (for goldens).
    std::string Dump(std::string_view path) const;
    const std::string& LastError() const { return error_; }

private:
    Vector2 ToWindow(Vector2 point) const;
    // The screen point Click aims at, judged as WouldHit does; nullopt with error_ set when it has none.
    std::optional<Vector2> Aim(SceneObject* object, std::string_view name);
    std::shared_ptr<ScriptedInput> script_ = std::make_shared<ScriptedInput>();
    double frameSeconds_;
    std::string error_;
};

}  // namespace plotwave::platform::ui
