#include "platform/core/Math.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

}  // namespace

TEST(Math, EulerRotationsFollowZThenXThenY) {
    struct Case {
        const char* name;
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {"z 90 turns x into y", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {"x 90 turns y into z", {90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y 90 turns z into x", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        // z first: x -> y, then x 90: y -> z, then y 90: z -> x.
        {"order z, x, y", {90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {"z -90", {0, 0, -90}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) ExpectNear(Matrix4x4::RotateEuler(c.euler).MultiplyVector(c.input), c.expected, c.name);
}

TEST(Math, InverseUndoesATransformAndSingularIsReported) {
    Matrix4x4 m = Matrix4x4::TRS({3, -2, 5}, {10, 20, 30}, {2, 0.5f, 3});
    bool ok = false;
    Matrix4x4 inv = m.Inverse(&ok);
    EXPECT_TRUE(ok);
    ExpectNear(inv.MultiplyPoint(m.MultiplyPoint({1, 2, 3})), {1, 2, 3}, "round trip");
    Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(singular.Inverse(&ok), Matrix4x4::Identity());
    EXPECT_FALSE(ok);
}

TEST(Math, OrthoMapsTheBoxToClipSpace) {
    Matrix4x4 p = Matrix4x4::Ortho(0, 800, 0, 600, -1, 1);
    ExpectNear(p.MultiplyPoint({0, 0, 0}), {-1, -1, 0}, "bottom left");
    ExpectNear(p.MultiplyPoint({800, 600, 0}), {1, 1, 0}, "top right");
    Matrix4x4 q = Matrix4x4::Perspective(90, 1, 1, 100);
    ExpectNear(q.MultiplyPointProjective({1, 1, -1}), {1, 1, -1}, "near corner");
}

TEST(Transform, WorldMatrixFollowsTheParentChain) {
    ScopedWorld world;
    SceneObject* parent = world->CreateObject("parent");
    SceneObject* child = world->CreateObject("child", parent);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({1, 0, 0});

    ExpectNear(child->GetTransform().Position(), {10, 2, 0}, "child origin");
    ExpectNear(child->GetTransform().TransformPoint({1, 0, 0}), {10, 4, 0}, "child point");
    ExpectNear(child->GetTransform().InverseTransformPoint({10, 4, 0}), {1, 0, 0}, "back to local");

    // Moving the parent after the child's matrix was read must move the child too (cache invalidation).
    parent->GetTransform().SetLocalPosition({0, 0, 0});
    ExpectNear(child->GetTransform().Position(), {0, 2, 0}, "after the parent moved");

    child->GetTransform().SetPosition({5, 5, 0});
    ExpectNear(child->GetTransform().Position(), {5, 5, 0}, "set world position");
    ExpectNear(child->GetTransform().LocalPosition(), {2.5f, -2.5f, 0}, "its local position");

    // Reparenting keeps the local values, so the world position follows the new parent.
    SceneObject* other = world->CreateObject("other");
    other->GetTransform().SetLocalPosition({100, 0, 0});
    child->SetParent(other);
    ExpectNear(child->GetTransform().Position(), {102.5f, -2.5f, 0}, "under the new parent");
}
