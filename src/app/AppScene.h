#pragma once
// The production app: what the launcher builds once the first scene is loaded. It makes the story world objects
// (the engine host, the 2D scene with its node handlers, the audio mixer and module, the story UI and its
// presenter, the menu hub, the dialogs and the loading screen), the real fronts and the game service from the
// build configuration, and starts the AppController, whose start sequence then runs in the frame loop.
//
//   std::unique_ptr<app::AppScene> scene = app::BuildAppScene(World::Current(), {});
//   while (!scene->ReadyToExit() && running) loop.Step(dt);     // the window's close: scene->RequestQuit()
//   scene.reset();                                               // before the world goes
//
// Quitting (the menu's exit question or the window closing) runs the pause handling, writes a pending save and
// the backlog, and lets an upload in flight finish, at most for the transport's time-out; ReadyToExit then
// answers true and the launcher ends its frame loop. Main thread only.

#include <chrono>
#include <filesystem>
#include <memory>

namespace plotwave::platform {
class AudioMixer;
class World;
}  // namespace plotwave::platform

namespace plotwave::app {

class AppController;

struct AppSceneOptions {
    // The UI layouts (menu.json, Loading.json, story-ui.json...); empty: the assets folder's "ui".
    std::filesystem::path uiFolder;
    // Open the sound device (else the null output, which still plays sources out in time).
    bool openAudio = true;
    // Start the app's start sequence at once (tests may hold it).
    bool startAtOnce = true;
};

class AppScene {
public:
    virtual ~AppScene() = default;
    virtual AppController& Controller() = 0;
    virtual platform::AudioMixer& Mixer() = 0;
    // The player leaves (the exit question was confirmed, or the window closed). Harmless when already quitting.
    virtual void RequestQuit() = 0;
    virtual bool QuitRequested() const = 0;
    // A requested quit has done its pause handling and no upload is in flight any more (or its wait ran out).
    virtual bool ReadyToExit() const = 0;
};

// Builds the app into `world` (the current world) and starts it. Never null.
std::unique_ptr<AppScene> BuildAppScene(platform::World& world, const AppSceneOptions& options);

}  // namespace plotwave::app
