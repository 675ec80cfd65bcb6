/*
 * Plays scripted input into the running world and judges where taps land. Each action is turned
 * into events for Frame, which queues them, lets the input state take them in and steps the world
 * once. Clicks go through Aim first, which works out the screen point and leaves its verdict in
 * error_; the tap follows, and the result is read back from error_. Dump is separate and only
 * reads the tree.
 */
#include "platform/ui/UiTestDriver.h"

#include "platform/ui/Canvas.h"

#include <cstdio>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::platform::ui {
namespace {

std::string Number(float v) {
    char buffer[32];
    // %g drops trailing zeros and keeps six significant digits, so 100 prints as "100" and 0.5 as
    // "0.5".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

void DumpObject(const SceneObject& object, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += object.Name();
    if (!object.ActiveSelf()) out += " (inactive)";
    if (auto* rect = object.GetComponent<RectTransform>()) {
        const platform::Rect r = rect->GetRect();
        out += " [" + Number(r.width) + "x" + Number(r.height) + "]";
    }
    for (Component* c : object.Components()) {
        // The first matching type wins, so a component adds at most one label; types not tested
        // here add nothing.
        if (auto* text = dynamic_cast<Text*>(c)) out += " Text \"" + text->GetText() + "\"";
        else if (auto* field = dynamic_cast<InputField*>(c)) out += " InputField \"" + field->GetText() + "\"";
        else if (auto* toggle = dynamic_cast<Toggle*>(c)) out += toggle->IsOn() ? " Toggle on" : " Toggle off";
        else if (auto* slider = dynamic_cast<Slider*>(c)) out += " Slider " + Number(slider->Value());
        else if (auto* button = dynamic_cast<Button*>(c)) out += button->interactable ? " Button" : " Button (disabled)";
        else if (dynamic_cast<Image*>(c)) out += " Image";
        else if (dynamic_cast<RawImage*>(c)) out += " RawImage";
    }
    out += '\n';
    for (const SceneObject* child : object.Children()) DumpObject(*child, depth + 1, out);
}

}  // namespace

UiTestDriver::UiTestDriver(double frameSeconds) : frameSeconds_(frameSeconds) { Input::Current().SetSource(script_); }

SceneObject* UiTestDriver::Find(std::string_view path) const { return World::Current().FindObject(path); }

void UiTestDriver::Frame(ScriptedInput::Frame events) {
    // Queued before BeginFrame so that the step below already runs with these events.
    script_->Add(std::move(events));
    Input::Current().BeginFrame();
    World::Current().Loop().Step(frameSeconds_);
}

void UiTestDriver::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

Vector2 UiTestDriver::ToWindow(Vector2 point) const {
    // Flips y between bottom-left and top-left origins: at a height of 720, y 0 becomes 719 and y
    // 719 becomes 0.
    return {point.x, static_cast<float>(Input::Current().ScreenHeight() - 1) - point.y};
}

Ref<Graphic> UiTestDriver::TapAt(Vector2 point) {
    EventSystem* events = EventSystem::Current();
    // Asked before the frames run, because they may change what lies under the point.
    const Ref<Graphic> hit = events ? events->TopHit(point) : nullptr;
    const Vector2 w = ToWindow(point);
    Frame({InputEvent::Move(w.x, w.y), InputEvent::Press(w.x, w.y)});
    Frame({InputEvent::Release(w.x, w.y)});
    return hit;
}

// There are three outcomes: no point with an error, a point with an error when the tap would miss,
// and a point with error_ empty when it would land.
std::optional<Vector2> UiTestDriver::Aim(SceneObject* object, std::string_view path) {
    error_.clear();
    if (!object) return error_ = "no object '" + std::string(path) + "'", std::nullopt;
    if (!object->ActiveInHierarchy()) return error_ = "'" + std::string(path) + "' is inactive", std::nullopt;
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) return error_ = "'" + std::string(path) + "' has no rectangle", std::nullopt;
    const platform::Rect r = rect->WorldRect();
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // The search starts at the object itself and the nearest canvas wins; with none, the point
    // stays as the rectangle gave it.
    for (const SceneObject* o = object; o; o = o->Parent()) {
        if (const auto* canvas = o->GetComponent<Canvas>()) {
            centre = canvas->CanvasToScreenPoint(centre);  // a world-space canvas is seen through its camera
            break;
        }
    }
    EventSystem* events = EventSystem::Current();
    Graphic* hit = events ? events->TopHit(centre) : nullptr;
    if (!hit) error_ = "the tap on '" + std::string(path) + "' hit nothing";
    else if (&hit->Owner() != object && !hit->Owner().IsChildOf(object))
        error_ = "the tap on '" + std::string(path) + "' landed on '" + hit->Owner().Name() + "'";
    return centre;
}

bool UiTestDriver::WouldHit(std::string_view path) { return Aim(Find(path), path) && error_.empty(); }

bool UiTestDriver::WouldHit(SceneObject& object) { return Aim(&object, object.Name()) && error_.empty(); }

bool UiTestDriver::Click(std::string_view path) {
    // Judged before the tap: the tap may destroy what it hit.
    const std::optional<Vector2> centre = Aim(Find(path), path);
    if (!centre) return false;
    TapAt(*centre);
    // A miss is still tapped, so whatever covers the object receives the press, yet the result is
    // false.
    return error_.empty();
}

bool UiTestDriver::Click(SceneObject& object) {
    const std::optional<Vector2> centre = Aim(&object, object.Name());
    if (!centre) return false;
    TapAt(*centre);
    return error_.empty();
}

void UiTestDriver::PressBack() {
    Frame({InputEvent::KeyPress(Key::Escape)});
    Frame({InputEvent::KeyRelease(Key::Escape)});
}

bool UiTestDriver::TypeText(std::string_view path, std::string_view utf8) {
    SceneObject* object = Find(path);
    auto* field = object ? object->GetComponent<InputField>() : nullptr;
    if (!field) return error_ = "no input field '" + std::string(path) + "'", false;
    // The click alone takes two frames, so the typed characters arrive in a third.
    if (!Click(path)) return false;
    if (!field->IsFocused()) return error_ = "'" + std::string(path) + "' did not take the focus", false;
    ScriptedInput::Frame typed;
    // One event per code point, not per byte: a two-byte "é" is typed once.
    for (char32_t c : DecodeUtf8(utf8)) typed.push_back(InputEvent::Typed(c));
    Frame(std::move(typed));
    return true;
}

std::string UiTestDriver::Dump(std::string_view path) const {
    std::string out;
    // An absent object gives an empty string, while a found one gives at least a line break.
    if (const SceneObject* object = Find(path)) DumpObject(*object, 0, out);
    return out;
}

}  // namespace plotwave::platform::ui
