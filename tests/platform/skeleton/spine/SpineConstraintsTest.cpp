/*
 * Reads small inline JSON skeletons with SkeletonData::ReadJson and checks the pose that Skeleton
 * works out from them. The constraint tests need no animation: UpdateWorldTransform alone solves
 * them, and the result is read from the bones' world matrices. The deform and 3.7-form tests also
 * drive an AnimationState, running Update, Apply and UpdateWorldTransform in that order before
 * comparing. Bones are picked by their index in the JSON list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/skeleton/spine/AnimationState.h"
#include "TinySkeleton.h"

namespace plotwave::platform::spine::test {
namespace {

constexpr float kEps = 1e-3f;

std::shared_ptr<SkeletonData> Read(const std::string& text) { return SkeletonData::ReadJson(text, TinyAtlas()); }

// Maps the local point (length, 0) to the world, since a and c hold the bone's x axis. With a = 0,
// c = 1 and length 10 at (10, 20), the tip is (10, 30).
Vector2 Tip(const Bone& b, float length) { return {b.a * length + b.worldX, b.c * length + b.worldY}; }

TEST(SpineConstraints, OneBoneIkPointsAtItsTarget) {
    auto data = Read(R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root", "length": 5},
                                   {"name": "t", "parent": "root", "x": 0, "y": 10}],
                       "ik": [{"name": "look", "bones": ["a"], "target": "t"}]})");
    ASSERT_TRUE(data);
    Skeleton s(data);
    s.UpdateWorldTransform();
    const Bone& a = s.Bones()[1];
    // Bone and target both have x = 0, so the bone must point straight up; unconstrained it would
    // stay at 0 degrees.
    EXPECT_NEAR(std::atan2(a.c, a.a) * kRadToDeg, 90, kEps);
}

TEST(SpineConstraints, TwoBoneIkPutsTheTipOnAReachableTargetEitherBend) {
    // Two bones of 10 reach up to 20 and the target is about 14.14 away, so the elbow can sit at
    // (10, 0) or (0, 10). Both bends must end in the same tip.
    for (bool bend : {true, false}) {
        const std::string text = std::string(R"({"bones": [{"name": "root"},
              {"name": "upper", "parent": "root", "length": 10},
              {"name": "lower", "parent": "upper", "x": 10, "length": 10},
              {"name": "t", "parent": "root", "x": 10, "y": 10}],
            "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "t", "bendPositive": )") +
                                 (bend ? "true" : "false") + "}]}";
        auto data = Read(text);
        ASSERT_TRUE(data);
        Skeleton s(data);
        s.UpdateWorldTransform();
        const Vector2 tip = Tip(s.Bones()[2], 10);
        EXPECT_NEAR(tip.x, 10, 0.01f) << "bendPositive " << bend;
        EXPECT_NEAR(tip.y, 10, 0.01f) << "bendPositive " << bend;
    }
}

TEST(SpineConstraints, TransformConstraintTakesItsTargetsPlacement) {
    auto data = Read(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 3},
                                   {"name": "child", "parent": "b", "x": 1},
                                   {"name": "t", "parent": "root", "x": 10, "y": 5, "rotation": 30}],
                       "transform": [{"name": "follow", "bones": ["b"], "target": "t"}]})");
    ASSERT_TRUE(data);
    Skeleton s(data);
    s.UpdateWorldTransform();
    const Bone& b = s.Bones()[1];
    const Bone& t = s.Bones()[3];
    EXPECT_NEAR(b.worldX, 10, kEps);
    EXPECT_NEAR(b.worldY, 5, kEps);
    EXPECT_NEAR(b.a, t.a, kEps);
    EXPECT_NEAR(b.c, t.c, kEps);
    // The child sits 1 along b's turned x axis, at 10 + cos 30 = 10.87, so its world transform
    // must be worked out after the constraint has moved b.
    const Bone& child = s.Bones()[2];
    EXPECT_NEAR(child.worldX, 10 + std::cos(30 * kDegToRad), kEps) << "descendants follow the constrained bone";
}

TEST(SpineConstraints, DeformOffsetsWeightedInfluences) {
    std::string text = kTinySkeleton;
    // The nine characters replaced come back at the end of the new text, so "wave" survives behind
    // "bend".
    text.replace(text.find(R"("wave": {)"), 9,
                 R"("bend": {"deform": {"default": {"arm": {"arm": [{"time": 0}, {"time": 1, "vertices": [2, 4]}]}}}}, "wave": {)");
    auto data = Read(text);
    ASSERT_TRUE(data);
    Skeleton s(data);
    AnimationState state(data);
    state.SetAnimation(0, "bend", false, nullptr);
    state.Update(0.5f);
    state.Apply(s);
    s.UpdateWorldTransform();
    SkeletonMesh mesh;
    s.BuildMesh(mesh);
    // Positions 0 to 3 are the torso quad, which makes 4 the first vertex of the arm mesh.
    EXPECT_NEAR(mesh.positions[4].x, 1, kEps) << "half of (2, 4) on the root-bound vertex";
    EXPECT_NEAR(mesh.positions[4].y, 2, kEps);
    EXPECT_NEAR(mesh.positions[5].x, 10, kEps) << "other vertices keep their setup place";
    s.SetSkin("red", nullptr);
    s.SetSlotsToSetupPose();
    s.BuildMesh(mesh);
    EXPECT_NEAR(mesh.positions[4].x, 0, kEps) << "the setup pose drops the offsets";
}

TEST(SpineConstraints, ReadsTheSpine37FormFamily) {
    auto data = Read(R"({"skeleton": {"spine": "3.7.94"}, "bones": [{"name": "root"}],
        "slots": [{"name": "torso", "bone": "root", "attachment": "torso"}],
        "skins": {"default": {"torso": {"torso": {"width": 32, "height": 32}}},
                  "red": {"torso": {"torso": {"name": "torso-red", "width": 32, "height": 32}}}},
        "animations": {"hop": {
          "bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 0, "y": 8},
                                           {"time": 2, "x": 0, "y": 0, "curve": [0.5, 0, 1, 0.5]}, {"time": 3, "y": 4}]}},
          "slots": {"torso": {"attachment": [{"time": 1, "name": null}]}},
          "drawOrder": [{"time": 0}]}}})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->skins.size(), 2u);
    EXPECT_EQ(data->DefaultSkin()->name, "default");
    Skeleton s(data);
    AnimationState state(data);
    state.SetAnimation(0, "hop", false, nullptr);
    // Each dt adds to the time before, so the steps land on 0.5, 1.0 and 2.5 s. The stepped key
    // holds y at 0 until 1 s, and the curve from 0 to 4 gives 0.64 at 2.5 s. The null attachment
    // key at 1 s empties the slot, and no later key fills it.
    struct Step {
        float dt, y;
        bool attached;
    } steps[] = {{0.5f, 0, true}, {0.5f, 8, false}, {1.5f, 4 * 0.16f, false}};  // the curve is at 0.16 half way
    for (const Step& step : steps) {
        state.Update(step.dt);
        state.Apply(s);
        s.UpdateWorldTransform();
        EXPECT_NEAR(s.Bones()[0].y, step.y, 0.01f) << "after " << step.dt;
        EXPECT_EQ(s.Slots()[0].attachment != nullptr, step.attached) << "after " << step.dt;
    }
}

}  // namespace
}  // namespace plotwave::platform::spine::test
