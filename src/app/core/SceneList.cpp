/*
 * Keeps an ordered list of scene factories and runs each at most once through Build, either at
 * once for scene 0 or from a task posted to the world's main-thread queue. Every scene moves from
 * not loaded, through loading on the posted path, to loaded, and only a valid one can become
 * active. The index given by Add identifies a scene in all other calls.
 */
#include "app/core/SceneList.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/LayoutLoader.h"

namespace plotwave::app {

void SceneList::Add(std::string path, Factory factory) {
    scenes_.push_back(Scene{std::move(path), std::move(factory)});
}

void SceneList::AddLayout(std::string path, std::filesystem::path file) {
    // The file is read when the scene is built, not here, so a bad path shows only then, as an
    // invalid scene.
    Add(std::move(path), [file = std::move(file)](platform::World&) { return platform::ui::LoadSceneFile(file).error.empty(); });
}

std::string SceneList::PathOf(int index) const {
    return index >= 0 && index < Count() ? scenes_[static_cast<std::size_t>(index)].path : std::string();
}

void SceneList::LoadFirst() {
    if (scenes_.empty() || scenes_[0].loaded) return;
    Build(0);
    SetActive(0);
}

std::shared_ptr<const SceneLoad> SceneList::LoadAdditiveAsync(int index) {
    auto load = std::make_shared<SceneLoad>();
    load->index = index;
    if (index < 0 || index >= Count() || scenes_[static_cast<std::size_t>(index)].loaded ||
        scenes_[static_cast<std::size_t>(index)].loading) {
        load->done = true;
        return load;
    }
    // Set before the task is posted, so a second request for this index in the same frame does not
    // queue another build.
    scenes_[static_cast<std::size_t>(index)].loading = true;
    std::weak_ptr<SceneList> self = platform::ProcessWide<SceneList>::Installed();
    SceneList* list = this;
    platform::World::Current().MainThread().Post([list, self, load] {
        // The list may have been replaced meanwhile (a test's scope ended): then the load only ends.
        std::shared_ptr<SceneList> alive = self.lock();
        // The raw pointer is used only after the lock proves that it still points to a living
        // list.
        if (alive.get() == list) list->Build(load->index);
        load->done = true;
    });
    return load;
}

void SceneList::Build(int index) {
    Scene& scene = scenes_[static_cast<std::size_t>(index)];
    // The flags change before the factory runs, so a scene that throws stays loaded but invalid
    // and is not built again.
    scene.loading = false;
    scene.loaded = true;
    try {
        scene.valid = scene.factory && scene.factory(platform::World::Current());
    } catch (const std::exception& e) {
        scene.valid = false;
        platform::Log::Error("Scenes: '" + scene.path + "' failed to load: " + e.what());
    }
}

bool SceneList::IsLoaded(int index) const {
    return index >= 0 && index < Count() && scenes_[static_cast<std::size_t>(index)].loaded;
}

bool SceneList::IsValid(int index) const { return IsLoaded(index) && scenes_[static_cast<std::size_t>(index)].valid; }

bool SceneList::SetActive(int index) {
    if (!IsValid(index)) return false;
    active_ = index;
    return true;
}

void SceneList::MarkLoaded(int index) {
    if (index < 0 || index >= Count()) return;
    scenes_[static_cast<std::size_t>(index)].loaded = true;
    scenes_[static_cast<std::size_t>(index)].valid = true;
}

}  // namespace plotwave::app
