/*
 * Passes an object's depth and destruction on to its root and imposter, and lays a stretch and an
 * offset over the root's placement. The setters store their value and call the matching Apply
 * method, which lets the base class place first and then overwrites each live layer object.
 */
#include "scene2d/SceneObject.h"

#include "scene2d/ObjectImposter.h"

namespace plotwave::scene2d {

SceneObject::SceneObject(std::string id, CameraRig& rig)
    : id_(std::move(id)), root_(storage::Text("Object<" + id_ + ">"), &rig) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetDepth(float z) {
    root_.SetDepth(z);
    if (imposter) imposter->SetDepth(z);
}

void SceneObject::Destroy() {
    root_.Destroy();
    // Destroyed explicitly, since dropping this shared pointer would not end an imposter that
    // someone else still holds.
    if (imposter) imposter->Destroy();
    imposter.reset();
}

// --- Root ---

void SceneObjectRoot::SetOffset(float x, float y) {
    offset_ = {x, y, 0};
    ApplyPosition();
}

void SceneObjectRoot::SetStretch(float x, float y) {
    stretch_ = {x, y};
    ApplyScale();
}

void SceneObjectRoot::Reset() {
    // Cleared before the base reset, so that any placement made during it already sees neutral
    // values.
    offset_ = {};
    stretch_ = {1, 1};
    TransformNodeInstance::Reset();
}

platform::SceneObject* SceneObjectRoot::GetLayer(std::string_view name) {
    platform::SceneObject* object = TransformNodeInstance::GetLayer(name);
    if (object) PlaceLayerObject(*object);
    return object;
}

void SceneObjectRoot::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    for (const LayerObject& layer : LayerObjects()) {
        if (platform::SceneObject* o = layer.object.Get()) o->GetTransform().SetLocalPosition(LocalPosition() + offset_);
    }
}

void SceneObjectRoot::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    for (const LayerObject& layer : LayerObjects()) {
        if (platform::SceneObject* o = layer.object.Get()) o->GetTransform().SetLocalScale(StretchedScale());
    }
}

// A mirrored scale (-1, 1, 1) with stretch (0.5, 2) gives (-0.5, 2, 1); z is never stretched.
Vector3 SceneObjectRoot::StretchedScale() const {
    const Vector3 s = LocalScale();
    return {s.x * stretch_.x, s.y * stretch_.y, s.z};
}

void SceneObjectRoot::PlaceLayerObject(platform::SceneObject& object) const {
    platform::Transform& transform = object.GetTransform();
    transform.SetLocalPosition(LocalPosition() + offset_);
    transform.SetLocalScale(StretchedScale());
}

}  // namespace plotwave::scene2d
