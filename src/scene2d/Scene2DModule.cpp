// Scene2D as the story module: the instance, the scene data, planning and rebuilding the object set, the frame
// step, the module copy, rendering and snapshots. The camera is in Scene2DCamera.cpp and the scheduling table in
// Scene2DSchedule.cpp; the node machinery is in Scene2D.cpp.

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "scene2d/CameraRig.h"
#include "scene2d/EmptyNodeDescription.h"
#include "scene2d/ObjectImposter.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"
#include "scene2d/SceneRecords.h"
#include "scene2d/nodes/ParticlesNode.h"
#include "scene2d/nodes/VideoNode.h"
#include "story/Content.h"
#include "story/Engine.h"

namespace plotwave::scene2d {

namespace cmd = story::commands::scene;

namespace {

// Kept outside the component, so the instance and its module copies read one size, and it can be
// set before a Scene2D exists.
struct SceneSize {
    int width = 0;
    int height = 0;
};

SceneSize& Size() {
    static SceneSize size;
    return size;
}

// Non-owning: the component belongs to its engine object.
std::shared_ptr<Scene2D> Unowned(Scene2D* scene) { return std::shared_ptr<Scene2D>(std::shared_ptr<Scene2D>{}, scene); }

}  // namespace

// --- Instance ---

Scene2D::Scene2D() {
    // The first component becomes the process-wide instance. One constructed while another is
    // installed, such as a copy from Create, leaves it in place.
    if (!platform::ProcessWide<Scene2D>::Installed()) Replace(Unowned(this));
    // Story files read from now on (the chapter's scene data) know the description records.
    RegisterSceneRecords();
}

Scene2D::~Scene2D() {
    // Only the installed instance clears the slot; a copy being destroyed must not uninstall the
    // one still running.
    if (platform::ProcessWide<Scene2D>::Installed().get() == this) Replace(nullptr);
    objects_.reset();  // before the rig their roots hang under
    rig_.reset();
}

void Scene2D::OnEnable() {
    story::Engine::Instance().RegisterModule(this, false, 0);
    // A character chat's emotions reach the scene's objects; the setter always goes through the instance.
    story::Content::SetObjectVariableHook(
        [](const std::string& objectId, const std::string& key, const std::string& value) {
            return SetObjectVariable(objectId, key, value);
        });
}

void Scene2D::OnDisable() {
    story::Engine::Instance().UnregisterModule(this);
    // A module copy going away leaves the instance's hook in place.
    if (Current().get() == this) story::Content::SetObjectVariableHook(nullptr);
}

// --- Scene data ---

void Scene2D::SetSceneSize(int width, int height) {
    // Stored even when there is no instance; ApplyLayers fits with it later.
    Size() = {width, height};
    if (std::shared_ptr<Scene2D> scene = Current()) scene->FitCamera();
}

int Scene2D::SceneWidth() { return Size().width; }

int Scene2D::SceneHeight() { return Size().height; }

// Unlike the scene size, layers given while there is no instance are not kept.
void Scene2D::SetLayers(const std::optional<LayerDescriptionList>& layers) {
    if (std::shared_ptr<Scene2D> scene = Current()) scene->ApplyLayers(layers);
}

// Replaces the whole description set. With no instance or no live objects onDone runs before this
// returns; otherwise it is handed to the live update, which may call it after a load.
void Scene2D::SetDescriptions(const std::optional<DescriptionList>& descriptions,
                              const std::function<void()>& onDone) {
    std::shared_ptr<Scene2D> scene = Current();
    if (!scene) {
        if (onDone) onDone();
        return;
    }
    // A null list leaves descriptions_ unset, which makes PrepareObjects and Restore return early;
    // an empty list leaves it set but empty.
    scene->descriptions_.reset();
    if (descriptions) {
        scene->descriptions_.emplace();
        for (const std::shared_ptr<NodeDescription>& description : *descriptions) {
            // Null descriptions and those PrepareDescription refuses are skipped. Of two with the
            // same id the later one wins, and a missing id is filed under the empty string.
            if (!description || !PrepareDescription(*description)) continue;
            (*scene->descriptions_)[description->id.value_or("")] = description;
        }
    }
    if (scene->HasObjects()) {
        scene->LiveUpdateDescriptions(onDone);
        return;
    }
    ClearIdTable();
    if (onDone) onDone();
}

void Scene2D::ClearObjects() {
    if (!objects_) return;
    for (std::unique_ptr<SceneObject>& object : *objects_) {
        try {
            object->Destroy();
        } catch (const std::exception&) {
            // One object failing to go does not keep the others.
        }
    }
    // The list stays set but empty, so HasObjects and Restore work from the optional as it was
    // left here.
    objects_->clear();
}

// Rebuilds layers and rig from nothing. Objects go first because their roots hang under the rig,
// so they must be created again by a later Restore.
void Scene2D::ApplyLayers(const std::optional<LayerDescriptionList>& layers) {
    ClearObjects();
    for (std::unique_ptr<SceneLayer>& layer : layers_) {
        try {
            layer->Destroy();
        } catch (const std::exception&) {
        }
    }
    // The old rig's layer objects hung below the layers just destroyed: its own destroy reaches them again
    // through their handles, which is harmless.
    if (rig_) rig_->Destroy();
    rig_.reset();
    layers_.clear();
    layerDescriptions_ = layers;
    // The rig receives layers_ while it is still empty; the loop below fills it. It is created
    // even for a null layer list.
    rig_ = std::make_unique<CameraRig>(layers_);
    if (layerDescriptions_) {
        for (const std::shared_ptr<LayerDescription>& description : *layerDescriptions_) {
            if (!description || !description->name || description->name->empty()) continue;
            layers_.push_back(std::make_unique<SceneLayer>(*description->name, _mainCamera.Get(), _root.Get()));
            // Influences within 0.01 of 1 are left at the rig's own value: 1.005 is skipped, 0.9
            // is set.
            if (std::abs(description->influence - 1) > 0.01f) rig_->SetInfluence(*description->name, description->influence);
        }
    }
    FitCamera();
}

// --- Engine module ---

void Scene2D::SetEnabled(bool enabled) { Owner().SetActive(enabled); }

// Switches the same owner object as SetEnabled, so the two are not independent and the last call
// decides.
void Scene2D::SetVisible(bool visible) { Owner().SetActive(visible); }

void Scene2D::Preload(const story::CommandList& commands, resources::IResourceRequests& requests) {
    // A new state is being prepared: a live update still loading into the current cache is out of date.
    ++resourcesStamp_;
    // The local shared_ptr keeps the run alive while FinishLiveUpdate resets liveUpdate_.
    if (std::shared_ptr<LiveUpdate> pending = liveUpdate_) FinishLiveUpdate(*pending);
    // Called for its resource requests; the plans are discarded and Restore works them out again.
    PrepareObjects(commands, &requests);
    // The particles commands' bundles, keyed like the particles node's so both share one loaded bundle, and the
    // video commands' files, keyed like a video node's that does not loop.
    for (const std::shared_ptr<story::Command>& command : commands) {
        if (auto* particles = dynamic_cast<const cmd::Particles*>(command.get())) {
            if (particles->path && !particles->path->empty())
                requests.Add<ParticleBundleLoader>(*particles->path, {particles->atlasPath.value_or("")});
        } else if (auto* video = dynamic_cast<const cmd::Video*>(command.get())) {
            if (video->path && !video->path->empty()) requests.Add<VideoFileLoader>(*video->path, {});
        }
    }
}

// Walks the commands in order and builds one plan per object id: its description, final variables,
// used node ids and pending variable commands. With null requests it serves as planning alone, as
// in Restore. Returns nullopt until layers and descriptions are both set.
std::optional<Scene2D::PlanMap> Scene2D::PrepareObjects(const story::CommandList& commands,
                                                         resources::IResourceRequests* requests) {
    if (!layerDescriptions_ || !descriptions_) return std::nullopt;
    PlanMap plans;
    for (const std::shared_ptr<story::Command>& command : commands) {
        if (auto* add = dynamic_cast<const cmd::AddObject*>(command.get())) {
            if (!add->objectID || add->objectID->empty()) continue;
            ObjectPlan plan;
            auto found = descriptions_->find(add->descriptionID.value_or(""));
            if (found != descriptions_->end()) {
                plan.description = found->second;
                CollectResources(requests, &plan.usedIds, plan.description, plan.variables);
            } else {
                // An unknown description id still yields a plan, so the object exists and later
                // commands can find it.
                plan.description = std::make_shared<EmptyNodeDescription>(add->descriptionID);
            }
            // A repeated AddObject replaces the earlier plan, dropping the variables and pending
            // commands gathered for that id so far.
            plans[*add->objectID] = std::move(plan);
        } else if (auto vars = std::dynamic_pointer_cast<cmd::SetObjectVars>(command)) {
            ObjectPlan* plan = vars->objectID ? plans.Find(*vars->objectID) : nullptr;
            if (!plan) continue;  // before its AddObject in this state, or never added
            for (const auto& [key, value] : vars->variables) plan->variables[key] = value;
            plan->pendingVariableCommands.push_back(vars);
            // Collected after every variable command, not once at the end, so values that a later
            // command overwrites also get their resources: setting a key to one value and then
            // another collects for both.
            CollectResources(requests, &plan->usedIds, plan->description, plan->variables);
        }
    }
    return plans;
}

// Brings the live object set in line with the commands: objects without a plan are destroyed, kept
// ones are hidden and pruned, missing ones are created hidden. Variable commands are handed to the
// objects as pending, not applied here.
void Scene2D::Restore(story::Timeline&, const story::CommandList& commands, resources::IResourceSource&) {
    if (!layerDescriptions_ || !descriptions_) return;
    if (!objects_) objects_.emplace();
    for (std::unique_ptr<SceneLayer>& layer : layers_) {
        // The start values are reset with the current ones, so neither keeps a tint from the
        // previous state.
        layer->color = layer->startColor = Color{};
        layer->saturation = layer->startSaturation = 1;
        ApplyTint(*layer);
    }
    std::optional<PlanMap> plans = PrepareObjects(commands, nullptr);
    if (!plans) return;
    std::erase_if(*objects_, [&](std::unique_ptr<SceneObject>& object) {
        const ObjectPlan* plan = plans->Find(object->Id());
        if (!plan) {
            // Destroyed explicitly before erase_if drops the wrapper.
            object->Destroy();
            return true;
        }
        object->SetVisible(false);
        // Nodes whose ids the new plan still uses survive for reuse.
        object->Root().Prune(plan->usedIds);
        if (object->imposter) object->imposter->Destroy();
        object->imposter.reset();
        return false;
    });
    for (auto& [id, plan] : *plans) {
        SceneObject* object = FindObject(id);
        if (!object) {
            // The rig is dereferenced unchecked: ApplyLayers, which stores the layer list tested
            // at the top, also creates the rig.
            objects_->push_back(std::make_unique<SceneObject>(id, *rig_));
            object = objects_->back().get();
            object->SetVisible(false);
        }
        object->pendingVariableCommands = plan.pendingVariableCommands;
    }
    // Runs after removals and additions, since the depths depend on the final object count.
    UpdateDrawOrder();
    // The remembered view and the rig are reset together so that they agree.
    cameraState_ = CameraView{};
    SetCamera(0, 0, 1);
}

void Scene2D::UpdateModule(story::Timeline&, float dt) { Step(dt); }

void Scene2D::Step(float dt) {
    const platform::Vec2i screen = platform::Graphics::ScreenSize();
    // Polled each step, ahead of the objects_ check, so a resize refits the layers even when there
    // are no objects.
    if (screen.x != screenWidth_ || screen.y != screenHeight_) {
        screenWidth_ = screen.x;
        screenHeight_ = screen.y;
        FitCamera();
    }
    if (!objects_) return;
    // By index: a node's step may add objects (never remove them) meanwhile.
    for (size_t i = 0; i < objects_->size(); ++i) {
        // The reference stays valid if the vector grows during Update, because the vector holds
        // pointers, not the objects themselves.
        SceneObject& object = *(*objects_)[i];
        try {
            object.Update(dt);
        } catch (const std::exception& error) {
            // Logged once per object, since a lasting failure would repeat every frame. The object
            // is still stepped next time, and the others are unaffected.
            if (!object.stepFailureLogged) {
                object.stepFailureLogged = true;
                platform::Log::Error("Scene2D: object '" + object.Id() + "' failed its step: " + error.what());
            }
        }
    }
    DragStep();
}

// --- Factory, rendering, snapshots ---

std::shared_ptr<story::IEngineModule> Scene2D::Create(platform::Transform* parent) {
    // Makes a second Scene2D on a new engine object. It shares the cameras and settings but gets
    // its own root, layers and rig; objects and descriptions are not copied here.
    platform::SceneObject* parentObject = parent ? &parent->Owner() : nullptr;
    platform::SceneObject* object = GetWorld().CreateObject(Owner().Name(), parentObject);
    auto* copy = object->AddComponent<Scene2D>();
    copy->_objectZSpacing = _objectZSpacing;
    copy->_objectFadeShader = _objectFadeShader;
    copy->_mainCamera = _mainCamera;
    copy->_imposterRenderCamera = _imposterRenderCamera;
    copy->_sceneRenderCamera = _sceneRenderCamera;
    platform::SceneObject* root = _root.Get();
    platform::SceneObject* copyRoot = GetWorld().CreateObject(root ? root->Name() : "root", object);
    if (root) copyRoot->SetLayer(root->Layer());
    copy->_root = platform::Ref<platform::SceneObject>(copyRoot);
    // Needs the camera and root assigned above, because each new layer is constructed from them.
    copy->ApplyLayers(layerDescriptions_);
    // A non-owning pointer: the engine object owns the component, so releasing this does not
    // destroy the copy.
    return std::shared_ptr<story::IEngineModule>(std::shared_ptr<story::IEngineModule>{}, copy);
}

int Scene2D::GetDepth() {
    platform::Camera* camera = _mainCamera.Get();
    if (!camera) return 0;
    const float depth = camera->view.depth;
    constexpr int kMin = std::numeric_limits<int>::min();
    // NaN and both infinities, positive included, give the lowest depth.
    if (!std::isfinite(depth)) return kMin;
    // Clamped in double, where both int limits are exact, before the truncation.
    const double clamped = std::clamp(static_cast<double>(depth), static_cast<double>(kMin),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    // Truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2, while 1e12 has already been
    // clamped to the largest int.
    return static_cast<int>(clamped);
}

void Scene2D::RenderTo(platform::RenderTexture* target) {
    if (!target) return;
    // Updates the objects without advancing time, and brings screenWidth_ and screenHeight_ up to
    // date before they are compared with the target.
    Step(0);
    platform::Camera* camera = _sceneRenderCamera.Get();
    const bool refit = screenWidth_ != target->Width() || screenHeight_ != target->Height();
    if (refit) {
        screenWidth_ = target->Width();
        screenHeight_ = target->Height();
        FitCamera();
    }
    if (camera) {
        // Held only for this render: the caller owns the texture.
        camera->view.targetTexture = std::shared_ptr<platform::RenderTexture>(std::shared_ptr<platform::RenderTexture>{}, target);
        camera->Render();
        camera->view.targetTexture.reset();
    }
    // Undoes the temporary fit, so the layers do not stay fitted to the texture until the next
    // step.
    if (refit) {
        const platform::Vec2i screen = platform::Graphics::ScreenSize();
        screenWidth_ = screen.x;
        screenHeight_ = screen.y;
        FitCamera();
    }
}

std::shared_ptr<story::ModuleSnapshot> Scene2D::CaptureState() {
    auto snapshot = std::make_shared<Scene2DSnapshot>();
    // Only the descriptions are captured; layers, objects and the camera view are not part of the
    // snapshot.
    snapshot->descriptions = descriptions_;
    return snapshot;
}

void Scene2D::RestoreState(const story::ModuleSnapshot& snapshot) {
    // Other snapshot types are ignored. The descriptions are assigned directly, with no live
    // update, so existing objects are not touched here.
    if (auto* scene = dynamic_cast<const Scene2DSnapshot*>(&snapshot)) descriptions_ = scene->descriptions;
}

// --- Objects ---

SceneObject* Scene2D::FindObject(std::string_view id) {
    if (!objects_) return nullptr;
    // A linear search; the returned pointer is good only until that object leaves the list.
    for (const std::unique_ptr<SceneObject>& object : *objects_) {
        if (object->Id() == id) return object.get();
    }
    return nullptr;
}

void Scene2D::UpdateDrawOrder() {
    if (!objects_) return;
    const float spacing = _objectZSpacing;
    const float n = static_cast<float>(layers_.size());
    const float m = static_cast<float>(objects_->size());
    // Each layer gets a depth band as wide as the object set. With spacing 1, two layers and three
    // objects, the layers sit at 6 and 3 and the objects at 0, -1 and -2, so the bands 6 to 4 and
    // 3 to 1 do not overlap.
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->SetDepth(spacing * m * (n - static_cast<float>(i)));
    std::vector<SceneObject*> order;
    order.reserve(objects_->size());
    for (const std::unique_ptr<SceneObject>& object : *objects_) order.push_back(object.get());
    // Stable, so objects with equal keys keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [](const SceneObject* a, const SceneObject* b) { return a->orderKey < b->orderKey; });
    for (size_t key = 0; key < order.size(); ++key) {
        // Keys are renumbered without gaps: 5, 5, 9 become 0, 1, 2.
        order[key]->orderKey = static_cast<int>(key);
        order[key]->SetDepth(-spacing * static_cast<float>(key));
    }
}

void Scene2D::ApplyTint(SceneLayer& layer, SceneObject& object) {
    // Layer and object tints multiply, so a saturation of 0.5 on both gives 0.25. The other two
    // overloads end here, for one layer over all objects or one object over all layers.
    object.Root().SetColor(layer.Name(), layer.color * object.color, object.saturation * layer.saturation);
}

void Scene2D::ApplyTint(SceneLayer& layer) {
    if (!objects_) return;
    for (const std::unique_ptr<SceneObject>& object : *objects_) ApplyTint(layer, *object);
}

void Scene2D::ApplyTint(SceneObject& object) {
    for (const std::unique_ptr<SceneLayer>& layer : layers_) ApplyTint(*layer, object);
}

}  // namespace plotwave::scene2d
