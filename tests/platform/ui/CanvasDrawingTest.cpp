// The canvas's draw list on the render platform: batches on the recording device, and pixel goldens on the
// off-screen OpenGL ES device (skipped, saying why, only where EGL cannot make a context).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDevice.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screenshot.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace plotwave::platform::ui {
namespace {

// A 64 × 64 screen with an overlay canvas.
struct Screen {
    ScopedWorld world;
    Input::Scoped input{std::make_shared<Input>()};
    SceneObject* root = World::Current().CreateObject("UI");
    Canvas* canvas = root->AddComponent<Canvas>();
    Screen() { Input::Current().SetScreenSize(64, 64); }
    template <class T = Image>
    T* Box(const char* name, float x, float y, float w, float h, Color color, SceneObject* parent = nullptr) {
        SceneObject* object = World::Current().CreateObject(name, parent ? parent : root);
        RectTransform& rect = RectOf(*object);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition({x, y});
        rect.SetSizeDelta({w, h});
        T* graphic = object->AddComponent<T>();
        graphic->SetColor(color);
        return graphic;
    }
};

TEST(CanvasDrawingTest, OneMeshPerCanvasCutIntoBatchesWhereTheTextureChanges) {
    Screen screen;
    RecordingDevice device;
    screen.Box("a", 0, 0, 10, 10, {1, 0, 0, 1});
    screen.Box("b", 10, 0, 10, 10, {0, 1, 0, 1});
    screen.Box<RawImage>("c", 20, 0, 10, 10, {1, 1, 1, 1})->SetTexture(Texture2D::Black());
    screen.Box("d", 30, 0, 10, 10, {0, 0, 1, 1})->Owner().SetActive(false);
    screen.canvas->Refresh();
    screen.canvas->Draw(device);
    ASSERT_EQ(device.Renders().size(), 1u);
    const RecordedRender& pass = device.Renders()[0];
    ASSERT_EQ(pass.draws.size(), 2u) << "two white-texture quads share a batch; the black one is another";
    EXPECT_EQ(pass.draws[0].mesh, pass.draws[1].mesh);
    EXPECT_EQ(pass.draws[0].indexCount, 12u);
    EXPECT_EQ(pass.draws[1].indexStart, 12u);
    EXPECT_EQ(pass.clear, ClearMode::Nothing);
    EXPECT_EQ(pass.draws[1].TextureOf("_MainTex"), Texture2D::Black());
    EXPECT_EQ(pass.draws[0].shader, "Sprites/Default");

    const uint64_t rebuilds = screen.canvas->RebuildCount();
    screen.canvas->Refresh();
    EXPECT_EQ(screen.canvas->RebuildCount(), rebuilds) << "an unchanged canvas keeps its list";
}

TEST(CanvasDrawingTest, TextsDrawGlyphsFromTheAtlasOfEachSize) {
    Screen screen;
    RecordingDevice device;
    Text* text = screen.Box<Text>("t", 0, 0, 64, 64, {1, 1, 1, 1});
    text->fontSize = 12;
    text->SetText("Hi <size=24>H</size>");
    screen.canvas->Refresh();
    screen.canvas->Draw(device);
    ASSERT_EQ(device.Renders().size(), 1u);
    const RecordedRender& pass = device.Renders()[0];
    ASSERT_EQ(pass.draws.size(), 2u) << "one batch per glyph size";
    EXPECT_EQ(pass.draws[0].shader, "Text/Default") << "the atlas gives coverage in alpha";
    EXPECT_EQ(pass.draws[0].TextureOf("_MainTex"), GlyphAtlas::For(12).Texture());
    EXPECT_EQ(pass.draws[1].TextureOf("_MainTex"), GlyphAtlas::For(24).Texture());
    EXPECT_EQ(pass.draws[0].indexCount, 12u) << "\"H\" and \"i\"; the space draws nothing";
    EXPECT_EQ(pass.draws[1].indexCount, 6u);
}

TEST(CanvasDrawingTest, TextsOnAWorldSpaceCanvasUseTheAtlasOfTheirSizeThroughTheCamera) {
    Screen screen;
    RecordingDevice device;
    SceneObject* eye = World::Current().CreateObject("Eye");
    auto* camera = eye->AddComponent<Camera>();
    camera->view.targetTexture = RenderTexture::Create(100, 50);
    camera->view.orthographicSize = 5;  // 5 pixels per world unit
    screen.canvas->SetRenderMode(RenderMode::WorldSpace);
    screen.canvas->worldCamera = camera;
    RectOf(*screen.root).SetSizeDelta({200, 100});
    RectOf(*screen.root).SetLocalScale({0.1f, 0.1f, 1});  // a 20-unit text is 2 world units, 10 pixels
    Text* text = screen.Box<Text>("t", 0, 0, 64, 64, {1, 1, 1, 1});
    text->fontSize = 20;
    text->SetText("Hi");
    screen.canvas->Refresh();
    screen.canvas->Draw(device);
    ASSERT_EQ(device.Renders().size(), 1u);
    ASSERT_EQ(device.Renders()[0].draws.size(), 1u);
    EXPECT_EQ(device.Renders()[0].draws[0].TextureOf("_MainTex"), GlyphAtlas::For(10).Texture())
        << "glyphs are rasterised at the pixels they cover, not at the canvas's world units";
}

class CanvasPixelsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device_ = GlDevice::CreateOffscreen({64, 64}, &why_).release(); }
    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
    }
    void SetUp() override {
        if (!device_) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why_;
        previous_ = Graphics::SetDevice(device_);
    }
    void TearDown() override {
        if (device_) Graphics::SetDevice(previous_);
    }
    // Clears to black, draws the canvas and reads the screen.
    RgbaImage Render(Canvas& canvas) {
        RenderPass clear;
        clear.clear = ClearMode::Color;
        clear.clearColor = {0, 0, 0, 1};
        device_->Render(clear);
        canvas.Refresh();
        canvas.Draw(*device_);
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(Screenshot::Capture(nullptr, image, &error)) << error;
        return image;
    }
    static std::array<int, 4> At(const RgbaImage& image, int x, int y) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(std::array<int, 4> got, std::array<int, 3> rgb, const char* where) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], rgb[i], 3) << where << ": got " << got[0] << "," << got[1] << "," << got[2];
    }
    static GlDevice* device_;
    static std::string why_;
    RenderDevice* previous_ = nullptr;
};

GlDevice* CanvasPixelsTest::device_ = nullptr;
std::string CanvasPixelsTest::why_;

TEST_F(CanvasPixelsTest, AnImageCoversItsRectangleInScreenPixels) {
    Screen screen;
    screen.Box("panel", 8, 16, 32, 16, {1, 0, 0, 1});
    const RgbaImage image = Render(*screen.canvas);
    ExpectNear(At(image, 9, 17), {255, 0, 0}, "inside, near the bottom-left corner");
    ExpectNear(At(image, 39, 31), {255, 0, 0}, "inside, near the top-right corner");
    ExpectNear(At(image, 7, 17), {0, 0, 0}, "left of it");
    ExpectNear(At(image, 20, 33), {0, 0, 0}, "above it");
}

TEST_F(CanvasPixelsTest, LaterSiblingsDrawOverEarlierOnesWithAlpha) {
    Screen screen;
    screen.Box("back", 0, 0, 32, 32, {0, 0, 1, 1});
    screen.Box("front", 16, 16, 32, 32, {1, 1, 1, 0.5f});
    const RgbaImage image = Render(*screen.canvas);
    ExpectNear(At(image, 8, 8), {0, 0, 255}, "the back alone");
    ExpectNear(At(image, 24, 24), {128, 128, 255}, "half white over blue");
    ExpectNear(At(image, 40, 40), {128, 128, 128}, "half white over black");
}

TEST_F(CanvasPixelsTest, ATextShowsItsGlyphsUpright) {
    Screen screen;
    Text* text = screen.Box<Text>("t", 8, 8, 56, 48, {1, 1, 1, 1});
    text->fontSize = 40;
    text->SetText("T");
    const RgbaImage image = Render(*screen.canvas);
    // The bar of the T lies along the top of the line, its stem in the middle below it.
    int barRow = -1, stemColumn = -1;
    for (int y = 55; y >= 8 && barRow < 0; --y) {
        int lit = 0;
        for (int x = 8; x < 40; ++x) lit += At(image, x, y)[0] > 128;
        if (lit >= 16) barRow = y;
    }
    ASSERT_GE(barRow, 0) << "no bar drawn";
    for (int x = 8; x < 40 && stemColumn < 0; ++x)
        if (At(image, x, barRow - 12)[0] > 128) stemColumn = x;
    ASSERT_GE(stemColumn, 0) << "no stem below the bar: the glyph is upside down or missing";
    int stemLeft = 0, barLeft = 0;
    for (int x = 8; x < 40; ++x) {
        stemLeft += At(image, x, barRow - 12)[0] > 128;
        barLeft += At(image, x, barRow)[0] > 128;
    }
    EXPECT_LT(stemLeft, barLeft) << "the stem is narrower than the bar";
    ExpectNear(At(image, 4, 4), {0, 0, 0}, "outside the text");
}

TEST_F(CanvasPixelsTest, AScalerScalesTheLayoutToTheScreen) {
    Screen screen;
    auto* scaler = screen.root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {32, 32};  // two pixels per canvas unit
    Image* corner = screen.Box("corner", 0, 0, 8, 8, {0, 1, 0, 1});
    (void)corner;
    const RgbaImage image = Render(*screen.canvas);
    ExpectNear(At(image, 15, 15), {0, 255, 0}, "inside the scaled 16 x 16 square");
    ExpectNear(At(image, 17, 17), {0, 0, 0}, "outside it");
}

}  // namespace
}  // namespace plotwave::platform::ui
