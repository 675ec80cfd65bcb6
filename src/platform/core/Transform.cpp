#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

namespace plotwave::platform {

void Transform::SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    MarkDirty();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkDirty();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    if (dirty_) {
        const SceneObject* parent = owner_.Parent();
        world_ = parent ? parent->GetTransform().LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
        dirty_ = false;
    }
    return world_;
}

void Transform::SetPosition(Vector3 world) {
    const SceneObject* parent = owner_.Parent();
    SetLocalPosition(parent ? parent->GetTransform().InverseTransformPoint(world) : world);
}

void Transform::MarkDirty() {
    if (dirty_) return;  // its descendants are dirty already
    dirty_ = true;
    for (SceneObject* child : owner_.Children()) child->GetTransform().MarkDirty();
}

}  // namespace plotwave::platform
