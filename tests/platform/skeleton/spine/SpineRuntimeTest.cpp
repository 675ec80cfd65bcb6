/*
 * Checks the Spine runtime from parsing to drawing against the tiny skeleton and atlas, whose
 * poses are simple enough to work out by hand. Most pose tests go through Posed, which advances an
 * AnimationState, applies it to a Skeleton and updates the world transforms before bones or a
 * built mesh are compared. One test runs the same path through a World and its loop, as a
 * component. The refusal tests feed broken skeleton and atlas texts to the parsers and expect a
 * null result plus a logged reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/skeleton/spine/AnimationState.h"
#include "platform/skeleton/spine/SkeletonAnimation.h"
#include "TinySkeleton.h"

namespace plotwave::platform::spine::test {
namespace {

constexpr float kEps = 1e-3f;

// Members are initialised in the order they are declared, so data must stay first: skeleton and
// state are both built from it. Each Posed parses its own copy of the tiny skeleton and starts
// with empty tracks.
struct Posed {
    std::shared_ptr<SkeletonData> data = TinyData();
    Skeleton skeleton{data};
    AnimationState state{data};

    // dt is a step, not a time: Pose(0.5) twice reaches 1 s. The order matters, because Apply
    // writes the local pose for the time Update has reached and the world matrices are then
    // derived from that pose.
    void Pose(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
    const Bone& Arm() const { return skeleton.Bones()[1]; }
};

// The arm's world placement for a local rotation (degrees) and position.
void ExpectArm(const Bone& arm, float rotation, float x, float y, const std::string& context) {
    // The root is at the origin without a turn, so the arm's local and world placements agree.
    // With no scale the matrix is a plain rotation: 90 degrees gives a = 0, b = -1, c = 1, d = 0.
    const float r = rotation * kDegToRad;
    EXPECT_NEAR(arm.a, std::cos(r), kEps) << context;
    EXPECT_NEAR(arm.b, -std::sin(r), kEps) << context;
    EXPECT_NEAR(arm.c, std::sin(r), kEps) << context;
    EXPECT_NEAR(arm.d, std::cos(r), kEps) << context;
    EXPECT_NEAR(arm.worldX, x, kEps) << context;
    EXPECT_NEAR(arm.worldY, y, kEps) << context;
}

TEST(SpineRuntime, ReadsTheTinySkeleton) {
    auto data = TinyData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bones.size(), 2u);
    EXPECT_EQ(data->slots.size(), 2u);
    ASSERT_TRUE(data->DefaultSkin());
    EXPECT_TRUE(data->FindSkin("red"));
    ASSERT_TRUE(data->FindAnimation("idle"));
    // An animation lasts until its latest key: 1 s for the arm's rotation in idle, 2 s for the
    // keys of wave.
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 1.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("wave")->duration, 2.0f);
    EXPECT_EQ(data->FindAnimation("run"), nullptr);
}

TEST(SpineRuntime, SetupPoseGivesHandComputedWorldTransformsAndVertices) {
    Posed p;
    ExpectArm(p.Arm(), 90, 10, 20, "setup");
    SkeletonMesh mesh;
    p.skeleton.BuildMesh(mesh);
    // Torso quad (BL, TL, TR, BR) then the weighted triangle.
    ASSERT_EQ(mesh.positions.size(), 7u);
    // Vertex 5 is (5, 0) on the arm; the 90 degree turn makes it (0, 5), and adding (10, 20) gives
    // (10, 25). Vertex 6 is the mean of (0, 10) on the root and the arm's origin (10, 20), which
    // is (5, 15).
    const float expected[7][2] = {{-16, -16}, {-16, 16}, {16, 16}, {16, -16}, {0, 0}, {10, 25}, {5, 15}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(mesh.positions[i].x, expected[i][0], kEps) << "vertex " << i;
        EXPECT_NEAR(mesh.positions[i].y, expected[i][1], kEps) << "vertex " << i;
    }
    // The arm's triangle 0, 1, 2 is shifted by the four torso vertices ahead of it, so all slots
    // can share one vertex list.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
    ASSERT_EQ(mesh.runs.size(), 1u);  // one page
    EXPECT_EQ(mesh.runs[0].indexCount, 9u);
    // The torso region is the page's top-left quarter; v = 0 is the page's bottom row.
    EXPECT_NEAR(mesh.uvs[0].x, 0, kEps);
    EXPECT_NEAR(mesh.uvs[0].y, 0.5f, kEps);
    EXPECT_NEAR(mesh.uvs[2].x, 0.5f, kEps);
    EXPECT_NEAR(mesh.uvs[2].y, 1, kEps);
    // The left edge comes from the torso and the top from arm vertex 5, so the bounds have to
    // cover both slots.
    EXPECT_NEAR(mesh.bounds.Min().x, -16, kEps);
    EXPECT_NEAR(mesh.bounds.Max().y, 25, kEps);
}

TEST(SpineRuntime, PosesAtFixedTimes) {
    // Keys are offsets from the setup pose. Idle at 0.5 s adds 45 to the arm's 90 degrees, and
    // wave at 1 s adds 10 to its x of 10.
    struct Case {
        const char* animation;
        float time;
        float rotation, x, y;
    } cases[] = {
        {"idle", 0.0f, 90, 10, 20}, {"idle", 0.5f, 135, 10, 20}, {"idle", 1.0f, 180, 10, 20},
        {"wave", 1.0f, 90, 20, 20}, {"wave", 2.0f, 90, 30, 20},
    };
    for (const Case& c : cases) {
        // A fresh Posed for each case starts the clock at zero, so the single step c.time is also
        // the animation time.
        Posed p;
        std::string error;
        TrackEntryHandle h = p.state.SetAnimation(0, c.animation, false, &error);
        ASSERT_TRUE(h) << error;
        p.Pose(c.time);
        ExpectArm(p.Arm(), c.rotation, c.x, c.y, std::string(c.animation) + " at " + std::to_string(c.time));
    }
    // The weighted mesh follows: idle at 0.5 s turns the arm to 135 degrees.
    Posed p;
    p.state.SetAnimation(0, "idle", false, nullptr);
    p.Pose(0.5f);
    SkeletonMesh mesh;
    p.skeleton.BuildMesh(mesh);
    // Vertex 5 lies 5 along the arm, so at 135 degrees it lands near (6.46, 23.54).
    const float r = 135 * kDegToRad;
    EXPECT_NEAR(mesh.positions[5].x, 5 * std::cos(r) + 10, kEps);
    EXPECT_NEAR(mesh.positions[5].y, 5 * std::sin(r) + 20, kEps);
    EXPECT_NEAR(mesh.positions[6].x, 5, kEps);  // half root (0, 10), half the arm's origin
    EXPECT_NEAR(mesh.positions[6].y, 15, kEps);
}

TEST(SpineRuntime, LoopingWrapsAndOneShotHoldsTheEnd) {
    Posed p;
    p.state.SetAnimation(0, "idle", true, nullptr);
    // 1.5 s into a looping 1 s animation is 0.5 s, half of the 90 degree turn.
    p.Pose(1.5f);
    ExpectArm(p.Arm(), 135, 10, 20, "looping idle at 1.5 s");
    p.state.SetAnimation(1, "idle", false, nullptr);  // same keys on a higher track override
    // A zero step applies the new entry at its first key. Its offset of 0 replaces the 45 degrees
    // from track 0 instead of adding to it, which leaves the setup rotation.
    p.Pose(0);
    ExpectArm(p.Arm(), 90, 10, 20, "track 1 at 0 s over track 0");
    // Track 0 is now at 6.5 s and wraps to 135 degrees, but track 1 holds its last key on top of
    // it and gives 180.
    p.Pose(5);
    ExpectArm(p.Arm(), 180, 10, 20, "one-shot held at its end");
}

TEST(SpineRuntime, MixCrossesOverItsMixDuration) {
    Posed p;
    p.state.SetAnimation(0, "idle", false, nullptr);
    p.Pose(0.5f);
    ExpectArm(p.Arm(), 135, 10, 20, "idle alone");
    // The handle is taken before SetAnimation puts wave in its place on the track, so that the
    // outgoing entry can still be looked up afterwards.
    TrackEntryHandle idle = p.state.GetCurrent(0);
    TrackEntryHandle wave = p.state.SetAnimation(0, "wave", true, nullptr);
    // Set before the next Pose, so the whole crossfade runs over 1 s. After 0.5 s each side counts
    // half: 90 / 2 = 45 degrees from idle and 5 / 2 = 2.5 along x from wave.
    p.state.Get(wave)->mixDuration = 1.0f;
    p.Pose(0.5f);  // idle at 1.0 (90 degrees over setup), wave at 0.5 (x + 5), half way
    ExpectArm(p.Arm(), 135, 12.5f, 20, "half way through the mix");
    EXPECT_TRUE(p.state.Get(idle)) << "the outgoing entry is still mixing";
    p.Pose(0.5f);
    // Wave has no rotation key, so once idle is gone the arm falls back to its setup 90 degrees,
    // while x is 10 + 10.
    ExpectArm(p.Arm(), 90, 20, 20, "mix done");
    EXPECT_FALSE(p.state.Get(idle)) << "a mixed-out entry's handle reads as gone";
    EXPECT_TRUE(p.state.Get(wave));
}

TEST(SpineRuntime, TwoTracksLayer) {
    Posed p;
    p.state.SetAnimation(0, "idle", true, nullptr);
    // The two animations key different properties of the arm, so neither hides the other: idle
    // gives 90 + 45 degrees and wave gives x = 10 + 5.
    p.state.SetAnimation(1, "wave", true, nullptr);
    p.Pose(0.5f);
    ExpectArm(p.Arm(), 135, 15, 20, "idle turns, wave moves");
    const Slot& torso = p.skeleton.Slots()[0];
    EXPECT_NEAR(torso.color.g, 0.75f, kEps);  // white → red over 2 s, a quarter of the way
    p.state.ClearTracks();
    EXPECT_FALSE(p.state.GetCurrent(0));
    EXPECT_FALSE(p.state.GetCurrent(1));
    // With no tracks left, nothing here resets the bones by hand; the next pose must itself bring
    // the arm back from 135 degrees and x = 15.
    p.Pose(0.1f);
    ExpectArm(p.Arm(), 90, 10, 20, "cleared tracks leave the setup pose");
}

TEST(SpineRuntime, SkinsSwapAttachmentsByName) {
    Posed p;
    std::string error;
    ASSERT_TRUE(p.skeleton.SetSkin("red", &error)) << error;
    SkeletonMesh mesh;
    p.skeleton.BuildMesh(mesh);
    EXPECT_NEAR(mesh.uvs[0].x, 0.5f, kEps) << "torso-red is the page's top-right quarter";
    EXPECT_EQ(mesh.positions.size(), 7u) << "the arm still comes from the default skin";
    // error still holds whatever the successful call left, so the refusal has to write its own
    // message over it.
    EXPECT_FALSE(p.skeleton.SetSkin("blue", &error));
    EXPECT_EQ(error, "Skin not found: blue");
    EXPECT_EQ(p.skeleton.GetSkin(), p.data->FindSkin("red")) << "a refused name keeps the skin";
}

TEST(SpineRuntime, RefusesUnknownAnimationsAndTracks) {
    Posed p;
    std::string error;
    EXPECT_FALSE(p.state.SetAnimation(0, "run", true, &error));
    EXPECT_EQ(error, "Animation not found: run");
    // Tracks count from 0, so kMaxTracks is the first index refused.
    EXPECT_FALSE(p.state.SetAnimation(kMaxTracks, "idle", true, &error));
    EXPECT_NE(error.find("past the last track"), std::string::npos);
}

TEST(SpineRuntime, ComponentStepsOnlyWhileActive) {
    auto world = std::make_shared<World>();
    // Makes this world the current one for the test; the Replace(nullptr) at the end takes it away
    // again so later tests do not inherit it.
    World::Replace(world);
    SkeletonAnimation* anim = SkeletonAnimation::NewObject(*world, TinyData(), "tiny");
    ASSERT_TRUE(anim);
    anim->State().SetAnimation(0, "idle", true, nullptr);
    // The loop drives the animation here, with no call to Update or Apply. A quarter of idle's 1 s
    // adds 22.5 degrees to the local rotation.
    world->Loop().Step(0.25);
    EXPECT_NEAR(anim->GetSkeleton().Bones()[1].rotation, 90 + 22.5f, kEps);
    anim->Owner().SetActive(false);
    world->Loop().Step(0.25);
    EXPECT_NEAR(anim->GetSkeleton().Bones()[1].rotation, 90 + 22.5f, kEps) << "inactive skeletons do not advance";
    auto* renderer = anim->Owner().GetComponent<SkeletonRenderer>();
    ASSERT_TRUE(renderer);
    anim->Owner().SetActive(true);
    std::vector<DrawItem> draws;
    renderer->Collect(draws);
    // Both slots draw from the one atlas page, so they share a draw: 6 indices for the torso and 3
    // for the arm.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indexCount, 9u);
    EXPECT_EQ(draws[0].material->MainTexture()->Name(), "body");
    World::Replace(nullptr);
}

// --- hostile input ---

TEST(SpineRuntime, HostileSkeletonsAreRefusedWithAReason) {
    // Holds the tiny skeleton's JSON, which is copied and altered below for the deform case.
    const std::string atlasBody = kTinySkeleton;
    // text is a whole skeleton file and reason a part of the warning it must cause. Each mesh case
    // breaks one count: index 7 with three vertices, bone 9 with one bone, or two influences
    // promised and only one given.
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "syntax error"},
        {"[1, 2]", "not an object"},
        {R"({"skeleton": {"spine": "4.1.20"}, "bones": [{"name": "root"}]})", "version 4.1.20 is not supported"},
        {R"({"bones": []})", "there are no bones"},
        {R"({"bones": [{"name": "a"}, {"name": "b"}]})", "only the first bone is a root"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "unknown or later parent"},
        {R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})", "given twice"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "nope"}]})", "unknown bone 'nope'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "zz"}]})", "rrggbbaa"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "default", "attachments": {"s": {"x": {"name": "missing"}}}}]})",
         "no region 'missing'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "arm",
             "uvs": [0,0,1,0,0,1], "triangles": [0,1,7], "vertices": [0,0,1,0,0,1]}}}}]})",
         "triangle index past its vertices"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "arm",
             "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [1, 9, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1]}}}}]})",
         "weight on an unknown bone"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "arm",
             "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [3000000, 0, 0]}}}}]})",
         "bad bone count"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "arm",
             "uvs": [0,0,1,0,0,1], "triangles": [0,1,2], "vertices": [2, 0, 0, 0, 1]}}}}]})",
         "cut short"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {"rotate": []}}}}})",
         "unknown bone 'b'"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 2}, {"time": 1}]}}}}})",
         "out of time order"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"slots": {"s": {}}}}})", "unknown slot 's'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "animations": {"x": {"drawOrder": [{"offsets": [{"slot": "s", "offset": 4}]}]}}})",
         "out of the list"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}], "ik": [{"name": "k", "bones": ["a", "b"], "target": "zz"}]})",
         "unknown bone 'zz'"},
        {R"({"bones": [{"name": "a"}], "ik": [{"name": "k", "bones": [], "target": "a"}]})", "one or two bones"},
        {std::string(R"({"bones": [{"name": "a"}], "x": )") + std::string(100, '[') + std::string(100, ']') + "}",
         "deeper"},
    };
    for (const Case& c : cases) {
        // A new capture for each case starts the count at zero, so exactly one refusal warning
        // must come from this text.
        LogCapture log;
        EXPECT_EQ(SkeletonData::ReadJson(c.text, TinyAtlas()), nullptr) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Warning, "Spine: skeleton refused"), 1u) << c.text;
        EXPECT_TRUE(log.Contains(c.reason)) << c.text << " should say " << c.reason;
    }
    // A deform key past its mesh (four influences: eight values).
    std::string deform = atlasBody;
    // The mesh has 1 + 1 + 2 = 4 influences with an x and a y each. Three values from offset 6 end
    // at 9, one past the eight there are.
    deform.replace(deform.find(R"("wave": {)"), 9,
                   R"("bend": {"deform": {"default": {"arm": {"arm": [{"offset": 6, "vertices": [1, 2, 3]}]}}}}, "wave": {)");
    LogCapture log;
    EXPECT_EQ(SkeletonData::ReadJson(deform, TinyAtlas()), nullptr);
    EXPECT_TRUE(log.Contains("runs past its vertices"));
}

TEST(SpineRuntime, HostileAtlasesAreRefusedWithAReason) {
    // Each text breaks a single line: letters for a number, one value where two are needed, a
    // negative size, a number too large for 32 bits, or a line with no colon.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"\np.png\nsize: a,b\n", "bad page size"},
        {"\np.png\nr\n  xy: 1\n", "bad region position"},
        {"\np.png\nr\n  size: -4, 2\n", "bad region size"},
        {"\np.png\nr\n  offset: 99999999999, 0\n", "bad region offset"},
        {"\np.png\n  stray line\n", "without a value"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(SpineAtlas::Parse(c.text, {}, Material(TestShader())), nullptr) << c.text;
        EXPECT_TRUE(log.Contains(c.reason)) << c.text << " should say " << c.reason;
    }
}

TEST(SpineRuntime, AtlasPageWithoutTextureDrawsWithAPlaceholder) {
    LogCapture log;
    auto atlas = SpineAtlas::Parse(kTinyAtlas, {}, Material(TestShader()));
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->Pages().size(), 1u);
    // The placeholder is 2 pixels wide while the page says 64. Dividing region positions by the
    // real texture size would put the texture coordinates far outside it.
    EXPECT_EQ(atlas->Pages()[0].texture->Width(), 2);
    EXPECT_EQ(atlas->Pages()[0].width, 64) << "texture coordinates still follow the page's stated size";
    EXPECT_EQ(log.Count(LogLevel::Warning, "atlas page 'body.png' has no texture"), 1u);
    EXPECT_EQ(atlas->Regions().size(), 3u);
    EXPECT_EQ(atlas->Materials()[0]->MainTexture(), atlas->Pages()[0].texture);
}

TEST(SpineRuntime, RotatedRegionsMapTheirCorners) {
    const char* text = "\np.png\nsize: 100,100\nr\n  rotate: true\n  xy: 10, 20\n  size: 30, 40\n";
    auto atlas = SpineAtlas::Parse(text, {}, Material(TestShader()));
    ASSERT_TRUE(atlas);
    // Width and height swap in the page, so the region spans x 10 to 50 and y 20 to 50. Since v
    // runs upwards, its top is 1 - 0.2 = 0.8 and its bottom 1 - 0.5 = 0.5.
    const AtlasRegion& r = atlas->Regions()[0];
    EXPECT_NEAR(r.u, 0.1f, kEps);
    EXPECT_NEAR(r.u2, 0.5f, kEps) << "a rotated region lies 40 wide in the page";
    EXPECT_NEAR(r.v, 0.8f, kEps);
    EXPECT_NEAR(r.v2, 0.5f, kEps);
}

}  // namespace
}  // namespace plotwave::platform::spine::test
