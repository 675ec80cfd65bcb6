// Image pictures drawn by the off-screen OpenGL ES device: pixel goldens with a small tolerance. They skip,
// saying why, only when EGL cannot create a context on this machine.
#include <gtest/gtest.h>

#include <array>

#include "platform/render/CameraView.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "../GlTestSupport.h"
#include "scene2d/nodes/PictureSupport.h"

namespace plotwave::scene2d::test {
namespace {

using platform::Texture2D;
using Rgba = std::array<int, 4>;

class ImageNodeGlTest : public OffscreenGlSuite<PictureFixture> {
protected:
    void SetUp() override {
        OffscreenGlSuite::SetUp();
        if (IsSkipped()) return;
        camera.orthographicSize = 32;  // one scene unit per pixel over the 64 x 64 screen
        camera.position = {32, 32, -10};
        camera.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    }
    // Renders every picture of the world and returns the pixel at (x, y).
    Rgba Pixel(int x, int y) {
        std::vector<platform::DrawItem> draws;
        platform::CollectDraws(*world, draws);
        camera.Render(draws);
        platform::RgbaImage shot;
        std::string error;
        EXPECT_TRUE(platform::Screenshot::Capture(nullptr, shot, &error)) << error;
        const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(Rgba actual, Rgba expected, const std::string& what) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 3) << what << ": got " << actual[0] << "," << actual[1] << ","
                                                   << actual[2] << "," << actual[3];
    }
    ImageNodeInstance* Picture(std::string id, Color texel, BlendMode mode) {
        pictures.Put(id + ".png", Texture2D::Solid(4, 4, static_cast<uint8_t>(texel.r * 255),
                                                   static_cast<uint8_t>(texel.g * 255),
                                                   static_cast<uint8_t>(texel.b * 255), 255));
        auto d = ImageDescription(id, id + ".png", 64, 64);
        d->blendMode = mode;
        return dynamic_cast<ImageNodeInstance*>(Make(d));
    }

    platform::CameraView camera;
};

TEST_F(ImageNodeGlTest, NormalDrawsTheTintOnceWithTheVertexAlpha) {
    auto d = ImageDescription("plain", "", 64, 64);
    d->r = 1;
    d->g = 0;
    d->b = 0;
    d->a = 0.5f;
    ASSERT_NE(Make(d), nullptr);
    ExpectNear(Pixel(32, 32), {192, 64, 64, 191}, "half red over grey");
}

TEST_F(ImageNodeGlTest, MultiplyByWhiteLeavesTheSceneUnchanged) {
    ASSERT_NE(Picture("white", {1, 1, 1, 1}, BlendMode::Multiply), nullptr);
    ExpectNear(Pixel(32, 32), {128, 128, 128, 255}, "grey times white");
}

TEST_F(ImageNodeGlTest, OverlayDrawsBothPasses) {
    ImageNodeInstance* node = Picture("overlay", {0.25f, 0.25f, 0.25f, 1}, BlendMode::Overlay);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetMaterials().size(), 2u);
    // First pass: d × (s + d) = 0.5 × 0.75; the second multiplies that by 2s = 0.5.
    ExpectNear(Pixel(32, 32), {48, 48, 48, 255}, "dark overlay on grey");
}

TEST_F(ImageNodeGlTest, DesaturatedPictureTurnsGrey) {
    ImageNodeInstance* node = Picture("red", {1, 0, 0, 1}, BlendMode::Normal);
    ASSERT_NE(node, nullptr);
    node->SetColor("bg", {1, 1, 1, 1}, 0);
    ExpectNear(Pixel(32, 32), {76, 76, 76, 255}, "red at saturation 0");
}

}  // namespace
}  // namespace plotwave::scene2d::test
