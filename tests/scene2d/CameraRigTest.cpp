// Scene layers and the camera rig: fitting, the camera view, parallax, zoom interpolation, aiming at objects,
// the shake and the layer colour.
#include <cmath>
#include <limits>

#include "SceneModuleSupport.h"
#include "platform/core/Random.h"

namespace plotwave::scene2d::test {
namespace {

constexpr float kTol = 1e-4f;

void ExpectVec(Vector3 got, Vector3 want, const std::string& what, float tolerance = kTol) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A 1 s interpolation ends at 999 ms with progress 0.999: what is left of a change of `span` at its last step.
float LastStep(float span) { return span * 0.0011f; }

using CameraRigTest = SceneModuleFixture;

TEST_F(CameraRigTest, LayersFitTheSceneHeightToTheCameraView) {
    StartChapter({{"bg", 1}, {"", 1}, {"fg", 1}});
    ASSERT_EQ(module->Layers().size(), 2u) << "a layer without a name is left out";
    platform::SceneObject* bg = Layer(0).Root();
    EXPECT_EQ(bg->Name(), "layer<bg>");
    EXPECT_EQ(bg->Parent(), sceneRoot);
    EXPECT_EQ(bg->Layer(), 3) << "the root's render layer";
    ExpectVec(bg->GetTransform().LocalScale(), {0.01f, 0.01f, 1}, "k = 2 * 9.6 / 1920");
    ExpectVec(bg->GetTransform().LocalPosition(), {-5.4f, -9.6f, 0}, "the scene centre at the root's origin");

    mainCamera->Owner().GetTransform().SetLocalPosition({0, 0, -10});
    const Vector2 centre = Scene2D::ScreenToWorld({540, 960});
    EXPECT_NEAR(centre.x, 0, kTol) << "the screen centre is the world origin";
    EXPECT_NEAR(Scene2D::ScreenToWorld({1080, 1920}).y, 9.6f, kTol) << "the top edge is the orthographic size up";

    Layer(0).SetDepth(7);
    Scene2D::SetSceneSize(1000, 2000);
    ExpectVec(bg->GetTransform().LocalPosition(), {-4.8f, -9.6f, 7}, "a new size re-fits and keeps the depth");
}

TEST_F(CameraRigTest, SetCameraCentresTheViewOnTheScenePoint) {
    StartChapter({{"bg", 1}}, {}, 1000, 2000);
    CameraRig& rig = *module->Rig();
    struct Case {
        float x, y, s;
        Vector2 position;
        float scale;
    } cases[] = {
        {0, 0, 1, {0, 0}, 1},
        {0, 0, 2, {-500, -1000}, 2},
        {100, -50, 1, {-100, 50}, 1},
        {0, 0, 0, {-100, 50}, 1},   // scale 0 changes nothing
        {5, 5, -1, {-100, 50}, 1},  // nor does a negative one
        {0, 0, std::numeric_limits<float>::quiet_NaN(), {-100, 50}, 1},
    };
    for (const Case& c : cases) {
        module->SetCamera(c.x, c.y, c.s);
        const std::string what = "SetCamera(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                                 std::to_string(c.s) + ")";
        EXPECT_NEAR(rig.Position().x, c.position.x, kTol) << what;
        EXPECT_NEAR(rig.Position().y, c.position.y, kTol) << what;
        EXPECT_NEAR(rig.Scale(), c.scale, kTol) << what;
    }
}

TEST_F(CameraRigTest, InfluenceWeighsMovementAndZoomPerLayer) {
    StartChapter({{"still", 0}, {"half", 0.5f}, {"far", 2}, {"plain", 1.005f}}, {}, 1000, 2000);
    CameraRig& rig = *module->Rig();
    EXPECT_FLOAT_EQ(rig.GetInfluence("half"), 0.5f);
    EXPECT_FLOAT_EQ(rig.GetInfluence("plain"), 1) << "within 0.01 of 1: no entry";
    EXPECT_FLOAT_EQ(rig.GetInfluence(""), 1);
    ASSERT_NE(RigObject("half"), nullptr) << "SetInfluence makes the layer object";
    EXPECT_EQ(RigObject("half")->Name(), "camera");
    EXPECT_EQ(RigObject("half")->Parent(), Layer(1).Root());
    EXPECT_EQ(RigObject("plain"), nullptr);

    module->SetCamera(100, 0, 2);  // rig at (-700, -1000), scale 2
    ASSERT_NE(module->Rig()->GetLayer("plain"), nullptr);
    struct Case {
        const char* layer;
        Vector3 position;
        Vector3 scale;
    } cases[] = {
        {"still", {0, 0, 0}, {1, 1, 1}},
        {"half", {-350, -500, 0}, {1.5f, 1.5f, 1}},
        {"far", {-1400, -2000, 0}, {2, 2, 1}},  // moves further, zooms as 1 does
        {"plain", {-700, -1000, 0}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        ExpectVec(RigObject(c.layer)->GetTransform().LocalPosition(), c.position, std::string(c.layer) + " position");
        ExpectVec(RigObject(c.layer)->GetTransform().LocalScale(), c.scale, std::string(c.layer) + " scale");
    }
}

TEST_F(CameraRigTest, CameraLerpZoomsGeometricallyWithTheCentreFollowingTheZoom) {
    StartChapter({{"bg", 1}}, {}, 1000, 2000);
    CameraRig& rig = *module->Rig();
    const Scene2D::CameraView from{0, 0, 1}, to{100, 200, 4};
    module->CameraLerp(from, to, 0.5f);
    EXPECT_NEAR(rig.Scale(), 2, kTol);
    // u = (4 - 2) / 3: the centre is two thirds of the way.
    const float u = 2.0f / 3.0f;
    EXPECT_NEAR(rig.Position().x, (1 - 2.0f) / 2 * 1000 - 2 * 100 * u, 1e-2f);
    EXPECT_NEAR(rig.Position().y, (1 - 2.0f) / 2 * 2000 - 2 * 200 * u, 1e-2f);

    for (float t : {0.0f, 1.0f}) {
        const Scene2D::CameraView& end = t == 0 ? from : to;
        module->CameraLerp(from, to, t);
        Vector2 atEnd = rig.Position();
        module->SetCamera(end);
        EXPECT_NEAR(atEnd.x, rig.Position().x, 1e-2f) << "u reaches " << t;
        EXPECT_NEAR(atEnd.y, rig.Position().y, 1e-2f) << "u reaches " << t;
    }
    module->CameraLerp({0, 0, 1}, {100, 0, 1.005f}, 0.5f);
    EXPECT_NEAR(rig.Position().x, (1 - 1.0025f) / 2 * 1000 - 1.0025f * 50, 1e-2f) << "near scales: linear";
    module->CameraLerp({0, 0, 0}, {100, 0, 1}, 0.5f);
    EXPECT_NEAR(rig.Position().x, (1 - 1.0025f) / 2 * 1000 - 1.0025f * 50, 1e-2f) << "scale 0: nothing";
}

TEST_F(CameraRigTest, AShakeMovesTheNamedLayersOnlyAndEndsAtTheCameraPosition) {
    StartChapter({{"bg", 1}, {"fg", 0.5f}});
    ASSERT_NE(module->Rig()->GetLayer("bg"), nullptr);
    EnterState({});
    auto move = At<cmd::MoveCameraXY>(0);
    move->x = 10;
    module->Apply(*timeline, move, resources);
    auto shake = At<cmd::ShakeCamera>(0);
    shake->layers = {"bg", "fg", "missing"};
    shake->amountX = 5;
    shake->amountY = 3;
    shake->time = 1;
    module->Apply(*timeline, shake, resources);

    const Vector3 bgRest{-10, 0, 0}, fgRest{-5, 0, 0};
    timeline->Advance(0.5f);
    const Vector3 bgMid = RigObject("bg")->GetTransform().LocalPosition();
    EXPECT_LE(std::abs(bgMid.x - bgRest.x), 5 * 0.5f + LastStep(5)) << "the amplitude dies out linearly";
    EXPECT_LE(std::abs(bgMid.y - bgRest.y), 3 * 0.5f + LastStep(3));
    timeline->Advance(1);
    ExpectVec(RigObject("bg")->GetTransform().LocalPosition(), bgRest, "bg after the shake", LastStep(5));
    ExpectVec(RigObject("fg")->GetTransform().LocalPosition(), fgRest, "fg after the shake", LastStep(5));
}

// Three objects: a target with an anchor, another one that moves, and a missing one.
class CameraAimTest : public SceneModuleFixture {
protected:
    void SetUp() override {
        auto anchor = Anchor("face", "bg", 40, 60, 2);
        StartChapter({{"bg", 1}}, {Group("hero", {anchor, Leaf("hero-body")}), Group("prop", {Leaf("prop-body")})},
                     1000, 2000);
        EnterState({Add("hero", "hero"), Add("prop", "prop")});
        timeline->Advance(0);  // the adds build and show both objects
        timeline = std::make_unique<story::Timeline>();  // each test schedules on a timeline of its own
    }
    std::shared_ptr<cmd::MoveCameraID> Toward(std::string target, std::string anchor = "", float time = 0) {
        auto c = At<cmd::MoveCameraID>(0);
        c->targetID = std::move(target);
        c->anchor = std::move(anchor);
        c->time = time;
        return c;
    }
};

TEST_F(CameraAimTest, ResolveCameraAimsAtTheRootOrTheAnchor) {
    module->FindObject("prop")->Root().SetPosition(700, 1300);
    module->FindObject("prop")->Root().SetScale(1.5f);
    module->FindObject("hero")->Root().SetPosition(100, 200);
    struct Case {
        std::shared_ptr<story::Command> command;
        Scene2D::CameraView view;
        const char* what;
    } cases[] = {
        {Toward("nobody"), {0, 0, 1}, "a missing object: rest"},
        {Toward("prop"), {200, 300, 1.5f}, "the root's position less half the scene, with its scale"},
        {Toward("prop", "no-such-node"), {200, 300, 1.5f}, "a missing anchor: the root"},
        {Toward("hero", "face"), {-360, -740, 2}, "the anchor in the rig layer's space"},
        {Toward("hero", "hero-body"), {-400, -800, 1}, "a node that is no anchor: the root"},
    };
    auto ids = std::make_shared<cmd::MoveCameraIDS>();
    ids->targetID = "prop";
    ids->scale = 9;
    for (const Case& c : cases) {
        const Scene2D::CameraView v = module->ResolveCamera(*c.command);
        EXPECT_NEAR(v.x, c.view.x, 1e-2f) << c.what;
        EXPECT_NEAR(v.y, c.view.y, 1e-2f) << c.what;
        EXPECT_NEAR(v.scale, c.view.scale, 1e-4f) << c.what;
    }
    EXPECT_NEAR(module->ResolveCamera(*ids).scale, 1.5f, 1e-4f) << "MoveCameraIDS ignores its scale";
}

TEST_F(CameraAimTest, AZeroSizedViewAimsAtRestInsteadOfDividingByZero) {
    mainCamera->view.orthographicSize = 0;
    module->FitCamera();
    const Scene2D::CameraView v = module->ResolveCamera(*Toward("hero", "face"));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.scale, 1);
}

TEST_F(CameraAimTest, AnAnimatedMoveFollowsAMovingTargetToItsEnd) {
    module->Apply(*timeline, Toward("prop", "", 1), resources);
    SceneObjectRoot& prop = module->FindObject("prop")->Root();
    prop.SetPosition(600, 1100);
    timeline->Advance(0.5f);
    prop.SetPosition(800, 1500);  // the target moves on during the move
    timeline->Advance(0.6f);
    Scene2D::CameraView end = module->CameraState();
    EXPECT_NEAR(end.x, 300, 1e-2f);
    EXPECT_NEAR(end.y, 500, 1e-2f);
    const Vector2 reached = module->Rig()->Position();
    module->SetCamera(end);
    EXPECT_NEAR(reached.x, module->Rig()->Position().x, 1e-2f) << "the last step lands on the target";
    EXPECT_NEAR(reached.y, module->Rig()->Position().y, 1e-2f);
}

TEST_F(CameraAimTest, AnInstantMoveTowardAMissingObjectRests) {
    module->SetCamera(50, 50, 2);
    module->Apply(*timeline, Toward("nobody"), resources);
    timeline->Advance(0.1f);
    EXPECT_NEAR(module->Rig()->Position().x, 0, kTol);
    EXPECT_NEAR(module->Rig()->Scale(), 1, kTol);
}

TEST_F(CameraAimTest, CameraMovesTowardObjectsSettleAfterTheOthers) {
    // Order 16 runs after order 0 whatever the order of scheduling, so the aim at the object wins.
    module->Apply(*timeline, Toward("prop", "", 1), resources);
    auto xy = At<cmd::MoveCameraXY>(0);
    xy->x = -300;
    xy->time = 1;
    module->Apply(*timeline, xy, resources);
    module->FindObject("prop")->Root().SetPosition(700, 1300);
    timeline->Advance(2);
    const Vector2 reached = module->Rig()->Position();
    module->SetCamera(200, 300, 1);
    EXPECT_NEAR(reached.x, module->Rig()->Position().x, LastStep(500));
    EXPECT_NEAR(reached.y, module->Rig()->Position().y, LastStep(300));
}

TEST_F(CameraAimTest, TheShakeLiesOnTopOfTheCameraFollow) {
    platform::Random::Shared().Seed(7);
    module->FindObject("prop")->Root().SetPosition(700, 1300);
    ASSERT_NE(module->Rig()->GetLayer("bg"), nullptr);
    // Scheduled shake first: order 17 still runs after the follow's 16, which would otherwise undo it.
    auto shake = At<cmd::ShakeCamera>(0);
    shake->layers = {"bg"};
    shake->amountX = 50;
    shake->time = 1;
    module->Apply(*timeline, shake, resources);
    auto follow = At<cmd::CameraFollow>(0);
    follow->targetID = "prop";
    follow->time = 1;
    module->Apply(*timeline, follow, resources);
    timeline->Advance(0.5f);
    EXPECT_NEAR(module->CameraState().x, 200, 1e-3f) << "the follow sticks to the target";
    const float offset = RigObject("bg")->GetTransform().LocalPosition().x - module->Rig()->Position().x;
    EXPECT_GT(std::abs(offset), 1e-3f) << "the shake's offset survives the frame";
    EXPECT_LE(std::abs(offset), 25 + kTol);
}

TEST_F(CameraAimTest, CameraColorTintsTheNamedLayersAnimatedAndThenCommits) {
    SceneObjectRoot& root = module->FindObject("hero")->Root();
    auto* probe = root.NewChild<TintProbe>(std::string("probe"));
    module->FindObject("hero")->color = {1, 1, 0.5f, 1};
    auto color = At<cmd::CameraColor>(0);
    color->layers = {"bg", "missing"};
    color->r = 0;
    color->g = 0.5f;
    color->b = 1;
    color->saturation = 0;
    color->time = 1;
    ASSERT_TRUE(module->Apply(*timeline, color, resources));
    timeline->Advance(0.5f);
    SceneLayer& bg = Layer(0);
    EXPECT_NEAR(bg.color.r, 0.5f, 0.01f);
    EXPECT_NEAR(bg.color.b, 1, 0.01f);
    EXPECT_NEAR(bg.saturation, 0.5f, 0.01f);
    EXPECT_EQ(bg.startColor, (Color{1, 1, 1, 1})) << "the start holds until the end";
    ASSERT_TRUE(probe->last.count("bg"));
    EXPECT_NEAR(probe->last["bg"].color.b, 0.5f, 0.01f) << "the layer colour times the object's";
    EXPECT_NEAR(probe->last["bg"].saturation, 0.5f, 0.01f);
    timeline->Advance(1);
    EXPECT_EQ(bg.startColor, (Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(bg.startSaturation, 0);
    EXPECT_NEAR(probe->last["bg"].color.g, 0.5f, LastStep(0.5f));

    EnterState({Add("hero", "hero")});
    EXPECT_EQ(bg.color, (Color{1, 1, 1, 1})) << "every state starts white";
    EXPECT_EQ(bg.saturation, 1);

    auto instant = At<cmd::CameraColor>(0);
    instant->layers = {"bg"};
    instant->r = 0.25f;
    module->Apply(*timeline, instant, resources);
    timeline->Advance(0.1f);
    EXPECT_EQ(bg.color, (Color{0.25f, 1, 1, 1}));
    EXPECT_EQ(bg.startColor, bg.color);
}

}  // namespace
}  // namespace plotwave::scene2d::test
