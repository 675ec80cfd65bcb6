#pragma once
// Scene2D: the story module that owns a chapter's 2D scene (one engine component with a single process-wide
// instance), and the process-wide node machinery that every node kind uses.
//
// Index: instance · settings · scene data (SetSceneSize, SetLayers, SetDescriptions) · engine module (Preload,
// Apply and its scheduling table, Restore, UpdateModule) · factory, rendering and snapshots · camera · objects ·
// taps and dragging · handler registry · id table · tree walks (BuildNode, CollectResources, PrepareDescription) ·
// AdjustColor
//
// A chapter's scene arrives through the three statics, in this order: SetSceneSize, SetLayers (which removes every
// object), SetDescriptions. Then, for every state: Preload plans the objects and requests their resources, Apply
// puts each scene command on the state's timeline, Restore rebuilds the object set when the timeline starts, and
// UpdateModule steps every object each frame. Every scheduled step looks its object up by id when it runs and does
// nothing when the object is gone.
//
// Every node kind comes as three pieces: a description record deriving NodeDescription, a handler component
// (NodeHandler<Description>, registered while enabled) and a runtime node deriving NodeInstance. The registry maps
// a description's stored record type to its handler; a description whose type has no handler is skipped by every
// walk, silently.
//
// Main thread only; the registry and the id table are unsynchronised.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "scene2d/INodeTypeHandler.h"
#include "scene2d/NodeTypes.h"
#include "scene2d/ShaderCache.h"
#include "storage/OrderedMap.h"
#include "storage/Record.h"
#include "story/Commands.h"
#include "story/IEngineModule.h"

namespace plotwave::scene2d {

class CameraRig;
class SceneObject;

// Where an object is put by a move: position in scene units and uniform scale.
struct ObjectPlacement {
    float x = 0;
    float y = 0;
    float scale = 1;
};

class Scene2D final : public platform::Component,
                      public story::IEngineModule,
                      public story::IInputModule,
                      public story::IModuleFactory,
                      public story::IRenderableModule,
                      public story::ISnapshotModule {
public:
    using LayerDescriptionList = std::vector<std::shared_ptr<LayerDescription>>;
    using DescriptionList = std::vector<std::shared_ptr<NodeDescription>>;
    // Description id → description.
    using DescriptionMap = std::map<std::string, std::shared_ptr<NodeDescription>, std::less<>>;

    // A camera view: centred on the scene point (W/2 + x, H/2 + y), magnified by scale. At rest (0, 0, 1).
    struct CameraView {
        float x = 0;
        float y = 0;
        float scale = 1;
    };

    // What a state does with one object: built by PrepareObjects from the state's commands.
    struct ObjectPlan {
        // The AddObject's description, or an EmptyNodeDescription carrying its id when the scene data lacks it.
        std::shared_ptr<NodeDescription> description;
        // The state's SetObjectVars for the object, merged in command order.
        NodeVariables variables;
        // Every node the description can build under the variables the state goes through: the Prune keep set.
        IdSet usedIds;
        std::vector<std::shared_ptr<story::commands::scene::SetObjectVars>> pendingVariableCommands;
    };
    // Object id → plan, in the order the ids were first added (a later AddObject replaces the plan in place).
    using PlanMap = storage::OrderedMap<std::string, ObjectPlan>;

    // --- Instance ------------------------------------------------------------------------------------------------

    // The first Scene2D constructed while none is installed (the form of platform/core/ProcessWide.h); it leaves
    // the slot when destroyed. Null while there is none. Tests start clean with `Scene2D::Scoped scene;`, after
    // which the next component constructed becomes the instance. The instance is owned by its engine object: do
    // not keep it past the frame. Constructing one also registers the scene's description records, so scene data
    // read afterwards keeps its node trees.
    static std::shared_ptr<Scene2D> Current() { return platform::ProcessWide<Scene2D>::Shared(); }
    static std::shared_ptr<Scene2D> Replace(std::shared_ptr<Scene2D> next) {
        return platform::ProcessWide<Scene2D>::Replace(std::move(next));
    }
    using Scoped = platform::ScopedCurrent<Scene2D>;

    Scene2D();
    ~Scene2D() override;

    // --- Settings (set on the component before the scene data arrives) --------------------------------------------

    platform::Ref<platform::SceneObject> _root;  // parent of every scene layer's engine object
    float _objectZSpacing = 1;                   // depth distance between two scene objects
    std::shared_ptr<platform::Shader> _objectFadeShader;       // the fade object transitions
    platform::Ref<platform::Camera> _mainCamera;               // layer fitting, taps, screen-to-scene conversion
    platform::Ref<platform::Camera> _imposterRenderCamera;     // renders objects into imposter textures
    platform::Ref<platform::Camera> _sceneRenderCamera;        // renders the whole scene into a texture (RenderTo)

    // --- Scene data (the app shell, at the start of every chapter) ------------------------------------------------

    // Stores the scene size in scene units (process-wide; 0 × 0 until set) and re-fits the instance's layers.
    static void SetSceneSize(int width, int height);
    static int SceneWidth();
    static int SceneHeight();
    // Rebuilds the instance's layers and camera rig (ApplyLayers); every object is removed.
    static void SetLayers(const std::optional<LayerDescriptionList>& layers);
    // Builds the instance's description map in list order (a later id replaces an earlier one; a tree that
    // PrepareDescription refuses is dropped; an absent list leaves no map). With live objects their trees follow
    // the new descriptions; otherwise the id table is emptied. onDone (when given) runs when that is finished;
    // without an instance it runs at once.
    static void SetDescriptions(const std::optional<DescriptionList>& descriptions,
                                const std::function<void()>& onDone = {});

    // Destroys every object and layer and the old rig (an error in one does not stop the others), stores the
    // descriptions, makes a layer per named description in order (with its influence when it differs from 1 by
    // more than 0.01) under a new rig, and fits them.
    void ApplyLayers(const std::optional<LayerDescriptionList>& layers);

    // --- Engine module ---------------------------------------------------------------------------------------------

    // Activates or deactivates the component's engine object. Through a Scene2D this hides Component::SetEnabled,
    // which stays reachable through the Component base.
    void SetEnabled(bool enabled) override;
    // Plans the state's objects and requests every resource their descriptions can use.
    void Preload(const story::CommandList& commands, resources::IResourceRequests& requests) override;
    // Keeps `resources` as the current resources, then puts a scene command on the timeline (table below) and
    // returns true; false for other commands, and for every command while layers or descriptions are absent.
    //
    //   command                                     scheduled ("start" its startTime, "time" its time)
    //   AddObject                                   conditional event (id, its condition, start)
    //   SetObjectVars, RemoveObject, FlipObject,    event (id, start)
    //     PushObjectFront, SetObjectClickable
    //   MoveObject family, SetObjectColor,          time ≤ 0.001: event (id, start); otherwise an interpolation
    //     MoveCamera family, CameraColor              (id, start, time; the moves eased) and an event without id at
    //                                                 start + time. Orders: 16 for MoveCameraID(S), else 0
    //   AnimateObject                               time ≤ 0.001: event (id, start); else interpolation, order 0
    //   ObjectTransition                            time < 0.001: event (id, start); else an event (id, start), an
    //                                                 interpolation (order 0) and, for shader kinds and for
    //                                                 movement kinds going out, an event (id, start + time)
    //   FollowObject                                interpolation, order 1 (after the moves of its target)
    //   CameraFollow                                interpolation, order 16 (after every object)
    //   ShakeCamera                                 interpolation, order 17 (on top of the camera position)
    //   Particles, Video                            event (id, start)
    //
    // Commands are recognised by type, subtypes included.
    bool Apply(story::Timeline& timeline, const std::shared_ptr<story::Command>& command,
               resources::IResourceSource& resources) override;
    // Rebuilds the object set for a state (nothing while layers or descriptions are absent): layer tints back to
    // white, objects the state does not add destroyed, the others hidden and pruned to their plans, new objects
    // made hidden, the draw order renewed and the camera put at rest.
    void Restore(story::Timeline& timeline, const story::CommandList& commands,
                 resources::IResourceSource& resources) override;
    // Re-fits the layers when the screen size changed, then steps every object in map order. An object whose step
    // throws is logged once and skipped; the objects after it are still stepped.
    void UpdateModule(story::Timeline& timeline, float dt) override;

    // --- Factory, rendering, snapshots -----------------------------------------------------------------------------

    // A second, independent scene module on a new engine object under `parent`, with this one's settings, its own
    // root and layers built from this module's layer descriptions, and no objects. Owned by its engine object.
    std::shared_ptr<story::IEngineModule> Create(platform::Transform* parent) override;
    // The main camera's depth as an int, truncated: +∞, −∞ and NaN give the smallest int, other values are
    // clamped to the int range first. 0 without a main camera.
    int GetDepth() override;
    // Steps every object with dt 0 and renders the scene once into `target` with the scene render camera, fitting
    // the layers to the target's size for that render when it differs from the screen's. Nothing for null.
    void RenderTo(platform::RenderTexture* target) override;
    // Activates or deactivates the component's engine object.
    void SetVisible(bool visible) override;
    // The current description map.
    std::shared_ptr<story::ModuleSnapshot> CaptureState() override;
    // Takes a Scene2DSnapshot's description map; other snapshots change nothing.
    void RestoreState(const story::ModuleSnapshot& snapshot) override;

    // --- Camera --------------------------------------------------------------------------------------------------

    // Fits every layer (nothing while the scene height is 0 or no layer list exists).
    void FitCamera();
    // Centres the view on the scene point (W/2 + x, H/2 + y) at magnification s: the rig goes to
    // ((1 − s)/2 · W − s·x, (1 − s)/2 · H − s·y) with scale s. Nothing for s ≤ 0 (or NaN).
    void SetCamera(float x, float y, float s);
    void SetCamera(const CameraView& view) { SetCamera(view.x, view.y, view.scale); }
    // The rig at fraction t of the way between two views; the zoom is interpolated geometrically (unless the
    // scales differ by less than 0.01) and the centre follows it so it travels evenly on screen. Nothing when
    // either scale is ≤ 0.
    void CameraLerp(const CameraView& from, const CameraView& to, float t);
    // A MoveCameraXY's own view; for a MoveCameraID (or IDS, whose scale is not used) the view of its target
    // object, on the anchor node when the target has one on a layer the rig draws; the rest view otherwise.
    CameraView ResolveCamera(const story::Command& command);
    // The view that the camera last reached.
    const CameraView& CameraState() const { return cameraState_; }
    // The main camera's conversion of a screen point to world space; (x, y) unchanged without an instance or
    // a main camera.
    static Vector2 ScreenToWorld(Vector2 screen);

    // --- Objects ---------------------------------------------------------------------------------------------------

    // The plans of a state's commands (see ObjectPlan); with `requests`, the descriptions' resources are
    // requested. Nothing while layers or descriptions are absent. Errors of the node handlers reach the caller.
    std::optional<PlanMap> PrepareObjects(const story::CommandList& commands, resources::IResourceRequests* requests);
    // The live object of this id, or null.
    SceneObject* FindObject(std::string_view id);
    // Layer depths by list order (the first is farthest back), objects renumbered 0, 1, … by order key (ties in map
    // order) at depth −spacing · key.
    void UpdateDrawOrder();
    // The layer's colour times the object's and their saturations' product, to the object's nodes on that layer.
    void ApplyTint(SceneLayer& layer, SceneObject& object);
    void ApplyTint(SceneLayer& layer);     // to every object
    void ApplyTint(SceneObject& object);   // from every layer

    // Sets one of the object's variables and rebuilds it with the current resources (depths and tint renewed; no
    // rebuild before the first Apply gave the module resources);
    // false, and nothing changed, when there is no instance or no such object. The content module sets
    // "expression" through it when a character chat reports an emotion.
    static bool SetObjectVariable(std::string_view objectId, std::string_view key, std::string_view value);
    // Depths of the leaves under `root` (depth first, children in order): leaf j of L gets −spacing / L · j, so
    // later leaves draw in front and an object stays within one spacing step. Nothing without leaves.
    static void UpdateZORder(TransformNodeInstance& root, float spacing);
    // Where an object stands: its root's position and scale; with `normalised` and a non-zero scene size the
    // position is divided by (W, H). found false, (0, 0) and 1 for a missing object or instance.
    struct ObjectPosition {
        bool found = false;
        Vector2 position;
        float scale = 1;
    };
    static ObjectPosition GetObjectPosition(std::string_view objectId, bool normalised);
    // The placement a move command aims at: a MoveObjectXY's own; for a MoveObjectID its target's root, or the
    // target's anchor node when the rig draws the anchor's layer; (0, 0, 1) otherwise.
    ObjectPlacement ResolveMove(const story::Command& command);
    ObjectPlacement ResolveMoveTarget(const storage::Text& targetId, const storage::Text& anchor);

    // --- Taps and dragging -----------------------------------------------------------------------------------------

    bool BlocksInput() override { return false; }
    // A tap: the first visible object in map order with a click target whose tree is hit (world point of the main
    // camera) loses its target and the engine jumps there; true then. A hit test that throws is a miss. While the
    // engine is preparing a state the tap is not taken and the target is kept (false).
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
    // Called with the dragged object's id and its root's new position after every drag step.
    using DragMoved = std::function<void(const std::string& objectId, Vector2 position)>;
    // Turns object dragging on or off (off at first); the dragged object, if any, is forgotten.
    void SetDragMode(bool enabled, DragMoved moved = {});
    // A screen point in scene units: the inverse of the layer fit. Unchanged without layers or a main camera, or
    // while the scene height or the orthographic size is zero.
    Vector2 ScreenToScene(Vector2 screen);

    // --- Inspection ------------------------------------------------------------------------------------------------

    // The live objects in map order: insertion order, kept when an object is removed. Null before the first Restore.
    const std::vector<std::unique_ptr<SceneObject>>* Objects() const { return objects_ ? &*objects_ : nullptr; }
    const SceneLayerList& Layers() const { return layers_; }
    CameraRig* Rig() const { return rig_.get(); }
    const std::optional<DescriptionMap>& Descriptions() const { return descriptions_; }
    const std::optional<LayerDescriptionList>& LayerDescriptions() const { return layerDescriptions_; }
    // The object transitions' shaders by name.
    ShaderCache& ObjectTransitionShaders() { return shaderCache_; }
    // The resources of the last Apply; null before it.
    resources::IResourceSource* CurrentResources() const { return currentResources_; }

    // --- Handler registry ----------------------------------------------------------------------------------------

    // Serves descriptions of type T with `handler`, unless T already has a handler (the first registration stays).
    template <class T>
    static void RegisterNodeHandler(INodeTypeHandler& handler) {
        RegisterNodeHandler(T::StaticType(), handler);
    }
    // Removes T's registration only when `handler` is the registered one.
    template <class T>
    static void UnregisterNodeHandler(INodeTypeHandler& handler) {
        UnregisterNodeHandler(T::StaticType(), handler);
    }
    static void RegisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler);
    static void UnregisterNodeHandler(const storage::RecordType& type, INodeTypeHandler& handler);
    // The handler of descriptions of exactly this type, or null.
    static INodeTypeHandler* FindNodeHandler(const storage::RecordType& type);

    // --- Id table ------------------------------------------------------------------------------------------------

    // The index of a node id: -1 for an empty or absent id (nothing added); the known index; -1 for an unknown id
    // when `add` is false; else the next index (0, 1, 2 … in order of first use), now known.
    static int GetIdIndex(std::string_view id, bool add);
    // Empties the table as a whole (new scene descriptions while no scene object exists); indices restart at 0.
    static void ClearIdTable();
    static size_t IdCount();

    // --- Tree walks ----------------------------------------------------------------------------------------------

    // Builds or rebuilds `description`'s node under `parent`. A direct child with the same id is reused and only
    // shown; otherwise the handler creates one. A container's current children are all hidden, then the
    // expansion for `variables` is built into it, child by child, so children it no longer names stay hidden (with
    // their state) until pruned. A failing or empty Create, or any error, ends the build of that description only;
    // what was built before stays. Nothing happens for an absent description or one without a handler.
    static void BuildNode(resources::IResourceSource& resources, const std::shared_ptr<NodeDescription>& description,
                          TransformNodeInstance& parent, const NodeVariables& variables);

    // Walks the description tree expanded for `variables`: interns every id into `usedIds` (when given; an empty
    // id adds nothing) and asks each handler for its resources (when `requests` is given). The ids form the keep
    // set of TransformNodeInstance::Prune. Errors from the handlers reach the caller.
    static void CollectResources(resources::IResourceRequests* requests, IdSet* usedIds,
                                 const std::shared_ptr<NodeDescription>& description, const NodeVariables& variables);

    // Readies one description tree of newly set scene data, every stored child included: an empty or absent id
    // gets a fresh GUID, so rebuilds find the node again and Prune can remove it. A tree nested deeper than
    // kMaxNodeDepth is refused (false, one logged error) and left unchanged; the caller drops it.
    static bool PrepareDescription(NodeDescription& description);

    // --- Live update ---------------------------------------------------------------------------------------------

    // Takes `next` over in place where the change allows it: groups with the same number of children get a changed
    // x, y or scale at once (kept even when a child then refuses), variants with the same variable name and keys
    // and anchors on the same layer pass their children or placement on; any other pair must be equal. False
    // when `next` is absent or the ids differ.
    static bool PartialUpdate(NodeInstance* node, const NodeDescription& old,
                              const std::shared_ptr<NodeDescription>& next);
    // Same concrete type and the same serializer bytes (every field, children included).
    static bool IsEqual(const NodeDescription& a, const NodeDescription& b);

    // --- Colour --------------------------------------------------------------------------------------------------

    // Saturation by luminance l = 0.299 r + 0.587 g + 0.114 b: each channel becomes l + (c - l) * saturation and
    // alpha (a - 1) * saturation + 1. 1 keeps the colour, 0 gives its grey with alpha 1, above 1 pushes away.
    static Color AdjustColor(Color color, float saturation);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What a scheduled object, transition, particles or video step is asked to do.
    // Instant: a command without duration. Start, Progress (t), Close: the start, each step and the end of one
    // that takes time.
    enum class StepPhase { Instant, Start, Progress, Close };

    void ScheduleCameraMove(story::Timeline& timeline, const std::shared_ptr<story::Command>& command, float time,
                            int32_t easing, int32_t order);
    void ScheduleCameraColor(story::Timeline& timeline,
                             const std::shared_ptr<story::commands::scene::CameraColor>& command);
    void ScheduleObjectCommand(story::Timeline& timeline, const std::shared_ptr<story::Command>& command,
                               resources::IResourceSource& resources);
    CameraView ResolveTarget(const storage::Text& targetId, const storage::Text& anchor);
    void Step(float dt);
    // Once per frame after the objects, while dragging is on: picks, moves and drops the dragged object.
    void DragStep();
    void ClearObjects();
    // Whether a live object exists (the object map is present and not empty).
    bool HasObjects() const { return objects_ && !objects_->empty(); }

    // The steps of the object commands, object transitions, particles and video commands. Each finds its object
    // by id when it runs. The scene objects, object transitions, particles and video nodes give them their effect;
    // until then they leave the scene as it is.
    void ObjectStep(StepPhase phase, const story::Command& command, float t, resources::IResourceSource& resources);
    // An object transition's steps; `material` is the shader kinds' (null for the movement kinds).
    void TransitionStep(StepPhase phase, const story::commands::scene::ObjectTransition& command, float t,
                        const platform::Material* material);
    // The material of a shader kind: on `_objectFadeShader` for the fades, else on the kind's named shader
    // ("_direction" set for the wipes), falling back to the fade material when that shader is missing. Null for
    // the movement kinds and types outside the table.
    std::shared_ptr<const platform::Material> ObjectTransitionMaterial(story::commands::scene::ObjectTransitionType type);
    // Slides the object's root by its own box: offset (dx · (bx + k · box width), dy · (by + k · box height)) with k
    // the scene units per world unit (0 without a main camera or with a zero orthographic size).
    void PopObject(SceneObject& object, float dx, float dy, float bx, float by);
    void ParticlesStep(const story::commands::scene::Particles& command, const std::string& objectId,
                       resources::IResourceSource& resources);
    void VideoStep(const story::commands::scene::Video& command, const std::string& objectId,
                   resources::IResourceSource& resources);
    // New descriptions while objects exist: their trees are brought up to date, then onDone runs, exactly once.
    // Objects whose groups and anchors only moved or scaled are updated in place; the others are queued by id,
    // their resources (for every variant the state's SetObjectVars can show) loaded into the current cache with
    // the story paused, and rebuilt when the load completes.
    void LiveUpdateDescriptions(const std::function<void()>& onDone);
    struct LiveUpdate;
    void CompleteLiveUpdate(LiveUpdate& run);
    void FinishLiveUpdate(LiveUpdate& run);

    std::optional<std::vector<std::unique_ptr<SceneObject>>> objects_;
    std::optional<DescriptionMap> descriptions_;
    std::optional<LayerDescriptionList> layerDescriptions_;
    SceneLayerList layers_;
    std::unique_ptr<CameraRig> rig_;
    resources::IResourceSource* currentResources_ = nullptr;
    CameraView cameraState_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool registered_ = false;
    bool dragEnabled_ = false;
    DragMoved dragMoved_;
    std::string draggedId_;  // empty while nothing is dragged
    Vector2 grabOffset_;
    ShaderCache shaderCache_;  // the object transitions' shaders by name
    uint64_t resourcesStamp_ = 0;  // bumped by every Preload: a live update started before it is out of date
    std::shared_ptr<LiveUpdate> liveUpdate_;  // the one waiting for its load, if any
};

// The scene module's captured state: its description map.
struct Scene2DSnapshot : story::ModuleSnapshot {
    std::optional<Scene2D::DescriptionMap> descriptions;
};

}  // namespace plotwave::scene2d
