// Scene transitions and imposters, timed on the off-screen OpenGL ES device (the recording device when EGL has no
// context here), each next to one plain render of the same scene measured in the same run:
//  - one step of a Zoom at 1080 × 1920: the timeline advanced one frame, which captures the live scene as the
//    "to" picture and sets the progress. Target: at most 2.5 times the plain render ("zoom_vs_plain"), and no new
//    pool texture after the first steps ("new_pool_textures" 0);
//  - an imposter built (and destroyed) for an object drawing into three layers. Target under 3 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDevice.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/Renderer.h"
#include "scene2d/ObjectImposter.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneObject.h"
#include "scene2d/SceneTransitions.h"
#include "scene2d/nodes/TransformNode.h"
#include "story/Engine.h"

namespace {

using namespace plotwave;
using namespace plotwave::scene2d;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 3;
constexpr int kObjects = 12;

// A leaf drawing one textured quad of 2 × 2 world units into its layer.
class Quad : public NodeHandler<Quad> {
public:
    struct Description : NodeDescription {
        std::string layer;
        PLOTWAVE_RECORD(Description, NodeDescription, "Plotwave.Bench.Quad+Description")
    };
    struct Instance : NodeInstance {
        Instance(const storage::Text& id, TransformNodeInstance*, platform::SceneObject* o) : NodeInstance(id), object(o) {}
        bool TryGetBounds(Bounds& bounds) override {
            platform::SceneObject* o = object.Get();
            if (!o) return false;
            bounds = o->GetComponent<platform::MeshRenderer>()->WorldBounds();
            return true;
        }
        std::optional<std::vector<std::string>> GetLayers() override { return std::vector<std::string>{layer}; }
        void Destroy() override {
            if (platform::SceneObject* o = object.Get()) o->Destroy();
        }
        platform::Ref<platform::SceneObject> object;
        std::string layer;
    };
    std::optional<NodeList> ExpandChildren(const NodeDescription&, const NodeVariables&) override { return {}; }
    void RequestResources(resources::IResourceRequests&, const NodeDescription&) override {}
    NodeInstance* Create(resources::IResourceSource&, const std::shared_ptr<NodeDescription>& d,
                         TransformNodeInstance& parent) override {
        auto* quad = dynamic_cast<const Description*>(d.get());
        platform::SceneObject* layer = quad ? parent.GetLayer(quad->layer) : nullptr;
        if (!layer) return nullptr;
        platform::SceneObject* o = layer->GetWorld().CreateObject("quad", layer);
        o->SetLayer(layer->Layer());
        o->AddComponent<platform::MeshFilter>()->mesh = platform::Mesh::Quad({0, 0, 200, 200});
        o->AddComponent<platform::MeshRenderer>()->SetMaterial(material);
        auto* node = parent.NewChild<Instance>(d->id, o);
        node->layer = quad->layer;
        return node;
    }
    std::shared_ptr<platform::Material> material =
        std::make_shared<platform::Material>(platform::Shader::Find("Sprites/Default"));
};

class NoResources : public resources::IResourceSource {
protected:
    resources::ResourceLoader* FindLoader(const std::string&) override { return nullptr; }
};

// The device, world and scene: kObjects objects of one quad per layer, a scene render camera, an imposter camera
// and the transitions module with its shader overlay.
struct Stage {
    Stage() {
        gl = platform::GlDevice::CreateOffscreen({1080, 1920}, &why);
        device = gl ? static_cast<platform::RenderDevice*>(gl.get()) : &recording;
        previous = platform::Graphics::SetDevice(device);
        platform::SceneObject* handlers = world->CreateObject("handlers");
        handlers->AddComponent<TransformNode>();
        handlers->AddComponent<Quad>();
        auto camera = [&](const char* name, int layer) {
            platform::SceneObject* o = world->CreateObject(name);
            o->SetLayer(layer);
            auto* c = o->AddComponent<platform::Camera>();
            c->view.orthographicSize = 9.6f;
            c->SetEnabled(false);
            return c;
        };
        platform::Camera* main = camera("Main Camera", 0);
        render = camera("Scene Render Camera", 0);
        imposterCamera = camera("Imposter Camera", 7);
        imposterCamera->view.cullingMask = 1u << 7;
        platform::SceneObject* sceneObject = world->CreateObject("Scene2D");
        platform::SceneObject* root = world->CreateObject("root", sceneObject);
        scene = sceneObject->AddComponent<Scene2D>();
        scene->_root = root;
        scene->_mainCamera = main;
        scene->_sceneRenderCamera = render;
        scene->_imposterRenderCamera = imposterCamera;

        Scene2D::LayerDescriptionList layers;
        story::CommandList commands;
        Scene2D::DescriptionList descriptions;
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_shared<LayerDescription>();
            layer->name = "layer" + std::to_string(i);
            layers.push_back(layer);
        }
        for (int o = 0; o < kObjects; ++o) {
            auto group = std::make_shared<TransformNode::Description>();
            group->id = "object" + std::to_string(o);
            group->x = static_cast<float>(o * 80);
            for (int i = 0; i < kLayers; ++i) {
                auto quad = std::make_shared<Quad::Description>();
                quad->id = group->id.value() + "-" + std::to_string(i);
                quad->layer = "layer" + std::to_string(i);
                group->AddChild(quad);
            }
            descriptions.push_back(group);
            auto add = std::make_shared<story::commands::scene::AddObject>();
            add->objectID = group->id;
            add->descriptionID = group->id;
            commands.push_back(add);
        }
        Scene2D::SetSceneSize(1080, 1920);
        Scene2D::SetLayers(layers);
        Scene2D::SetDescriptions(descriptions);
        for (const auto& c : commands) scene->Apply(timeline, c, resources);
        scene->Restore(timeline, commands, resources);  // the objects show with the first Advance

        platform::SceneObject* holder = world->CreateObject("Transitions");
        transitions = holder->AddComponent<SceneTransitions>();
        platform::SceneObject* overlays = world->CreateObject("overlays", holder);
        transitions->_root = overlays;
        transitions->_scene2D = scene;
        platform::SceneObject* shaderObject = world->CreateObject("shader", overlays);
        auto* overlay = shaderObject->AddComponent<SceneTransitionOverlay>();
        overlay->_shader = platform::Shader::Find("SceneTransition/Blend");
        transitions->_shaderTransition = overlay;
        transitions->_blendTransition = overlay;
    }
    ~Stage() {
        transitions->Restore(timeline, {}, resources);
        scene->ApplyLayers(std::nullopt);
        platform::Graphics::SetDevice(previous);
    }
    // Milliseconds of one plain render of the scene into a screen-sized texture.
    double PlainRenderMs(int repeats) {
        auto target = device->Pool().GetTemporary(1080, 1920);
        const auto start = Clock::now();
        for (int i = 0; i < repeats; ++i) scene->RenderTo(target.get());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeats;
        device->Pool().Release(target);
        return ms;
    }

    story::Engine::Scoped engine;
    Scene2D::Scoped instance;
    platform::ScopedWorld world;
    std::string why;
    std::unique_ptr<platform::GlDevice> gl;
    platform::RecordingDevice recording{{1080, 1920}};
    platform::RenderDevice* device = nullptr;
    platform::RenderDevice* previous = nullptr;
    NoResources resources;
    story::Timeline timeline;
    Scene2D* scene = nullptr;
    platform::Camera* render = nullptr;
    platform::Camera* imposterCamera = nullptr;
    SceneTransitions* transitions = nullptr;
};

void BM_ZoomStepAt1080x1920(benchmark::State& state) {
    Stage stage;
    auto zoom = std::make_shared<story::commands::transition::Zoom>();
    zoom->id = std::string("zoom");
    zoom->time = 100000;  // long enough for every iteration
    stage.transitions->Apply(stage.timeline, zoom, stage.resources);
    stage.timeline.Advance(0);
    for (int i = 0; i < 3; ++i) stage.timeline.Advance(1.0f / 30);  // the first steps fill the pool
    const double plain = stage.PlainRenderMs(5);  // its own texture is pooled too, before the count
    const size_t pooled = stage.device->Pool().LentCount() + stage.device->Pool().FreeCount();
    const auto start = Clock::now();
    for (auto _ : state) stage.timeline.Advance(1.0f / 30);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["step_ms"] = ms;
    state.counters["plain_render_ms"] = plain;
    state.counters["zoom_vs_plain"] = ms / plain;
    state.counters["pool_textures"] =
        static_cast<double>(stage.device->Pool().LentCount() + stage.device->Pool().FreeCount());
    state.counters["new_pool_textures"] =
        static_cast<double>(stage.device->Pool().LentCount() + stage.device->Pool().FreeCount() - pooled);
    state.counters["gl"] = stage.gl ? 1 : 0;
}
BENCHMARK(BM_ZoomStepAt1080x1920)->Unit(benchmark::kMillisecond);

void BM_ImposterBuildOfAThreeLayerObject(benchmark::State& state) {
    Stage stage;
    stage.timeline.Advance(0);
    scene2d::SceneObject* object = stage.scene->FindObject("object5");
    platform::Material material(platform::Shader::Find("ObjectTransition/Fade"));
    const double plain = stage.PlainRenderMs(5);
    size_t renders = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        ObjectImposter imposter("object5", *object, material, stage.imposterCamera, false);
        renders += imposter.Textures().size();
        imposter.Destroy();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["build_ms"] = ms;
    state.counters["budget_ratio"] = ms / 3.0;
    state.counters["plain_render_ms"] = plain;
    state.counters["layers_rendered"] = static_cast<double>(renders) / static_cast<double>(state.iterations());
    state.counters["gl"] = stage.gl ? 1 : 0;
}
BENCHMARK(BM_ImposterBuildOfAThreeLayerObject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
