#pragma once
// The app's start after the first scene: frame pacing, then every other scene of the build (SceneList) loaded
// additively, one after the other, on the routine host, and at the end `Launch`. Main thread only.
//
//   BuildInfo::Initialize();            // before the first scene
//   SceneList::Current().LoadFirst();   // the first scene
//   Init::Setup();                      // after it

#include <functional>

#include "platform/core/Routine.h"

namespace plotwave::app {

class Init {
public:
    static constexpr int kFrameRate = 30;
    // Stored as the frame loop's vertical-sync count; the launcher reads it as "the window's default".
    static constexpr int kVSyncCount = -1;

    // Sets the vertical-sync count and the frame rate, then runs the scene-loading routine on the routine host.
    static void Setup();
    // Runs the launch action (the app controller's creation); called once by the scene-loading routine.
    static void Launch();
    // The action that `Launch` runs; none until the app installs one (then `Launch` only logs).
    static void SetLaunchAction(std::function<void()> action);

    // For each build index from 1 on: skip a scene already loaded (it is not made active); otherwise start its
    // additive load, wait frame by frame until it is done, and make it the active scene when it is valid. Then
    // `Launch`.
    static platform::Routine LoadScenes();
};

}  // namespace plotwave::app
