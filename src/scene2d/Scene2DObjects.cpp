// Scene2D's objects at work: the object commands' steps and the moves they resolve, the leaf depths, the
// variable hook, and taps and dragging. The draw order and the tint are in Scene2DModule.cpp.

#include <algorithm>
#include <exception>

#include "platform/input/Input.h"
#include "scene2d/EmptyNodeDescription.h"
#include "scene2d/Scene2D.h"
#include "scene2d/SceneLayer.h"
#include "scene2d/SceneObject.h"
#include "scene2d/nodes/AnchorNode.h"
#include "story/Engine.h"

namespace plotwave::scene2d {

namespace cmd = story::commands::scene;

namespace {

// Walks the tree depth first in child order, so leaves come out in the order they stand in it. A
// container adds its children's leaves but not itself, and an empty one adds nothing.
void CollectLeaves(TransformNodeInstance& node, std::vector<NodeInstance*>& leaves) {
    for (const std::unique_ptr<NodeInstance>& child : node.Children()) {
        if (auto* container = dynamic_cast<TransformNodeInstance*>(child.get())) {
            CollectLeaves(*container, leaves);
        } else {
            leaves.push_back(child.get());
        }
    }
}

// The objectID of the first of these command types that `command` is; null for none.
template <class... Commands>
const storage::Text* ObjectIdOf(const story::Command& command) {
    const storage::Text* id = nullptr;
    auto match = [&](const auto* typed) {
        // The first type that fits wins. A listed base type also catches the types derived from
        // it, which is how MoveObject stands for its variants. The result points into the command,
        // so it must not outlive it.
        if (!id && typed) id = &typed->objectID;
    };
    (match(dynamic_cast<const Commands*>(&command)), ...);
    return id;
}

// This module's main camera's world point for a screen point; the point itself without a camera.
Vector2 ToWorld(platform::Camera* camera, Vector2 screen) {
    return camera ? camera->ScreenToWorldPoint({screen.x, screen.y, 0}).XY() : screen;
}

// Writes position and scale alone; the root's offset, stretch and flip belong to other commands
// and keep their values.
void Place(SceneObjectRoot& root, const ObjectPlacement& p) {
    root.SetPosition(p.x, p.y);
    root.SetScale(p.scale);
}

}  // namespace

// --- Object command steps ---

void Scene2D::ObjectStep(StepPhase phase, const story::Command& command, float t,
                         resources::IResourceSource& resources) {
    const storage::Text* objectId =
        ObjectIdOf<cmd::AddObject, cmd::RemoveObject, cmd::SetObjectVars, cmd::SetObjectColor, cmd::FlipObject,
                   cmd::PushObjectFront, cmd::MoveObject, cmd::FollowObject, cmd::AnimateObject,
                   cmd::SetObjectClickable>(command);
    // The object is looked up anew at each step, so a step whose object has gone, or was not added
    // yet, ends here without effect.
    SceneObject* object = objectId ? FindObject(IdText(*objectId)) : nullptr;
    if (!object) return;
    SceneObjectRoot& root = object->Root();

    if (auto* add = dynamic_cast<const cmd::AddObject*>(&command)) {
        std::shared_ptr<NodeDescription> description;
        if (descriptions_) {
            auto found = descriptions_->find(IdText(add->descriptionID));
            if (found != descriptions_->end()) description = found->second;
        }
        // An unknown description still yields an object, built from an empty node that keeps the
        // ID. It is a new pointer each time, so the comparison below finds it different and
        // destroys the old content.
        if (!description) description = std::make_shared<EmptyNodeDescription>(add->descriptionID);
        if (description != object->description) {
            object->Destroy();
            object->description = description;
        }
        object->SetVisible(true);
        root.Reset();
        // A move scheduled later starts from the default placement, not from where the object
        // stood in its earlier use.
        object->lastPlacement = {};
        object->orderKey = static_cast<int>(objects_->size());
        UpdateDrawOrder();
        // Variables are cleared before the build so that values from an earlier use of the same
        // object do not reach the new tree.
        object->variables.clear();
        BuildNode(resources, object->description, root, object->variables);
        // Has to follow the build, since it spreads depths over the leaves that exist at this
        // moment.
        UpdateZORder(root, _objectZSpacing);
        // The start values are set along with the current ones because a colour fade blends from
        // the start values.
        object->color = object->startColor = Color{};
        object->saturation = object->startSaturation = 1;
        ApplyTint(*object);
        root.SetVariables(object->variables);
        object->clickTarget.reset();
    } else if (dynamic_cast<const cmd::RemoveObject*>(&command)) {
        // Removing just hides the object. It keeps its place in the list, its description and its
        // variables, so adding it again with the same description does not go through Destroy.
        object->SetVisible(false);
    } else if (auto* vars = dynamic_cast<const cmd::SetObjectVars*>(&command)) {
        // Merges into what is there: with a=1 and b=2 stored, a command carrying b=3 leaves a=1
        // and b=3.
        for (const auto& [key, value] : vars->variables) object->variables[key] = value;
        root.SetVariables(object->variables);
        BuildNode(resources, object->description, root, object->variables);
        UpdateZORder(root, _objectZSpacing);
        // Depths and tint are applied again after the build so that they cover whatever leaves the
        // tree has now.
        ApplyTint(*object);
    } else if (auto* color = dynamic_cast<const cmd::SetObjectColor*>(&command)) {
        const Color goal{color->r, color->g, color->b, 1};
        if (phase == StepPhase::Instant) {
            object->color = object->startColor = goal;
            object->saturation = object->startSaturation = color->saturation;
            ApplyTint(*object);
        } else if (phase == StepPhase::Progress) {
            const float u = std::clamp(t, 0.0f, 1.0f);
            const Color from = object->startColor;
            // Blends from the start colour, which stays fixed for the whole fade; blending from
            // the current colour would compound at each step. From red 1 to red 0.5, u = 0.5 gives
            // 0.75.
            object->color = {from.r + (goal.r - from.r) * u, from.g + (goal.g - from.g) * u,
                             from.b + (goal.b - from.b) * u, from.a + (goal.a - from.a) * u};
            object->saturation = object->startSaturation + (color->saturation - object->startSaturation) * u;
            ApplyTint(*object);
        } else if (phase == StepPhase::Close) {
            // Records the goal as the start of the next fade. The colour on screen was already
            // written by the progress steps.
            object->startColor = goal;
            object->startSaturation = color->saturation;
        }
    } else if (dynamic_cast<const cmd::FlipObject*>(&command)) {
        root.SetFlipX(!root.FlipX());
    } else if (dynamic_cast<const cmd::PushObjectFront*>(&command)) {
        object->orderKey = static_cast<int>(objects_->size());
        UpdateDrawOrder();
    } else if (dynamic_cast<const cmd::MoveObject*>(&command)) {
        // Resolved at each step, so a move toward another object heads for where that object is
        // now.
        const ObjectPlacement v = ResolveMove(command);
        if (phase == StepPhase::Instant) {
            Place(root, v);
            object->lastPlacement = v;
        } else if (phase == StepPhase::Progress) {
            const ObjectPlacement& from = object->lastPlacement;
            // Here t is not clamped, so an easing value past 1 carries the object beyond its goal:
            // from x 100 to 200, t = 1.1 gives 210.
            Place(root, {from.x + (v.x - from.x) * t, from.y + (v.y - from.y) * t,
                         from.scale + (v.scale - from.scale) * t});
        } else if (phase == StepPhase::Close) {
            // The starting placement changes when the move closes and not before, because each
            // progress step measures from it.
            object->lastPlacement = v;
        }
    } else if (auto* follow = dynamic_cast<const cmd::FollowObject*>(&command)) {
        const ObjectPlacement v = ResolveMoveTarget(follow->targetID, follow->anchor);
        Place(root, v);
        // Saved at every step, so a move that comes after the follow starts from the place where
        // following stopped.
        object->lastPlacement = v;
    } else if (auto* animate = dynamic_cast<const cmd::AnimateObject*>(&command)) {
        // weight and track belong to skeletal players elsewhere; the scene plays the named animation only.
        root.Animate(IdText(animate->animation), phase == StepPhase::Instant ? -1.0f : t);
    } else if (auto* clickable = dynamic_cast<const cmd::SetObjectClickable*>(&command)) {
        // Replaces any earlier target. OnInput uses it up with the first tap that jumps.
        object->clickTarget = clickable->nextID;
    }
}

ObjectPlacement Scene2D::ResolveMove(const story::Command& command) {
    if (auto* xy = dynamic_cast<const cmd::MoveObjectXY*>(&command)) return {xy->x, xy->y, xy->scale};
    if (auto* id = dynamic_cast<const cmd::MoveObjectID*>(&command)) return ResolveMoveTarget(id->targetID, id->anchor);
    return {};
}

ObjectPlacement Scene2D::ResolveMoveTarget(const storage::Text& targetId, const storage::Text& anchor) {
    SceneObject* target = FindObject(IdText(targetId));
    // A missing target resolves to the default placement, not to the mover's current one.
    if (!target) return {};
    SceneObjectRoot& root = target->Root();
    auto* node = dynamic_cast<AnchorNodeInstance*>(root.FindNode(IdText(anchor)));
    platform::SceneObject* layer = node && rig_ ? rig_->TryGetLayer(node->AnchorLayer()) : nullptr;
    // Without such an anchor node, or without its layer, the target's own root position and scale
    // are used.
    if (!layer) return {root.Position().x, root.Position().y, root.Scale()};
    const Vector2 world = node->AnchorPosition();
    // The anchor reports a world point, while root positions are set in scene coordinates, so the
    // point is brought into the layer's local space first.
    const Vector3 p = layer->GetTransform().InverseTransformPoint({world.x, world.y, 0});
    // The scales multiply: a root at 0.5 with an anchor at 2 gives 1.
    return {p.x, p.y, root.Scale() * node->Scale()};
}

// --- Leaf depths and variables ---

void Scene2D::UpdateZORder(TransformNodeInstance& root, float spacing) {
    std::vector<NodeInstance*> leaves;
    CollectLeaves(root, leaves);
    if (leaves.empty()) return;
    // Divides one spacing among the leaves, each a step further negative than the last: spacing 1
    // with four leaves gives 0, -0.25, -0.5 and -0.75. The last leaf stays short of a full
    // spacing. The empty check above prevents a division by zero.
    const float step = spacing / static_cast<float>(leaves.size());
    for (size_t j = 0; j < leaves.size(); ++j) leaves[j]->SetDepth(-step * static_cast<float>(j));
}

bool Scene2D::SetObjectVariable(std::string_view objectId, std::string_view key, std::string_view value) {
    std::shared_ptr<Scene2D> scene = Current();
    SceneObject* object = scene ? scene->FindObject(objectId) : nullptr;
    if (!object) return false;
    object->variables.insert_or_assign(std::string(key), std::string(value));
    SceneObjectRoot& root = object->Root();
    root.SetVariables(object->variables);
    // The resource source is the one the latest Apply received. Before any Apply there is none, so
    // the variables reach the existing nodes but the tree is not rebuilt.
    if (scene->currentResources_) BuildNode(*scene->currentResources_, object->description, root, object->variables);
    UpdateZORder(root, scene->_objectZSpacing);
    scene->ApplyTint(*object);
    return true;
}

Scene2D::ObjectPosition Scene2D::GetObjectPosition(std::string_view objectId, bool normalised) {
    std::shared_ptr<Scene2D> scene = Current();
    SceneObject* object = scene ? scene->FindObject(objectId) : nullptr;
    if (!object) return {};
    ObjectPosition result{true, object->Root().Position(), object->Root().Scale()};
    // A scene with no width or height returns the plain position instead of dividing by zero. At
    // width 1920, x = 960 becomes 0.5; the scale is left as it is.
    if (normalised && SceneWidth() != 0 && SceneHeight() != 0) {
        result.position = {result.position.x / static_cast<float>(SceneWidth()),
                           result.position.y / static_cast<float>(SceneHeight())};
    }
    return result;
}

// --- Taps and dragging ---

bool Scene2D::OnInput(int x, int y, int, int) {
    if (!objects_) return false;
    const Vector2 world = ToWorld(_mainCamera.Get(), {static_cast<float>(x), static_cast<float>(y)});
    for (const std::unique_ptr<SceneObject>& object : *objects_) {
        if (!object->Visible() || !object->clickTarget) continue;
        bool hit = false;
        try {
            hit = object->Root().HitTest(world);
        } catch (const std::exception&) {
            continue;  // a node that cannot tell is a miss
        }
        if (!hit) continue;
        story::Engine& engine = story::Engine::Instance();
        // The engine would drop the jump: keep the object tappable and leave the tap to others.
        if (engine.IsBusy()) return false;
        const storage::Text target = std::move(object->clickTarget);
        // The target is taken and cleared before the jump, so one tap jumps once and a target set
        // during the jump is not wiped afterwards.
        object->clickTarget.reset();
        engine.Jump(target, true);
        return true;
    }
    return false;
}

void Scene2D::SetDragMode(bool enabled, DragMoved moved) {
    dragEnabled_ = enabled;
    dragMoved_ = std::move(moved);
    // Any drag under way ends here, even when the mode is switched on again with a new callback.
    draggedId_.clear();
}

Vector2 Scene2D::ScreenToScene(Vector2 screen) {
    platform::Camera* camera = _mainCamera.Get();
    const float h = static_cast<float>(SceneHeight());
    if (layers_.empty() || !camera || h == 0 || camera->view.orthographicSize == 0) return screen;
    const Vector2 w = ToWorld(camera, screen);
    // World units per scene unit: the view is twice the orthographic size high. With size 5 and
    // height 1000, k is 0.01; at width 2000, world (0, 0) then maps to (1000, 500), the middle of
    // the scene.
    const float k = 2 * camera->view.orthographicSize / h;
    const float width = static_cast<float>(SceneWidth());
    return {(w.x + k / 2 * width) / k, (w.y + k / 2 * h) / k};
}

void Scene2D::DragStep() {
    if (!dragEnabled_ || !objects_) return;
    const platform::Input& input = platform::Input::Current();
    if (input.ButtonUp()) {
        draggedId_.clear();
    } else if (!draggedId_.empty()) {
        if (SceneObject* object = FindObject(draggedId_)) {
            // Subtracting the grab offset keeps the object under the same spot of the pointer.
            // Grabbed at 110 while standing at 100, it goes to 140 when the pointer reaches 150.
            const Vector2 p = ScreenToScene(input.PointerPosition()) - grabOffset_;
            object->Root().SetPosition(p.x, p.y);
            if (dragMoved_) dragMoved_(draggedId_, object->Root().Position());
        } else {
            draggedId_.clear();  // destroyed meanwhile
        }
    }
    // Checked after the release above, so a release and a new press seen in the same step end the
    // old drag and can begin another.
    if (!input.ButtonDown() || !input.PointerWithinScreen()) return;
    const Vector2 world = ToWorld(_mainCamera.Get(), input.PointerPosition());
    std::vector<SceneObject*> order;
    order.reserve(objects_->size());
    for (const std::unique_ptr<SceneObject>& object : *objects_) order.push_back(object.get());
    // Sorts a copy, highest order key first, leaving the list itself untouched. Objects with equal
    // keys keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [](const SceneObject* a, const SceneObject* b) { return a->orderKey > b->orderKey; });
    for (SceneObject* object : order) {
        bool hit = false;
        try {
            hit = object->Root().HitTest(world);
        } catch (const std::exception&) {
        }
        if (!hit) continue;
        draggedId_ = object->Id();
        grabOffset_ = ScreenToScene(input.PointerPosition()) - object->Root().Position();
        return;
    }
}

}  // namespace plotwave::scene2d
