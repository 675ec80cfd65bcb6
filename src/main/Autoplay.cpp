/*
 * Turns a JSON scenario into a list of checked steps and plays them one after another against the
 * running world. Load reads the file for Parse, which has ReadStep fill and check one AutoplayStep
 * per entry, so Run can rely on the members a kind needs. Run handles back, frames, screenshot and
 * quit itself and gives the other kinds to Poll, with a frame between polls. What Poll leaves in
 * `seen` becomes the reason in a time-out error, while framesSinceTap_ and heard_ carry state
 * between polls.
 */
#include "main/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioMixer.h"
#include "platform/codec/Json.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace plotwave::launcher {

namespace {

using platform::JsonValue;

constexpr std::size_t kMaxScenarioBytes = std::size_t{1} << 20;
constexpr int kFramesBetweenTaps = 15;  // half a second at 30 frames per second
constexpr float kHeard = 0.01f;         // a mixed sample this loud (of full scale) is a sound, not silence

// "10 s", "2.5 s": what an error shows of a time-out.
std::string Seconds(std::chrono::milliseconds time) {
    std::ostringstream out;
    out << static_cast<double>(time.count()) / 1000.0 << " s";
    return out.str();
}

// A time-out member in seconds: a positive finite number, else the reason in `error`.
bool ReadTimeout(const JsonValue& owner, std::chrono::milliseconds& timeout, std::string& error) {
    // A missing member leaves `timeout` as it was, so the defaults survive: 10 s for a scenario, 0
    // for a step, which Run reads as the scenario's.
    const JsonValue* value = owner.Find("timeout");
    if (!value) return true;
    const double seconds = value->AsNumber(-1);
    // The reason is assigned first and the comma operator then yields the failure value; the other
    // readers use the same form. The upper bound also keeps the conversion to milliseconds in
    // range: 2.5 becomes 2500, 3600 becomes 3600000.
    if (!value->IsNumber() || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600)
        return error = "\"timeout\" must be a number of seconds above 0 and at most 3600", false;
    timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    return true;
}

// Succeeds without touching `into` when the member is missing, so callers test for an empty string
// where the member is required.
bool ReadString(const JsonValue& step, const char* name, std::string& into, std::string& error) {
    const JsonValue* value = step.Find(name);
    if (!value) return true;
    if (!value->IsString()) return error = std::string("\"") + name + "\" must be text", false;
    into = value->AsString();
    return true;
}

// The members read first are type-checked whatever the kind, so a \"name\" that is not text is
// refused even on a wait. The kind then demands what it needs.
std::optional<AutoplayStep> ReadStep(const JsonValue& value, std::string& error) {
    if (!value.IsObject()) return error = "a step must be an object", std::nullopt;
    AutoplayStep step;
    std::string kind;
    if (!ReadString(value, "do", kind, error) || !ReadString(value, "path", step.path, error) ||
        !ReadString(value, "text", step.text, error) || !ReadString(value, "name", step.name, error) ||
        !ReadTimeout(value, step.timeout, error))
        return std::nullopt;
    if (const JsonValue* active = value.Find("active")) {
        if (!active->IsBool()) return error = "\"active\" must be true or false", std::nullopt;
        step.active = active->AsBool();
    }
    if (kind == "wait") {
        step.kind = AutoplayStep::Kind::Wait;
        if (step.path.empty()) return error = "a wait needs \"path\"", std::nullopt;
    } else if (kind == "tap") {
        step.kind = AutoplayStep::Kind::Tap;
        if (const JsonValue* at = value.Find("at")) {
            const auto& xy = at->AsArray();
            // The bounds are negated comparisons so that a NaN, for which each of them is false,
            // is refused too. atX and atY are set together, which lets later code test atX alone.
            if (xy.size() != 2 || !xy[0].IsNumber() || !xy[1].IsNumber() || !(xy[0].AsNumber() >= 0) ||
                !(xy[0].AsNumber() <= 1) || !(xy[1].AsNumber() >= 0) || !(xy[1].AsNumber() <= 1))
                return error = "\"at\" must be two fractions of the screen, [x, y] from 0 to 1", std::nullopt;
            step.atX = static_cast<float>(xy[0].AsNumber());
            step.atY = static_cast<float>(xy[1].AsNumber());
            if (!ReadString(value, "until", step.text, error)) return std::nullopt;
        }
        // Both sides are true when neither target is given and both false when both are, so
        // equality means the step has no single target.
        if (step.path.empty() == !step.atX) return error = "a tap needs either \"path\" or \"at\"", std::nullopt;
    } else if (kind == "type") {
        step.kind = AutoplayStep::Kind::Type;
        if (step.path.empty()) return error = "a type step needs \"path\"", std::nullopt;
    } else if (kind == "back") {
        step.kind = AutoplayStep::Kind::Back;
    } else if (kind == "line") {
        step.kind = AutoplayStep::Kind::Line;
        if (step.text.empty()) return error = "a line needs \"text\"", std::nullopt;
    } else if (kind == "screenshot") {
        step.kind = AutoplayStep::Kind::Screenshot;
        // The name becomes a file name in the screenshots folder: one plain part, nothing that climbs out.
        if (step.name.empty() || step.name.find_first_of("/\\") != std::string::npos || step.name[0] == '.')
            return error = "a screenshot needs a \"name\" that is a plain file name", std::nullopt;
    } else if (kind == "frames") {
        step.kind = AutoplayStep::Kind::Frames;
        const JsonValue* count = value.Find("count");
        // A missing count becomes -1 and fails the same range check as 0 or 100001. The comparison
        // with floor refuses fractions such as 2.5.
        const double n = count ? count->AsNumber(-1) : -1;
        if (!(n >= 1 && n <= 100000) || n != std::floor(n))
            return error = "frames need a \"count\" from 1 to 100000", std::nullopt;
        step.count = static_cast<int>(n);
    } else if (kind == "sound") {
        step.kind = AutoplayStep::Kind::Sound;
    } else if (kind == "quit") {
        std::string by;
        if (!ReadString(value, "by", by, error)) return std::nullopt;
        if (!by.empty() && by != "app") return error = "\"by\" of a quit can only be \"app\"", std::nullopt;
        step.kind = by.empty() ? AutoplayStep::Kind::Quit : AutoplayStep::Kind::AwaitQuit;
    } else {
        return error = kind.empty() ? "a step needs \"do\"" : "unknown step \"" + kind + "\"", std::nullopt;
    }
    return step;
}

bool IsTagNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The length of the rich-text tag at text[at] ("<b>", "</color>", "<size=20>"), 0 when there is none.
std::size_t TagLength(std::string_view text, std::size_t at) {
    // For "<size=20>" at 0 the name ends at 5, the value runs to the '>' at 8, and the result is
    // 9. In "1 < 2" the space leaves the name empty, so the sign stays as text. A value also stops
    // at another '<', so an unclosed tag does not swallow the next one.
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && IsTagNameChar(text[i])) ++i;
    if (i == nameStart) return 0;
    if (i < text.size() && text[i] == '=')
        while (i < text.size() && text[i] != '>' && text[i] != '<') ++i;
    return i < text.size() && text[i] == '>' ? i + 1 - at : 0;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (std::size_t n = TagLength(text, i)) {
                i += n;
                continue;
            }
        }
        // compare shortens its range at the end of the text, so a lone last byte simply fails to
        // match.
        if (text.compare(i, 2, "\xC2\xA0") == 0) {  // U+00A0 no-break space
            out += ' ';
            i += 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string ActiveObjectsDump(std::size_t maxLines) {
    std::string out;
    std::size_t lines = 0;
    // A lambda cannot name itself inside its body, so it is handed itself as `self` to walk the
    // tree depth first.
    auto visit = [&](auto& self, const platform::SceneObject& object, const std::string& parent) -> void {
        if (!object.ActiveInHierarchy()) return;
        const std::string path = parent.empty() ? object.Name() : parent + "/" + object.Name();
        // Counting goes on past the limit to feed the closing line: with a limit of 2 and three
        // childless active roots, `lines` ends at 3 and it says 1 more. Children of an object left
        // out are not visited.
        if (lines++ >= maxLines) return;
        out += path;
        for (const platform::Component* c : object.Components()) {
            if (const auto* text = dynamic_cast<const platform::ui::Text*>(c)) out += " Text \"" + text->GetText() + "\"";
            else if (dynamic_cast<const platform::ui::InputField*>(c)) out += " InputField";
            else if (dynamic_cast<const platform::ui::Button*>(c)) out += " Button";
        }
        out += '\n';
        for (const platform::SceneObject* child : object.Children()) self(self, *child, path);
    };
    for (const platform::SceneObject* root : platform::World::Current().Roots()) visit(visit, *root, {});
    if (lines > maxLines) out += "... and " + std::to_string(lines - maxLines) + " more\n";
    return out;
}

std::string AutoplayStep::Describe() const {
    switch (kind) {
    case Kind::Wait: return std::string(active ? "wait for '" : "wait for no '") + path + "'";
    case Kind::Tap:
        if (atX) {
            std::ostringstream out;
            out << "tap at (" << *atX << ", " << *atY << ")";
            if (!text.empty()) out << " until \"" << text << "\"";
            return out.str();
        }
        return "tap '" + path + "'" + (text.empty() ? "" : " showing \"" + text + "\"");
    case Kind::Type: return "type \"" + text + "\" into '" + path + "'";
    case Kind::Back: return "back key";
    case Kind::Line: return "line \"" + text + "\"";
    case Kind::Screenshot: return "screenshot '" + name + "'";
    case Kind::Frames: return std::to_string(count) + (count == 1 ? " frame" : " frames");
    case Kind::Sound: return "a sound through the mixer";
    case Kind::Quit: return "quit";
    case Kind::AwaitQuit: return "quit by the app";
    }
    return {};
}

std::optional<AutoplayScenario> AutoplayScenario::Parse(std::string_view text, std::string& error) {
    platform::JsonLimits limits;
    limits.maxBytes = kMaxScenarioBytes;
    platform::JsonParsed parsed = platform::ParseJson(text, limits);
    if (!parsed.ok) return error = parsed.error, std::nullopt;
    if (!parsed.value.IsObject()) return error = "a scenario must be a JSON object", std::nullopt;
    AutoplayScenario scenario;
    if (!ReadTimeout(parsed.value, scenario.timeout, error)) return std::nullopt;
    const JsonValue* steps = parsed.value.Find("steps");
    if (!steps || !steps->IsArray() || steps->AsArray().empty())
        return error = "a scenario needs \"steps\", a list of at least one step", std::nullopt;
    for (const JsonValue& value : steps->AsArray()) {
        std::optional<AutoplayStep> step = ReadStep(value, error);
        // The step being read is not in the list yet, so two accepted steps make this one "step
        // 3", counted from 1 as in Run. The old error is read before the assignment replaces it.
        if (!step) return error = "step " + std::to_string(scenario.steps.size() + 1) + ": " + error, std::nullopt;
        scenario.steps.push_back(std::move(*step));
    }
    return scenario;
}

std::optional<AutoplayScenario> AutoplayScenario::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = "cannot read '" + file.string() + "'", std::nullopt;
    std::string text;
    char buffer[4096];
    // A short last block makes read fail but still counts in gcount: 5000 bytes arrive as 4096,
    // then 904, and the next attempt gets 0 and ends the loop. Checking the size per block gives
    // up early on an oversized file.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxScenarioBytes) return error = "'" + file.string() + "' is too long", std::nullopt;
    }
    std::optional<AutoplayScenario> scenario = Parse(text, error);
    if (!scenario) error = file.string() + ": " + error;
    return scenario;
}

// The scenario and host are moved in, but the driver is only referred to, so it must outlive the
// runner.
AutoplayRunner::AutoplayRunner(AutoplayScenario scenario, AutoplayHost host, platform::ui::UiTestDriver& driver)
    : scenario_(std::move(scenario)), host_(std::move(host)), driver_(driver) {}

void AutoplayRunner::Frame() {
    if (host_.frame) host_.frame();
    else driver_.Frame();
}

// Requires a step with atX and atY set. The size less one maps 1 to the last pixel instead of one
// past it: on a 540 by 960 screen [0.5, 1] gives (269.5, 959).
platform::Vector2 AutoplayRunner::ScreenPoint(const AutoplayStep& step) const {
    const platform::Input& input = platform::Input::Current();
    const float x = *step.atX * static_cast<float>(input.ScreenWidth() - 1);
    const float y = *step.atY * static_cast<float>(input.ScreenHeight() - 1);
    return {x, y};
}

namespace {

// Whether an active, enabled text at or below `object` shows `wanted`; `last` is the last other text seen.
bool SubtreeShows(const platform::SceneObject& object, const std::string& wanted, std::string& last) {
    // An inactive object rules out its whole branch. The match is a substring of the visible text,
    // so "Hi" is found in "<b>Hi</b>, Kai"; texts that do not match are kept in `last` for the
    // error message.
    if (!object.ActiveInHierarchy()) return false;
    for (const auto* text : object.GetComponents<platform::ui::Text>()) {
        if (!text->IsActiveAndEnabled()) continue;
        std::string shown = VisibleText(text->GetText());
        if (shown.find(wanted) != std::string::npos) return true;
        if (!shown.empty()) last = std::move(shown);
    }
    for (const platform::SceneObject* child : object.Children())
        if (SubtreeShows(*child, wanted, last)) return true;
    return false;
}

}  // namespace

bool AutoplayRunner::TextShown(const AutoplayStep& step, std::string& seen) const {
    const platform::World& world = platform::World::Current();
    const std::string wanted = VisibleText(step.text);
    std::string last;
    bool found = false;
    if (!step.path.empty()) {
        const platform::SceneObject* root = world.FindObject(step.path);
        if (!root) return seen = "no object '" + step.path + "'", false;
        found = SubtreeShows(*root, wanted, last);
    } else {
        for (const platform::SceneObject* object : world.Roots())
            if ((found = SubtreeShows(*object, wanted, last))) break;
    }
    if (!found) seen = last.empty() ? "no text shown" : "the last text seen was \"" + last + "\"";
    return found;
}

// The path leads to one object; its parent's children, or the world's roots, are then searched for
// the same name, that object included. With three "Choice" objects whose second alone shows "Go",
// the second is returned.
platform::SceneObject* AutoplayRunner::ObjectShowing(const AutoplayStep& step, std::string& seen) const {
    platform::SceneObject* first = driver_.Find(step.path);
    if (!first) return seen = "no object '" + step.path + "'", nullptr;
    const std::string wanted = VisibleText(step.text);
    const platform::SceneObject* parent = first->Parent();
    const auto& siblings = parent ? parent->Children() : platform::World::Current().Roots();
    std::string last;
    for (platform::SceneObject* object : siblings)
        if (object->Name() == first->Name() && SubtreeShows(*object, wanted, last)) return object;
    seen = "no active '" + step.path + "' shows \"" + step.text + "\"";
    return nullptr;
}

// Has effects besides its answer: it may tap, type or change framesSinceTap_ and heard_, so call
// it once per frame. False means try again; Run decides when to give up.
bool AutoplayRunner::Poll(const AutoplayStep& step, std::string& seen) {
    switch (step.kind) {
    case AutoplayStep::Kind::Wait: {
        const platform::SceneObject* object = driver_.Find(step.path);
        const bool active = object && object->ActiveInHierarchy();
        if (active == step.active) return true;
        seen = object ? (active ? "it is still active" : "it is inactive") : "there is no such object";
        return false;
    }
    case AutoplayStep::Kind::Tap:
        if (step.atX) {
            if (step.text.empty()) return driver_.TapAt(ScreenPoint(step)), true;
            // The text is looked for before tapping; otherwise a text already on the screen would
            // get one more tap, which could move the story past it.
            if (TextShown(step, seen)) return true;
            // The old count is tested, so taps fall on polls 0, 15, 30 and so on. Run sets the
            // count to 0 for each polled step, which makes the first unmet poll tap at once.
            if (framesSinceTap_++ % kFramesBetweenTaps == 0) driver_.TapAt(ScreenPoint(step));
            return false;
        }
        if (!step.text.empty()) {
            platform::SceneObject* object = ObjectShowing(step, seen);
            if (!object) return false;
            // The hit test comes before the click, so an object a tap would not reach yet is tried
            // again on the next frame. The object itself is passed on, since the path would lead
            // back to the first sibling.
            if (!driver_.WouldHit(*object)) return seen = driver_.LastError(), false;
            return driver_.Click(*object) || (seen = driver_.LastError(), false);
        }
        if (!driver_.WouldHit(step.path)) return seen = driver_.LastError(), false;
        if (!driver_.Click(step.path)) return seen = driver_.LastError(), false;
        return true;
    case AutoplayStep::Kind::Type: {
        if (!driver_.WouldHit(step.path)) return seen = driver_.LastError(), false;
        // The typed text replaces what the field holds, as when a player selects it all and types over it.
        platform::SceneObject* object = driver_.Find(step.path);
        // The field is cleared only after the hit test passed, so one that cannot be reached yet
        // keeps its content. If TypeText fails, the next poll clears again and starts over.
        if (auto* field = object ? object->GetComponent<platform::ui::InputField>() : nullptr) field->SetText({});
        if (!driver_.TypeText(step.path, step.text)) return seen = driver_.LastError(), false;
        return true;
    }
    case AutoplayStep::Kind::Line: return TextShown(step, seen);
    case AutoplayStep::Kind::Sound: {
        const std::shared_ptr<platform::AudioMixer> mixer = platform::AudioMixer::Current();
        if (!mixer) return seen = "there is no sound device mixer", false;
        heard_ = std::max(heard_, mixer->TakePeak());
        if (heard_ < kHeard) return seen = "the mixer has mixed only silence", false;
        heard_ = 0;  // the next sound step listens from here
        return true;
    }
    case AutoplayStep::Kind::AwaitQuit:
        seen = "the app has not asked to quit";
        return host_.quitRequested && host_.quitRequested();
    case AutoplayStep::Kind::Back:
    case AutoplayStep::Kind::Screenshot:
    case AutoplayStep::Kind::Frames:
    case AutoplayStep::Kind::Quit: break;
    }
    return true;
}

AutoplayOutcome AutoplayRunner::Run() {
    AutoplayOutcome outcome;
    // Fills the shared outcome and returns a copy of it. stepsRun is left alone and so still holds
    // the number of steps met before the failing one.
    auto fail = [&](std::size_t index, const AutoplayStep& step, const std::string& why) {
        outcome.error = "Autoplay: step " + std::to_string(index + 1) + " (" + step.Describe() + ") " + why;
        outcome.screen = ActiveObjectsDump();
        return outcome;
    };
    for (std::size_t i = 0; i < scenario_.steps.size(); ++i) {
        const AutoplayStep& step = scenario_.steps[i];
        platform::Log::Info("Autoplay: step " + std::to_string(i + 1) + ": " + step.Describe());
        auto quitting = [&] { return host_.quitRequested && host_.quitRequested(); };
        switch (step.kind) {
        case AutoplayStep::Kind::Quit:
            // Success is reported as soon as the request is made, without waiting for the exit;
            // steps listed after this one are not run.
            if (host_.requestQuit) host_.requestQuit();
            outcome.ok = true;
            outcome.stepsRun = i + 1;
            return outcome;
        case AutoplayStep::Kind::Back:
            driver_.PressBack();
            break;
        case AutoplayStep::Kind::Frames:
            // The quit is tested before each frame and again after the loop, so one asked for
            // during the last frame fails the step as well.
            for (int f = 0; f < step.count && !quitting(); ++f) Frame();
            if (quitting()) return fail(i, step, "failed: the app quit");
            break;
        case AutoplayStep::Kind::Screenshot: {
            if (host_.screenshotFolder.empty()) {
                platform::Log::Info("Autoplay: no screenshots folder, '" + step.name + "' not taken");
                break;
            }
            std::string why = "no screen to take it from";
            const std::filesystem::path file = host_.screenshotFolder / (step.name + ".png");
            if (!host_.screenshot || !host_.screenshot(file, why)) return fail(i, step, "failed: " + why);
            break;
        }
        default: {
            const std::chrono::milliseconds limit = step.timeout.count() > 0 ? step.timeout : scenario_.timeout;
            const Clock::time_point until = Clock::now() + limit;
            std::string seen;
            framesSinceTap_ = 0;
            // Polling first lets a step already met pass without a frame, and gives the last frame
            // a look before the clock is read. The limit is tested only between frames, so a slow
            // frame can overrun it.
            while (!Poll(step, seen)) {
                // AwaitQuit is exempt because a quit is what it waits for: one arriving after the
                // poll is left to a later poll.
                if (step.kind != AutoplayStep::Kind::AwaitQuit && quitting())
                    return fail(i, step, "failed: the app quit first");
                if (Clock::now() >= until) return fail(i, step, "timed out after " + Seconds(limit) + ": " + seen);
                Frame();
            }
            if (step.kind == AutoplayStep::Kind::AwaitQuit) {
                outcome.ok = true;
                outcome.stepsRun = i + 1;
                return outcome;
            }
        }
        }
        outcome.stepsRun = i + 1;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace plotwave::launcher
