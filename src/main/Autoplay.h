#pragma once
// Autoplay: the launcher plays a scenario as a player would, through the UI test driver and the real raycaster,
// for unattended runs (the end-to-end tests, the run command without a display). A scenario is a JSON object:
//
//   {"timeout": 20,                                       default time-out of every step, in seconds (10 without)
//    "steps": [
//      {"do": "wait", "path": "Loading/Panel"},           an object by path, active ("active": false: gone or
//                                                          inactive)
//      {"do": "tap", "path": "Menu/Panel/BtnStart"},       waits until a tap on its centre would land on it, taps
//      {"do": "tap", "path": "List/Choice", "text": "Go"},  the same for the one of the same-named siblings that
//                                                          shows "Go"
//      {"do": "tap", "at": [0.5, 0.3]},                    a tap at a point of the screen, in fractions of its size
//                                                          from the bottom-left corner (advances a story line)
//      {"do": "tap", "at": [0.5, 0.3], "until": "Hi"},     taps there every half second until a text shows "Hi"
//                                                          (as "line" finds it), as a player taps a story on
//      {"do": "type", "path": "Dialog/Name", "text": "Kai"},   focuses the field with a tap, types the text over
//                                                          what it held
//      {"do": "back"},                                     the back key (Escape) pressed and released
//      {"do": "line", "text": "Welcome back, Kai"},        waits until an active UI text shows it (tags and
//                                                          no-break spaces aside; "path" narrows the search)
//      {"do": "screenshot", "name": "first-line"},         <screenshots folder>/first-line.png
//      {"do": "frames", "count": 30},                      lets frames pass
//      {"do": "sound"},                                    waits until the sound device's mixer has mixed a sound
//                                                          (a sample above 1/100 of full scale) since the start or
//                                                          the last "sound" step
//      {"do": "quit"},                                     asks the app to quit now and ends the scenario
//      {"do": "quit", "by": "app"}                         waits until the app quits by itself (its exit action)
//    ]}
//
// Every step but "back", "frames", "screenshot" and "quit" polls once per frame until it is met or its time-out ("timeout" on the step,
// in seconds of the real clock, so a stalled server cannot make a run hang) has passed; a step that times out ends
// the run with an error naming the step, its number and what it last saw. A scenario that is not valid JSON, or
// holds a step of an unknown kind or without what its kind needs, is refused before anything runs.
//
// Main thread only; the runner steps the world's frames itself through the host's frame operation.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTestDriver.h"

namespace plotwave::launcher {

struct AutoplayStep {
    enum class Kind { Wait, Tap, Type, Back, Line, Screenshot, Frames, Sound, Quit, AwaitQuit };
    Kind kind = Kind::Wait;
    std::string path;                 // wait, tap, type; line: only texts at or below this object
    std::optional<float> atX, atY;    // tap at a screen point instead of an object (fractions of the screen)
    std::string text;                 // type, line; a tap at a point: the text it taps until (empty: once); a tap
                                      // on a path: the text the object shows (empty: the first found)
    bool active = true;               // wait: for the object active (true) or gone or inactive (false)
    std::string name;                 // screenshot: the file's name without ".png"
    int count = 0;                    // frames
    std::chrono::milliseconds timeout{0};  // 0: the scenario's

    // "tap 'Menu/BtnStart'", "line \"Welcome\"": how logs and errors name the step.
    std::string Describe() const;
};

struct AutoplayScenario {
    std::chrono::milliseconds timeout{10000};
    std::vector<AutoplayStep> steps;

    // The scenario in `text`; nullopt with the reason in `error` ("step 3: a tap needs \"path\" or \"at\"").
    static std::optional<AutoplayScenario> Parse(std::string_view text, std::string& error);
    static std::optional<AutoplayScenario> Load(const std::filesystem::path& file, std::string& error);
};

// What the runner needs of the app around it.
struct AutoplayHost {
    // One whole frame of the app (input, frame loop, drawing). Empty: the driver's frame.
    std::function<void()> frame;
    // Draws the screen now and writes it as PNG to `file`; false with the reason in `error`. Empty: screenshot
    // steps fail.
    std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
    // Where screenshots go; empty: screenshot steps are skipped (logged).
    std::filesystem::path screenshotFolder;
    // True once the app asked to quit (its exit action, a closed window, a stop signal).
    std::function<bool()> quitRequested;
    // Asks the app to quit.
    std::function<void()> requestQuit;
};

struct AutoplayOutcome {
    bool ok = false;
    std::size_t stepsRun = 0;  // steps met
    std::string error;         // when !ok: "Autoplay: step 4 (tap 'Menu/BtnStart') timed out after 10 s: ..."
    std::string screen;        // when !ok: ActiveObjectsDump() at the failure
};

class AutoplayRunner {
public:
    AutoplayRunner(AutoplayScenario scenario, AutoplayHost host, platform::ui::UiTestDriver& driver);

    // Runs every step in order; stops at the first failure, or with success when the app quits during a step
    // that waits for that (any other step fails when the app quits under it).
    AutoplayOutcome Run();

private:
    using Clock = std::chrono::steady_clock;
    // One poll of a waiting step: true when it is met; `seen` says what it found otherwise.
    bool Poll(const AutoplayStep& step, std::string& seen);
    bool TextShown(const AutoplayStep& step, std::string& seen) const;
    platform::SceneObject* ObjectShowing(const AutoplayStep& step, std::string& seen) const;
    platform::Vector2 ScreenPoint(const AutoplayStep& step) const;
    int framesSinceTap_ = 0;
    float heard_ = 0;  // the loudest sample the mixer mixed since the last sound step
    void Frame();

    AutoplayScenario scenario_;
    AutoplayHost host_;
    platform::ui::UiTestDriver& driver_;
};

// The active objects of the world, one line each: their path, and their text, button or input field, at most
// `maxLines` lines (what a failed run logs, so that a scenario's paths can be written from it).
std::string ActiveObjectsDump(std::size_t maxLines = 400);

// `text` without rich-text tags ("<b>", "</color>", "<color=#fff>") and with no-break spaces read as spaces: what
// a player reads.
std::string VisibleText(std::string_view text);

}  // namespace plotwave::launcher
