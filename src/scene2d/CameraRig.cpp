#include "scene2d/CameraRig.h"

#include <algorithm>

namespace plotwave::scene2d {

CameraRig::CameraRig(const SceneLayerList& layers) : TransformNodeInstance(std::string("Camera"), nullptr), layers_(layers) {}

void CameraRig::Destroy() {
    TransformNodeInstance::Destroy();
    entries_.clear();
}

platform::SceneObject* CameraRig::GetLayer(std::string_view name) {
    auto layer = std::find_if(layers_.begin(), layers_.end(),
                              [&](const std::unique_ptr<SceneLayer>& l) { return l && l->Name() == name; });
    if (layer == layers_.end()) return nullptr;
    platform::SceneObject* sceneLayer = (*layer)->Root();
    if (!sceneLayer) return nullptr;
    platform::SceneObject* object = TransformNodeInstance::GetLayer(name);
    if (!object) return nullptr;
    if (object->Parent() != sceneLayer) object->SetParent(sceneLayer);  // keeps its local placement
    object->SetLayer(sceneLayer->Layer());
    if (object->Name() != "camera") object->SetName("camera");
    return object;
}

void CameraRig::SetInfluence(std::string_view name, float influence) {
    if (!GetLayer(name)) return;
    if (!influences_) influences_.emplace();
    auto found = influences_->find(name);
    if (found == influences_->end()) {
        influences_->emplace(std::string(name), influence);
    } else {
        found->second = influence;
    }
    entries_.clear();
    for (const LayerObject& layer : LayerObjects()) entries_.push_back({layer.object, GetInfluence(layer.name)});
}

float CameraRig::GetInfluence(std::string_view name) const {
    if (!influences_ || name.empty()) return 1;
    auto found = influences_->find(name);
    return found == influences_->end() ? 1 : found->second;
}

void CameraRig::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    const Vector3 p = LocalPosition();
    for (const Entry& entry : entries_) {
        if (platform::SceneObject* o = entry.object.Get()) {
            o->GetTransform().SetLocalPosition({entry.influence * p.x, entry.influence * p.y, p.z});
        }
    }
}

void CameraRig::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    const Vector3 s = LocalScale();
    for (const Entry& entry : entries_) {
        const float k = std::clamp(entry.influence, 0.0f, 1.0f);
        if (platform::SceneObject* o = entry.object.Get()) {
            o->GetTransform().SetLocalScale({1 + (s.x - 1) * k, 1 + (s.y - 1) * k, 1});
        }
    }
}

void CameraRig::Shake(const std::vector<std::string>& layers, float dx, float dy) {
    ApplyPosition();
    for (const std::string& name : layers) {
        platform::SceneObject* object = TryGetLayer(name);
        if (!object) continue;
        const float i = GetInfluence(name);
        platform::Transform& t = object->GetTransform();
        const Vector3 p = t.LocalPosition();
        t.SetLocalPosition({p.x + dx * i, p.y + dy * i, p.z});
    }
}

}  // namespace plotwave::scene2d
