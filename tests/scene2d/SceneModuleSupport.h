#pragma once
// The scene module's test setting: a fresh engine, world and scene instance, the recording device with a
// 1080 × 1920 screen, a main camera of orthographic size 9.6, the node handlers, and a Scene2D component with its
// root and cameras. Commands are built with small makers; timelines are real.

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "platform/render/RecordingDevice.h"
#include "resources/LocalFileProvider.h"
#include "resources/ResourceCache.h"
#include "scene2d/CameraRig.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"
#include "story/Engine.h"

namespace plotwave::scene2d::test {

namespace cmd = story::commands::scene;

// A node that records the tint it was given per layer.
class TintProbe : public NodeInstance {
public:
    TintProbe(const storage::Text& id, TransformNodeInstance*) : NodeInstance(id) {}
    void SetColor(std::string_view layer, Color color, float saturation) override {
        last[std::string(layer)] = {color, saturation};
    }
    struct Tint {
        Color color;
        float saturation = 0;
    };
    std::map<std::string, Tint> last;
};

template <class T>
std::shared_ptr<T> At(float start, std::string id = "") {
    auto c = std::make_shared<T>();
    c->startTime = start;
    if (!id.empty()) c->id = std::move(id);
    return c;
}

inline std::shared_ptr<cmd::AddObject> Add(std::string object, std::string description) {
    auto c = At<cmd::AddObject>(0);
    c->objectID = std::move(object);
    c->descriptionID = std::move(description);
    return c;
}

inline std::shared_ptr<cmd::SetObjectVars> Vars(std::string object, std::string key, std::string value) {
    auto c = At<cmd::SetObjectVars>(0);
    c->objectID = std::move(object);
    c->variables[key] = std::move(value);
    return c;
}

class SceneModuleFixture : public ::testing::Test {
protected:
    SceneModuleFixture() {
        Scene2D::ClearIdTable();
        fake = AddNodeHandlers(world.Get());

        SceneObject* cameraObject = world->CreateObject("Main Camera");
        mainCamera = cameraObject->AddComponent<platform::Camera>();
        mainCamera->view.orthographicSize = 9.6f;
        SceneObject* renderObject = world->CreateObject("Scene Render Camera");
        renderCamera = renderObject->AddComponent<platform::Camera>();
        renderCamera->view.orthographicSize = 9.6f;
        renderCamera->SetEnabled(false);

        SceneObject* sceneObject = world->CreateObject("Scene2D");
        sceneRoot = world->CreateObject("root", sceneObject);
        sceneRoot->SetLayer(3);
        module = sceneObject->AddComponent<Scene2D>();
        module->_root = sceneRoot;
        module->_mainCamera = mainCamera;
        module->_sceneRenderCamera = renderCamera;
    }
    ~SceneModuleFixture() override {
        // The objects' fake leaves count into the FakeNode handler, which the world may destroy first.
        module->ApplyLayers(std::nullopt);
        Scene2D::ClearIdTable();
    }

    // The chapter start: size, layers (name, influence), descriptions.
    void StartChapter(std::vector<std::pair<std::string, float>> layers,
                      std::vector<std::shared_ptr<NodeDescription>> descriptions = {}, int width = 1080,
                      int height = 1920) {
        Scene2D::SetSceneSize(width, height);
        Scene2D::LayerDescriptionList list;
        for (auto& [name, influence] : layers) {
            auto d = std::make_shared<LayerDescription>();
            d->name = name;
            d->influence = influence;
            list.push_back(d);
        }
        Scene2D::SetLayers(list);
        Scene2D::SetDescriptions(descriptions);
    }
    // Restores a state of these commands on `timeline`, applying them first as the engine does.
    void EnterState(const story::CommandList& commands) {
        timeline = std::make_unique<story::Timeline>();
        for (const auto& c : commands) module->Apply(*timeline, c, resources);
        module->Restore(*timeline, commands, resources);
    }
    SceneLayer& Layer(size_t i) { return *module->Layers().at(i); }
    platform::SceneObject* RigObject(std::string_view layer) { return module->Rig()->TryGetLayer(layer); }
    std::vector<std::string> ObjectIds() {
        std::vector<std::string> ids;
        if (const auto* objects = module->Objects())
            for (const auto& o : *objects) ids.push_back(o->Id());
        return ids;
    }
    void EndFrame() { world->Loop().Step(0); }

    story::Engine::Scoped engine;
    Scene2D::Scoped instance;
    platform::ScopedWorld world;
    platform::RecordingDevice device{{1080, 1920}};
    platform::ScopedDevice deviceScope{device};
    NoResources resources;
    FakeNode* fake = nullptr;
    platform::Camera* mainCamera = nullptr;
    platform::Camera* renderCamera = nullptr;
    SceneObject* sceneRoot = nullptr;
    Scene2D* module = nullptr;
    std::unique_ptr<story::Timeline> timeline = std::make_unique<story::Timeline>();
};

// States prepared as the engine prepares them, with resources from the test fixtures folder: for commands that
// load what they show (particles, videos).
class LoadingSceneModuleFixture : public SceneModuleFixture {
protected:
    ~LoadingSceneModuleFixture() override { cache->Unload(); }
    // Preload into a new cache, load it, apply, restore and fire time 0.
    void Play(const story::CommandList& commands) {
        auto next = std::make_unique<resources::ResourceCache>();
        module->Preload(commands, *next);
        bool loaded = false;
        next->Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        cache->Unload();
        cache = std::move(next);
        timeline = std::make_unique<story::Timeline>();
        for (const auto& c : commands) module->Apply(*timeline, c, *cache);
        module->Restore(*timeline, commands, *cache);
        timeline->Advance(0);
    }
    // The module's objects whose ids start with `prefix`, in order.
    std::vector<scene2d::SceneObject*> ObjectsNamed(std::string_view prefix) {
        std::vector<scene2d::SceneObject*> found;
        for (const auto& o : *module->Objects())
            if (o->Id().starts_with(prefix)) found.push_back(o.get());
        return found;
    }
    // The first node under an object's root, when it is a T.
    template <class T>
    static T* FirstNode(scene2d::SceneObject& object) {
        return object.Root().Children().empty() ? nullptr : dynamic_cast<T*>(object.Root().Children().front().get());
    }

    resources::ResourceProvider::Scoped provider{
        std::make_shared<resources::LocalFileProvider>(std::string(PLOTWAVE_FIXTURES_DIR))};
    std::unique_ptr<resources::ResourceCache> cache = std::make_unique<resources::ResourceCache>();
};

}  // namespace plotwave::scene2d::test
