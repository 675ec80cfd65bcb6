// The scene transition overlays drawn by the off-screen OpenGL ES device over a live scene: pixel goldens with a
// small tolerance. They skip, saying why, only when EGL cannot create a context on this machine.

#include <gtest/gtest.h>

#include <array>

#include "platform/core/World.h"
#include "platform/render/CameraView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "GlTestSupport.h"
#include "scene2d/SceneTransitionOverlay.h"

namespace plotwave::scene2d::test {
namespace {

using Rgba = std::array<int, 4>;

class SceneTransitionsGlTest : public OffscreenGlSuite<::testing::Test> {
protected:
    void SetUp() override {
        OffscreenGlSuite::SetUp();
        live.backgroundColor = {0.2f, 0.4f, 0.8f, 1};  // the live scene: one flat colour
    }
    // An overlay of `shader` showing a capture of a scene that was all `captured`.
    SceneTransitionOverlay& Overlay(const char* shader, platform::Color captured) {
        capture = platform::RenderTexture::Create(64, 64);
        platform::CameraView scene;
        scene.backgroundColor = captured;
        scene.targetTexture = capture;
        scene.Render({});
        auto* overlay = world->CreateObject("overlay")->AddComponent<SceneTransitionOverlay>();
        overlay->_shader = platform::Shader::Find(shader);
        overlay->SetMainPicture(capture);
        return *overlay;
    }
    // The live scene with the overlays over it, at the centre pixel.
    Rgba Pixel() {
        std::vector<platform::DrawItem> draws;
        platform::CollectDraws(*world, draws);
        live.Render(draws);
        platform::RgbaImage shot;
        std::string error;
        EXPECT_TRUE(platform::Screenshot::Capture(nullptr, shot, &error)) << error;
        const uint8_t* p = &shot.pixels[(32u * shot.width + 32u) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(Rgba actual, Rgba expected, const std::string& what) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 4) << what << ": got " << actual[0] << "," << actual[1] << ","
                                                   << actual[2];
    }

    platform::ScopedWorld world;
    platform::CameraView live;
    std::shared_ptr<platform::RenderTexture> capture;
};

TEST_F(SceneTransitionsGlTest, ABlendHalfWayMixesTheCaptureAndTheLiveScene) {
    SceneTransitionOverlay& overlay = Overlay("SceneTransition/Blend", {1, 0, 0, 1});
    overlay.SetProgress(0);
    ExpectNear(Pixel(), {255, 0, 0, 255}, "the capture alone at 0");
    overlay.SetProgress(0.5f);
    ExpectNear(Pixel(), {153, 51, 102, 255}, "half capture, half live at 0.5");
    overlay.SetProgress(1);
    ExpectNear(Pixel(), {51, 102, 204, 255}, "the live scene at 1");
}

TEST_F(SceneTransitionsGlTest, AFadeThroughBlackDarkensTheCaptureThenUncoversTheLiveScene) {
    SceneTransitionOverlay& overlay = Overlay("SceneTransition/Fade", {1, 1, 1, 1});
    overlay.SetVector("Color", {0, 0, 0, 1});
    const struct {
        float k;
        Rgba expected;
        const char* what;
    } steps[] = {{0, {255, 255, 255, 255}, "the capture"},
                 {0.25f, {128, 128, 128, 255}, "half way to black"},
                 {0.5f, {0, 0, 0, 255}, "black"},
                 {0.75f, {26, 51, 102, 255}, "black clearing from the live scene"},
                 {1, {51, 102, 204, 255}, "the live scene"}};
    for (const auto& step : steps) {
        overlay.SetProgress(step.k);
        ExpectNear(Pixel(), step.expected, step.what);
    }
}

}  // namespace
}  // namespace plotwave::scene2d::test
