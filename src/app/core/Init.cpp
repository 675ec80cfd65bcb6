#include "app/core/Init.h"

#include "app/core/SceneList.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"

namespace plotwave::app {
namespace {

std::function<void()>& LaunchAction() {
    static std::function<void()> action;
    return action;
}

}  // namespace

void Init::Setup() {
    platform::FrameLoop& loop = platform::World::Current().Loop();
    loop.SetVSyncCount(kVSyncCount);
    loop.SetTargetFrameRate(kFrameRate);
    platform::RoutineHost::Run(LoadScenes());
}

void Init::Launch() {
    if (std::function<void()>& action = LaunchAction()) {
        action();
    } else {
        platform::Log::Info("Init: launched, no app to start");
    }
}

void Init::SetLaunchAction(std::function<void()> action) { LaunchAction() = std::move(action); }

platform::Routine Init::LoadScenes() {
    // The list is held for the whole routine, so a list replaced meanwhile still finishes its loads.
    std::shared_ptr<SceneList> scenes = platform::ProcessWide<SceneList>::Shared();
    for (int i = 1; i < scenes->Count(); ++i) {
        if (scenes->IsLoaded(i)) continue;
        std::shared_ptr<const SceneLoad> load = scenes->LoadAdditiveAsync(i);
        // A plain pointer (kept alive by `load`): GCC 12 mishandles a shared_ptr captured in an awaited temporary.
        const SceneLoad* pending = load.get();
        co_await platform::WaitUntil{[pending] { return pending->done; }};
        if (scenes->IsValid(i)) scenes->SetActive(i);
    }
    Launch();
}

}  // namespace plotwave::app
