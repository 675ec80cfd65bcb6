#pragma once
// The build's ordered scene list: scene factories by build index. Index 0 is the first scene, which the launcher
// loads itself; the bootstrap loads the others additively, one at a time. A factory builds its scene's objects
// into the current world and answers whether the scene is valid; one that throws (logged) makes it invalid.
// One list is current for the process (platform/core/ProcessWide.h): the launcher fills it, tests install their
// own. Main thread only.
//
//   SceneList::Current().Add("Scenes/Boot", [](platform::World& world) { ...; return true; });
//   SceneList::Current().AddLayout("Scenes/Menu", assets / "ui/scenes/Menu.json");   // a scene file

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {
class World;
}

namespace plotwave::app {

// One additive load in progress; `done` turns true in a later frame, once the scene's factory has run.
struct SceneLoad {
    int index = 0;
    bool done = false;
};

class SceneList {
public:
    using Factory = std::function<bool(platform::World& world)>;

    static SceneList& Current() { return platform::ProcessWide<SceneList>::Get(); }
    static std::shared_ptr<SceneList> Replace(std::shared_ptr<SceneList> next) {
        return platform::ProcessWide<SceneList>::Replace(std::move(next));
    }
    using Scoped = platform::ScopedCurrent<SceneList>;

    // Appends a scene; its build index is its position.
    void Add(std::string path, Factory factory);
    // Appends a scene built from a scene file (platform/ui/LayoutLoader.h); it is invalid when the file is refused.
    void AddLayout(std::string path, std::filesystem::path file);
    int Count() const { return static_cast<int>(scenes_.size()); }
    // The scene's path, "" for an index outside the list.
    std::string PathOf(int index) const;

    // Builds scene 0 at once and makes it the active scene (the engine's load of the first scene).
    void LoadFirst();
    // Starts loading scene `index` additively: its factory runs at the start of the next frame of the current
    // world. An index outside the list, or a scene already loaded or loading, gives a load that is done with
    // nothing built.
    std::shared_ptr<const SceneLoad> LoadAdditiveAsync(int index);
    bool IsLoaded(int index) const;
    // Loaded, and its factory answered true.
    bool IsValid(int index) const;
    // Makes a valid loaded scene the active one; false (nothing changes) otherwise.
    bool SetActive(int index);
    // The active scene's index, -1 before any.
    int ActiveIndex() const { return active_; }
    // For tests: marks a scene loaded (valid) without running its factory.
    void MarkLoaded(int index);

private:
    friend class platform::ProcessWide<SceneList>;
    static std::shared_ptr<SceneList> MakeCurrent() { return std::make_shared<SceneList>(); }
    void Build(int index);

    struct Scene {
        std::string path;
        Factory factory;
        bool loading = false;
        bool loaded = false;
        bool valid = false;
    };
    std::vector<Scene> scenes_;
    int active_ = -1;
};

}  // namespace plotwave::app
