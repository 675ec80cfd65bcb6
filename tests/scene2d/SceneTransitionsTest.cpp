// Scene transitions on the recording device: capture sizes and formats by device, the overlays' properties per
// kind, fall-backs to the blend, the captures list against the pool (time 0, Restore, a replay after a seek back),
// and overlays kept out of the captures.

#include <gtest/gtest.h>

#include <algorithm>

#include "SceneModuleSupport.h"
#include "resources/TextureLoader.h"
#include "scene2d/QuadMesh.h"
#include "scene2d/RenderTextureHelper.h"
#include "scene2d/SceneTransitions.h"

namespace plotwave::scene2d::test {
namespace {

namespace tr = story::commands::transition;
using platform::RenderTextureFormat;

// Wraps `At` so a test states a transition's start and length together. The id defaults to "t", so
// several commands in one test may share it unless the test passes its own.
template <class T>
std::shared_ptr<T> Transition(float start, float time, std::string id = "t") {
    auto c = At<T>(start, std::move(id));
    c->time = time;
    return c;
}

// Serves one picture under "mask.png".
class MaskSource : public resources::IResourceSource {
public:
    MaskSource() { loader->value = platform::Texture2D::Solid(4, 4, 128, 128, 128, 255); }
    std::shared_ptr<resources::TextureLoader> loader = std::make_shared<resources::TextureLoader>();

protected:
    // Any key but "mask.png" gets a null loader, which is how the mask test produces a picture
    // that cannot be found.
    resources::ResourceLoader* FindLoader(const std::string& key) override {
        return key == "mask.png" ? loader.get() : nullptr;
    }
};

// Each row gives a wanted size, the device's facts and the three request flags, then the size and
// format that must come out. The longer side is capped and the other follows in proportion,
// rounded down: 2400x1080 capped at 2048 gives 1080 * 2048 / 2400 = 921.6, so 921. The rows at
// 1899 and 1900 MB pin the memory threshold from both sides: below it the cap drops to 1024 and a
// 16-bit format is chosen even without `prefer16`, unless `keepFull` is set. A size already under
// the cap is not enlarged.
TEST(RenderTextureHelperTest, SizesAndFormatsFollowTheDevice) {
    struct Case {
        int w, h, memoryMB, maxTexture;
        bool prefer16, keepFull, alpha, rgb565, argb4444;
        RenderTextureHelper::Size size;
        RenderTextureFormat format;
    } cases[] = {
        {1080, 1920, 3072, 8192, true, false, false, true, true, {1080, 1920}, RenderTextureFormat::RGB565},
        {1080, 1920, 1536, 8192, true, false, false, true, true, {576, 1024}, RenderTextureFormat::RGB565},
        {2400, 1080, 3072, 8192, true, false, false, true, true, {2048, 921}, RenderTextureFormat::RGB565},
        {1080, 1920, 3072, 1024, true, false, false, true, true, {576, 1024}, RenderTextureFormat::RGB565},
        {1080, 1920, 1899, 8192, false, false, true, true, true, {576, 1024}, RenderTextureFormat::ARGB4444},
        {1080, 1920, 1900, 8192, false, false, true, true, true, {1080, 1920}, RenderTextureFormat::Default},
        {300, 200, 1536, 8192, false, true, true, true, true, {300, 200}, RenderTextureFormat::Default},
        {300, 200, 3072, 8192, true, false, false, false, true, {300, 200}, RenderTextureFormat::Default},
        // Imposter sides beyond two million pixels scale without overflowing.
        {3000000, 2000000, 3072, 8192, false, false, true, true, true, {2048, 1365}, RenderTextureFormat::Default},
    };
    for (const Case& c : cases) {
        // A new device for each row, so formats switched off and textures pooled by one row cannot
        // affect the next. The scope ends with the row, which leaves no scoped device for the two
        // checks after the loop.
        platform::RecordingDevice device;
        platform::ScopedDevice scope{device};
        // The order differs from the table's: the largest texture side comes first here, then the
        // memory.
        device.SetFacts({c.maxTexture, c.memoryMB, 256});
        device.SetSupported(RenderTextureFormat::RGB565, c.rgb565);
        device.SetSupported(RenderTextureFormat::ARGB4444, c.argb4444);
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.memoryMB) +
                                 " MB max " + std::to_string(c.maxTexture);
        // The size is checked twice, from the pure calculation and from the texture made, so `Get`
        // cannot drift from `Limit`. In the last row 2000000 * 2048 is about 4.1 billion, more
        // than a 32-bit int holds, so the scaling needs a wider type.
        EXPECT_EQ(RenderTextureHelper::Limit(c.w, c.h, device.Facts()), c.size) << name;
        std::shared_ptr<platform::RenderTexture> texture =
            RenderTextureHelper::Get(c.w, c.h, c.prefer16, c.keepFull, c.alpha);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->Width(), c.size.width) << name;
        EXPECT_EQ(texture->Height(), c.size.height) << name;
        EXPECT_EQ(texture->Format(), c.format) << name;
        EXPECT_EQ(texture->DepthBits(), 0) << name;
        EXPECT_TRUE(RenderTextureHelper::Release(texture)) << name;
        EXPECT_FALSE(RenderTextureHelper::Release(texture)) << name << ": the pool refuses a second release";
    }
    // Releasing null counts as success, unlike releasing a texture twice, so a caller need not
    // test for null first.
    EXPECT_TRUE(RenderTextureHelper::Release(nullptr));
    EXPECT_EQ(RenderTextureHelper::Get(0, 10, false, false, false), nullptr) << "no device";
}

// Corners run bottom left, bottom right, top left, top right, and the UVs follow the same order.
// The pivot is a fraction of the size that lands on the origin: a 4x2 quad with pivot (0, 1) spans
// x from 0 to 4 and y from -2 to 0. The indices wind both triangles clockwise when x points right
// and y up, so reordering the corners means changing them too.
TEST(QuadMeshTest, CornersFollowSizePivotAndUvs) {
    auto mesh = QuadMesh::Build(2, 1, {0.5f, 0.5f}, {0, 0}, {1, 1});
    EXPECT_EQ(mesh->Vertices(), (std::vector<Vector3>{{-1, -0.5f, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {1, 0.5f, 0}}));
    EXPECT_EQ(mesh->UVs(), (std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(mesh->Indices(), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    auto corner = QuadMesh::Build(4, 2, {0, 1}, {0.25f, 0.5f}, {0.75f, 1});
    EXPECT_EQ(corner->Vertices(), (std::vector<Vector3>{{0, -2, 0}, {4, -2, 0}, {0, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(corner->UVs(), (std::vector<Vector2>{{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1}, {0.75f, 1}}));
}

// Wires a `SceneTransitions` by hand: four inactive overlays under one root, an overlay camera,
// and the scene module of the base fixture. Tests queue commands with `Run`, move the timeline,
// then read the overlays' materials, the captures list and the device's pool. Those last two must
// agree, because a capture that leaves the list without going back to the pool shows up in `Lent`.
class SceneTransitionsTest : public SceneModuleFixture {
protected:
    SceneTransitionsTest() {
        // With these facts a 1080x1920 capture stays at full size, as the fade test expects.
        device.SetFacts({8192, 3072, 256});
        StartChapter({{"bg", 1}}, {Group("prop", {Leaf("prop-body")})});
        EnterState({Add("P", "prop")});  // its AddObject fires with the first Advance of each case

        platform::SceneObject* holder = world->CreateObject("Transitions");
        transitions = holder->AddComponent<SceneTransitions>();
        // The name matters: the fade test searches the draw paths of a capture for "overlays" to
        // prove that none was drawn into it.
        platform::SceneObject* overlays = world->CreateObject("overlays", holder);
        transitions->_root = overlays;
        transitions->_scene2D = module;
        // Builds one overlay and leaves its object inactive, so `Shown` is false until a
        // transition turns it on.
        auto overlay = [&](const char* name, const char* shader) {
            platform::SceneObject* object = world->CreateObject(name, overlays);
            auto* o = object->AddComponent<SceneTransitionOverlay>();
            o->_shader = platform::Shader::Find(shader);
            object->SetActive(false);
            return platform::Ref<SceneTransitionOverlay>(o);
        };
        transitions->_fadeTransition = overlay("fade", "SceneTransition/Fade");
        transitions->_maskTransition = overlay("mask", "SceneTransition/Mask");
        transitions->_blendTransition = overlay("blend", "SceneTransition/Blend");
        // Starts with the blend shader only as a placeholder; a zoom swaps in its own, which the
        // zoom test checks by name.
        transitions->_shaderTransition = overlay("shader", "SceneTransition/Blend");
        platform::SceneObject* cameraObject = world->CreateObject("Overlay Camera");
        overlayCamera = cameraObject->AddComponent<platform::Camera>();
        transitions->_overlayCamera = overlayCamera;
        // Read last, so textures lent during the set-up are not counted against a test.
        baseline = device.Pool().LentCount();
    }
    // Some tests end in the middle of a transition. Restoring here returns their captures while
    // the timeline and the device of the base fixture still exist, since a derived destructor runs
    // before the base's members go.
    ~SceneTransitionsTest() override { transitions->Restore(*timeline, {}, resources); }

    // The assertion leaves only this helper, not the calling test, so a refused command is
    // reported and the test then carries on.
    void Run(const std::shared_ptr<story::Command>& command, resources::IResourceSource& source) {
        ASSERT_TRUE(transitions->Apply(*timeline, command, source));
    }
    SceneTransitionOverlay& Overlay(const platform::Ref<SceneTransitionOverlay>& ref) { return *ref.Get(); }
    // Looks at the object's own flag and not at its parents', so it tells exactly what the
    // transition switched.
    bool Shown(const platform::Ref<SceneTransitionOverlay>& ref) { return ref.Get()->Owner().ActiveSelf(); }
    // Textures lent since the set-up; zero means every capture has gone back.
    size_t Lent() { return device.Pool().LentCount() - baseline; }
    size_t SceneRenders() { return device.RenderCount("Scene Render Camera"); }

    SceneTransitions* transitions = nullptr;
    platform::Camera* overlayCamera = nullptr;
    size_t baseline = 0;
};

// Only the red channel is set, so the expected (0.2, 0, 0, 1) shows that the alpha is supplied by
// the transition. The rest follows one fade from its capture to its release.
TEST_F(SceneTransitionsTest, AFadeCapturesTheSceneUnderAnOverlayOfItsColourWithAlphaOne) {
    auto fade = Transition<tr::Fade>(0, 1);
    fade->r = 0.2f;
    Run(fade, resources);
    // A step of zero is enough to fire what is due at time 0, so the capture and the overlay can
    // be checked before any progress.
    timeline->Advance(0);
    ASSERT_EQ(transitions->Captures().size(), 1u);
    const auto capture = transitions->Captures()[0];
    EXPECT_EQ(capture->Format(), RenderTextureFormat::RGB565);
    EXPECT_EQ(capture->Width(), 1080);
    EXPECT_TRUE(Shown(transitions->_fadeTransition));
    const platform::Material& material = *Overlay(transitions->_fadeTransition).Material();
    EXPECT_EQ(material.GetVector("_Color"), (platform::Vector4{0.2f, 0, 0, 1}));
    EXPECT_EQ(material.MainTexture(), capture);
    // The ratio is width over height, 1080 / 1920 = 0.5625 for this portrait capture.
    EXPECT_FLOAT_EQ(material.GetFloat("ratio"), 1080.0f / 1920.0f);
    EXPECT_EQ(SceneRenders(), 1u);

    // The capture holds the scene and not the overlays, which only the overlay camera draws.
    const platform::RecordedRender* content = device.ContentOf(*capture);
    ASSERT_NE(content, nullptr);
    for (const auto& draw : content->draws) EXPECT_EQ(draw.path.find("overlays"), std::string::npos) << draw.path;
    // The overlay camera sees just the overlay layer, and the other two cameras must share no bit
    // with it. A shared bit would let an overlay be drawn into a capture or twice on screen.
    EXPECT_EQ(overlayCamera->view.cullingMask, 1u << SceneTransitions::kOverlayRenderLayer);
    EXPECT_EQ(renderCamera->view.cullingMask & overlayCamera->view.cullingMask, 0u);
    EXPECT_EQ(mainCamera->view.cullingMask & overlayCamera->view.cullingMask, 0u);
    EXPECT_GT(overlayCamera->view.depth, mainCamera->view.depth);
    overlayCamera->Render();
    // One draw proves that the three overlays not in use stay inactive.
    ASSERT_EQ(device.Renders().back().draws.size(), 1u);
    EXPECT_EQ(device.Renders().back().draws[0].shader, "SceneTransition/Fade");

    timeline->Advance(0.5f);
    EXPECT_NEAR(material.GetFloat("_k"), 0.5f, 0.01f);
    // The time is now 1.1, past the end at 1, so hiding, clearing the material and releasing the
    // capture have all happened.
    timeline->Advance(0.6f);
    EXPECT_FALSE(Shown(transitions->_fadeTransition));
    // The material must let go of the capture, because the pool may lend that texture again for
    // something else.
    EXPECT_EQ(material.MainTexture(), platform::Texture2D::Black());
    EXPECT_TRUE(transitions->Captures().empty());
    EXPECT_EQ(Lent(), 0u);
}

// The start and the end fall in the same tick. The capture is still taken and `_k` still reaches
// 1, and the texture is returned once, not skipped or returned twice.
TEST_F(SceneTransitionsTest, TimeZeroShowsAndHidesInOneTickWithThePoolBalanced) {
    Run(Transition<tr::Fade>(0, 0), resources);
    timeline->Advance(0);
    EXPECT_EQ(SceneRenders(), 1u);
    EXPECT_FALSE(Shown(transitions->_fadeTransition));
    EXPECT_FLOAT_EQ(Overlay(transitions->_fadeTransition).Material()->GetFloat("_k"), 1);
    EXPECT_EQ(Lent(), 0u);
    EXPECT_EQ(device.Pool().RefusedReleases(), 0u);
}

// The first mask runs from 0 to 1 without a picture and the second from 2 to 3 with one, so each
// can be seen alone. At 0.5 the blend overlay stands in at the same progress, at 1.1 it is gone,
// and at 2.1 the real mask shows.
TEST_F(SceneTransitionsTest, AMaskWithoutItsPicturePlaysAsABlendWithTheSameTiming) {
    MaskSource source;
    auto missing = Transition<tr::Mask>(0, 1, "gone");
    missing->maskTexture = std::string("nothing.png");
    Run(missing, source);
    auto mask = Transition<tr::Mask>(2, 1, "real");
    mask->maskTexture = std::string("mask.png");
    mask->soft = 0.25f;
    Run(mask, source);
    timeline->Advance(0.5f);
    EXPECT_TRUE(Shown(transitions->_blendTransition));
    EXPECT_FALSE(Shown(transitions->_maskTransition));
    EXPECT_NEAR(Overlay(transitions->_blendTransition).Material()->GetFloat("_k"), 0.5f, 0.01f);
    timeline->Advance(0.6f);
    EXPECT_FALSE(Shown(transitions->_blendTransition));

    timeline->Advance(1);
    EXPECT_TRUE(Shown(transitions->_maskTransition));
    const platform::Material& material = *Overlay(transitions->_maskTransition).Material();
    // Compares the texture object itself, so a copy of the loader's picture would fail.
    EXPECT_EQ(material.GetTexture("_MaskTex"), source.loader->value);
    EXPECT_FLOAT_EQ(material.GetFloat("_Soft"), 0.25f);
}

// Both masks carry the default id "t", so the two requests also show that they are made per
// picture and not per command id. They keep the order of the commands.
TEST_F(SceneTransitionsTest, PreloadRequestsOneTexturePerMaskAndNothingForOtherKinds) {
    RecordingRequests requests;
    auto a = Transition<tr::Mask>(0, 1);
    a->maskTexture = std::string("a.png");
    auto b = Transition<tr::Mask>(0, 1);
    b->maskTexture = std::string("b.png");
    transitions->Preload({a, Transition<tr::Fade>(0, 1), b, Transition<tr::Zoom>(0, 1)}, requests);
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"a.png", "b.png"}));
    // False tells the caller that the command is not a transition; null is answered the same way.
    EXPECT_FALSE(transitions->Apply(*timeline, Add("P", "prop"), resources));
    EXPECT_FALSE(transitions->Apply(*timeline, nullptr, resources));
}

TEST_F(SceneTransitionsTest, AnUnknownShaderIsLookedUpOnceAndPlaysAsABlend) {
    // The count is taken before the commands and compared as a difference, because the default
    // catalogue may have been searched earlier.
    const size_t finds = platform::ShaderCatalogue::Default().FindCount();
    for (float start : {0.0f, 2.0f}) {
        auto named = Transition<tr::Shader>(start, 1);
        named->name = std::string("Nowhere/Missing");
        Run(named, resources);
    }
    // Checked before the timeline moves: the search happens in `Apply`, and the second command
    // reuses the failed result instead of searching again.
    EXPECT_EQ(platform::ShaderCatalogue::Default().FindCount(), finds + 1);
    timeline->Advance(0.5f);
    EXPECT_TRUE(Shown(transitions->_blendTransition));
    EXPECT_FALSE(Shown(transitions->_shaderTransition));
}

// The zoom runs from 0 to 1 and the fade from 2 to 3 on the same timeline. The two overlays name
// their progress differently, "progress" and `_k`, so the test makes sure that neither name leaks
// into the other.
TEST_F(SceneTransitionsTest, AZoomDrivesProgressWithAFreshToCaptureEachStepAndAFadeStillDrivesK) {
    Run(Transition<tr::Zoom>(0, 1, "zoom"), resources);
    auto fade = Transition<tr::Fade>(2, 1, "fade");
    Run(fade, resources);
    timeline->Advance(0);
    SceneTransitionOverlay& overlay = Overlay(transitions->_shaderTransition);
    EXPECT_EQ(overlay.Material()->ShaderName(), "GL-Transitions/SimpleZoom");
    EXPECT_EQ(overlay.ProgressProperty(), "progress");
    EXPECT_TRUE(overlay.SupportsToPicture());
    // Five separate steps rather than one of 0.5, because every step takes a new capture of the
    // target scene and the count of textures must not grow with them.
    for (int step = 0; step < 5; ++step) timeline->Advance(0.1f);
    EXPECT_NEAR(overlay.Material()->GetFloat("progress"), 0.5f, 0.01f);
    EXPECT_FALSE(overlay.Material()->Sheet().Find(platform::PropertyToID("_k"))) << "no _k on the library overlay";
    EXPECT_EQ(transitions->Captures().size(), 2u) << "the from capture and one to capture";
    EXPECT_EQ(Lent(), 2u);
    EXPECT_EQ(overlay.Material()->GetTexture("_ToTexture"), transitions->Captures()[1]);
    // Had each step kept its own texture, the total would be higher after five steps; the captures
    // that are replaced must return to the pool and be lent again.
    EXPECT_EQ(device.Pool().FreeCount() + device.Pool().LentCount(), 3u) << "to captures reuse pooled textures";

    timeline->Advance(0.6f);
    EXPECT_EQ(Lent(), 0u);
    EXPECT_EQ(overlay.Material()->GetTexture("_ToTexture"), platform::Texture2D::Black());
    // The time is now 2.6, which is 0.6 into the fade that began at 2.
    timeline->Advance(1.5f);
    EXPECT_NEAR(Overlay(transitions->_fadeTransition).Material()->GetFloat("_k"), 0.6f, 0.01f);
    EXPECT_EQ(overlay.ProgressProperty(), "progress");
}

TEST_F(SceneTransitionsTest, RestoreMidTransitionAndAReplayAfterASeekBackReleaseEachCaptureOnce) {
    // The engine's restore at time 0, as every state has it.
    timeline->AddEvent(std::nullopt, 0, [&](float) { transitions->Restore(*timeline, {}, resources); });
    // Added after the restore event at the same time 0, so on a replay the restore clears the old
    // run before this start takes new captures.
    Run(Transition<tr::Zoom>(0, 1, "zoom"), resources);
    timeline->Advance(0.5f);
    ASSERT_EQ(Lent(), 2u);

    // Called directly here, in the middle of the zoom, when both the from and the to capture are
    // lent.
    transitions->Restore(*timeline, {}, resources);
    EXPECT_FALSE(Shown(transitions->_shaderTransition));
    EXPECT_TRUE(transitions->Captures().empty());
    EXPECT_EQ(Lent(), 0u);

    timeline->SetTime(0.25f);  // back: the restore, the start and the steps up to 0.25 fire again
    // Every lent texture must be in the list, since the list is what a later restore works from;
    // one that is lent but not listed would never be returned.
    EXPECT_EQ(Lent(), transitions->Captures().size());
    timeline->Advance(1);
    EXPECT_EQ(Lent(), 0u);
    EXPECT_EQ(device.Pool().RefusedReleases(), 0u) << "no capture went back twice";
}

}  // namespace
}  // namespace plotwave::scene2d::test
