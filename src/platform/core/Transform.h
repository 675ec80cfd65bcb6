#pragma once
// The placement of a scene object relative to its parent: local position, Euler rotation (degrees) and scale.
// The world matrix is the parent's world matrix times the local one, cached until something above changes.

#include "platform/core/Math.h"

namespace plotwave::platform {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // The object this transform places.
    SceneObject& Owner() const { return owner_; }

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    Vector3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);

    Matrix4x4 LocalMatrix() const { return Matrix4x4::TRS(localPosition_, localEuler_, localScale_); }
    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    // World position of the origin; setting it moves the local position so the origin lands there.
    Vector3 Position() const { return LocalToWorldMatrix().MultiplyPoint({}); }
    void SetPosition(Vector3 world);

    // Local point to world space, and back.
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocalMatrix().MultiplyPoint(world); }
    // Local direction to world space (rotation and scale, no translation).
    Vector3 TransformVector(Vector3 local) const { return LocalToWorldMatrix().MultiplyVector(local); }

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();

    SceneObject& owner_;
    Vector3 localPosition_;
    Vector3 localEuler_;
    Vector3 localScale_ = Vector3::One();
    mutable Matrix4x4 world_;
    mutable bool dirty_ = true;  // when set, every descendant is dirty too
};

}  // namespace plotwave::platform
