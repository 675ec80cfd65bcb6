// Off-screen OpenGL ES tests: pixel goldens on Mesa's llvmpipe (or any GLES 3 driver), compared with
// a small tolerance. They skip, saying why, only when EGL cannot create a context on this machine.
#include "platform/core/Log.h"
#include "platform/render/CameraView.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Screenshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

using namespace plotwave::platform;

namespace {

using Rgba = std::array<int, 4>;

class GlDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        device_ = GlDevice::CreateOffscreen({64, 64}, &why_).release();
        if (device_) std::printf("GL device: %s\n", device_->RendererName().c_str());
    }
    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
    }
    void SetUp() override {
        if (!device_) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why_;
        previous_ = Graphics::SetDevice(device_);
        camera.orthographicSize = 32;  // one world unit per pixel over the 64 x 64 screen
        camera.position = {32, 32, -10};
        camera.backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        if (device_) Graphics::SetDevice(previous_);
        Graphics::EndFrame();
    }

    static std::shared_ptr<Material> Sprite(std::shared_ptr<Texture> texture = nullptr, Color color = {}) {
        auto m = std::make_shared<Material>(ShaderCatalogue::Default().Find("Sprites/Default"));
        if (texture) m->SetMainTexture(std::move(texture));
        m->SetMainColor(color);
        return m;
    }
    static DrawItem Quad(Rect rect, std::shared_ptr<Material> material, float z = 0, Color vertex = {}) {
        DrawItem item;
        item.path = "quad";
        item.world = Matrix4x4::Translate({0, 0, z});
        item.mesh = Mesh::Quad(rect, {0, 0, 1, 1}, vertex);
        item.material = std::move(material);
        return item;
    }
    RgbaImage Screen() {
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(Screenshot::Capture(nullptr, image, &error)) << error;
        return image;
    }
    static Rgba At(const RgbaImage& image, int x, int y) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(Rgba actual, Rgba expected, int tolerance, const std::string& where) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance)
                << where << ": got " << actual[0] << "," << actual[1] << "," << actual[2] << "," << actual[3];
    }

    static GlDevice* device_;
    static std::string why_;
    RenderDevice* previous_ = nullptr;
    CameraView camera;
};

GlDevice* GlDeviceTest::device_ = nullptr;
std::string GlDeviceTest::why_;

}  // namespace

TEST_F(GlDeviceTest, EveryShaderCompilesInEveryKeywordVariant) {
    auto& catalogue = ShaderCatalogue::Default();
    ASSERT_FALSE(catalogue.All().empty());
    size_t variants = 0;
    for (const auto& shader : catalogue.All())
        for (const auto& variant : shader->AllVariants()) {
            std::string error;
            EXPECT_TRUE(device_->CompileVariant(*shader, variant, &error)) << error;
            ++variants;
        }
    EXPECT_GE(variants, catalogue.All().size());
}

TEST_F(GlDeviceTest, ABrokenShaderReportsItsCompilerLog) {
    std::string error;
    auto shader = Shader::Parse("#shader Broken\n#vertex\nvoid main() { gl_Position = nope; }\n#fragment\n"
                                "precision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
                                "broken.shader", &error);
    ASSERT_NE(shader, nullptr) << error;
    EXPECT_FALSE(device_->CompileVariant(*shader, {}, &error));
    EXPECT_NE(error.find("shader 'Broken' (broken.shader)"), std::string::npos) << error;
    EXPECT_NE(error.find("vertex"), std::string::npos) << error;
    // Drawing with it logs and skips the draw; the rest of the pass still draws.
    LogCapture log;
    auto broken = std::make_shared<Material>(shader);
    camera.Render(std::vector<DrawItem>{Quad({0, 0, 64, 64}, broken), Quad({0, 0, 8, 8}, Sprite())});
    ExpectNear(At(Screen(), 2, 2), {255, 255, 255, 255}, 0, "sprite after the broken draw");
}

TEST_F(GlDeviceTest, TintedSpriteMultipliesTextureVertexAndMaterialColours) {
    auto texture = Texture2D::Solid(4, 4, 255, 255, 128, 255);
    camera.Render(std::vector<DrawItem>{Quad({16, 16, 32, 32}, Sprite(texture, {1, 1, 0.5f, 1}), 0, {1, 0.5f, 1, 1})});
    RgbaImage image = Screen();
    ExpectNear(At(image, 32, 32), {255, 128, 64, 255}, 2, "inside");
    ExpectNear(At(image, 16, 16), {255, 128, 64, 255}, 2, "bottom-left corner pixel");
    ExpectNear(At(image, 15, 32), {0, 0, 0, 255}, 0, "left of the sprite");
    ExpectNear(At(image, 32, 48), {0, 0, 0, 255}, 0, "above the sprite");
}

TEST_F(GlDeviceTest, AlphaBlendingFollowsBackToFrontOrder) {
    // The half-transparent green quad is listed first but is nearer (smaller z), so it draws last.
    auto green = Quad({0, 0, 64, 64}, Sprite(nullptr, {0, 1, 0, 0.5f}), -1);
    auto red = Quad({0, 0, 32, 64}, Sprite(nullptr, {1, 0, 0, 1}), 2);
    camera.Render(std::vector<DrawItem>{green, red});
    RgbaImage image = Screen();
    // Alpha blends with the same factors as colour: 0.5 * 0.5 + 1 * 0.5.
    ExpectNear(At(image, 10, 10), {128, 128, 0, 191}, 2, "green over red");
    ExpectNear(At(image, 50, 10), {0, 128, 0, 191}, 2, "green over the black background");
}

TEST_F(GlDeviceTest, BlendIntsSelectFactorsAndOperation) {
    auto base = Quad({0, 0, 64, 64}, Sprite(nullptr, {0.8f, 0.2f, 0.6f, 1}), 1);
    struct Case {
        const char* name;
        BlendState blend;
        Rgba expected;
    } cases[] = {
        {"darken (One One Min)", {1, 1, 3}, {102, 51, 128, 255}},
        {"lighten (One One Max)", {1, 1, 4}, {204, 153, 153, 255}},
        {"multiply (DstColor Zero Add)", {2, 0, 0}, {82, 31, 77, 255}},
        {"linear light 2 (One One ReverseSubtract)", {1, 1, 2}, {102, 0, 25, 255}},
    };
    for (const auto& c : cases) {
        auto top = Sprite(nullptr, {0.4f, 0.6f, 0.5f, 1});
        top->SetInt("_SrcBlend", c.blend.src);
        top->SetInt("_DstBlend", c.blend.dst);
        top->SetInt("_BlendOp", c.blend.op);
        camera.Render(std::vector<DrawItem>{base, Quad({0, 0, 64, 64}, top, 0)});
        Rgba got = At(Screen(), 5, 5);
        got[3] = 255;  // destination alpha follows the same equation; only colour is compared
        ExpectNear(got, c.expected, 2, c.name);
    }
}

TEST_F(GlDeviceTest, ARenderTextureDrawsBackTheRightWayUp) {
    auto target = device_->Pool().GetTemporary(16, 16);
    CameraView offscreen;
    offscreen.name = "capture";
    offscreen.orthographicSize = 8;
    offscreen.position = {8, 8, -10};
    offscreen.targetTexture = target;
    offscreen.backgroundColor = {0, 0, 1, 1};
    offscreen.Render(std::vector<DrawItem>{Quad({0, 0, 8, 16}, Sprite(nullptr, {1, 0, 0, 1}))});  // left half red
    auto back = Sprite(target);
    target->SetFilter(FilterMode::Point);
    camera.Render(std::vector<DrawItem>{Quad({0, 0, 64, 32}, back)});
    RgbaImage image = Screen();
    ExpectNear(At(image, 5, 5), {255, 0, 0, 255}, 0, "left half of the capture");
    ExpectNear(At(image, 60, 5), {0, 0, 255, 255}, 0, "right half of the capture");
    ExpectNear(At(image, 30, 50), {0, 0, 0, 255}, 0, "outside the drawn-back quad");
    RgbaImage captured;
    ASSERT_TRUE(Screenshot::Capture(target.get(), captured));
    ExpectNear(At(captured, 1, 15), {255, 0, 0, 255}, 0, "capture top-left");
    EXPECT_TRUE(device_->Pool().Release(target));
}

TEST_F(GlDeviceTest, UncompressedFormatsSampleLikeTheirCpuCopies) {
    // A 2x2 picture on exactly 2x2 pixels at the origin, point-sampled: each pixel shows one texel.
    struct Case {
        TextureFormat format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {TextureFormat::RGBA32, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        {TextureFormat::ARGB32, {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30}},
        {TextureFormat::BGRA32, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 30, 20, 10, 255}},
        {TextureFormat::RGB24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 99, 199}},
        {TextureFormat::RGB565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}},
        {TextureFormat::ARGB4444, {0x00, 0xFF, 0xF0, 0xF0, 0x0F, 0xF0, 0x48, 0xFC}},
        {TextureFormat::RGBA4444, {0x0F, 0xF0, 0xFF, 0x0F, 0xFF, 0x00, 0x8F, 0x4C}},
        {TextureFormat::Alpha8, {255, 0, 128, 64}},
    };
    for (const auto& c : cases) {
        auto texture = Texture2D::Create(2, 2, c.format);
        ASSERT_TRUE(texture->LoadRawTextureData(c.bytes)) << TextureFormatName(c.format);
        texture->SetFilter(FilterMode::Point);
        std::array<Color, 4> cpu;
        for (int i = 0; i < 4; ++i) cpu[static_cast<size_t>(i)] = *texture->GetPixel(i % 2, i / 2);
        camera.backgroundColor = {0, 0, 0, 0};
        camera.Render(std::vector<DrawItem>{Quad({0, 0, 2, 2}, Sprite(texture))});
        RgbaImage image = Screen();
        for (int i = 0; i < 4; ++i) {
            Color k = cpu[static_cast<size_t>(i)];
            // Drawn with alpha blending over transparent black: colour * alpha, alpha * alpha.
            Rgba expected{static_cast<int>(k.r * k.a * 255 + 0.5f), static_cast<int>(k.g * k.a * 255 + 0.5f),
                          static_cast<int>(k.b * k.a * 255 + 0.5f), static_cast<int>(k.a * k.a * 255 + 0.5f)};
            ExpectNear(At(image, i % 2, i / 2), expected, 2,
                       std::string(TextureFormatName(c.format)) + " texel " + std::to_string(i));
        }
    }
}

TEST_F(GlDeviceTest, CompressedFormatsUploadRawOrSaySoThroughTheSupportQuery) {
    EXPECT_TRUE(device_->SupportsTextureFormat(TextureFormat::RGB565));
    bool dxt = device_->SupportsTextureFormat(TextureFormat::DXT1);
    std::printf("DXT1 %d DXT5 %d ETC1 %d ETC2 %d PVRTC %d\n", dxt, device_->SupportsTextureFormat(TextureFormat::DXT5),
                device_->SupportsTextureFormat(TextureFormat::ETC_RGB4),
                device_->SupportsTextureFormat(TextureFormat::ETC2_RGBA8),
                device_->SupportsTextureFormat(TextureFormat::PVRTC_RGBA4));
    if (dxt) {
        // One DXT1 block, both end colours pure red (RGB565 0xF800), every index 0.
        auto texture = Texture2D::Create(4, 4, TextureFormat::DXT1);
        ASSERT_TRUE(texture->LoadRawTextureData(std::vector<uint8_t>{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}));
        camera.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(texture))});
        ExpectNear(At(Screen(), 3, 3), {255, 0, 0, 255}, 2, "DXT1 block");
    }
    for (TextureFormat format : {TextureFormat::PVRTC_RGBA4, TextureFormat::DXT5, TextureFormat::ETC_RGB4}) {
        if (device_->SupportsTextureFormat(format)) continue;
        // Unsupported: the bytes are kept, nothing is uploaded, the texture draws as white once warned.
        LogCapture log;
        auto texture = Texture2D::Create(8, 8, format);
        texture->SetName("unsupported");
        camera.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(texture))});
        camera.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(texture))});
        ExpectNear(At(Screen(), 3, 3), {255, 255, 255, 255}, 0, TextureFormatName(format).data());
        EXPECT_EQ(log.Count(LogLevel::Warning, "cannot sample"), 1u);
        EXPECT_TRUE(texture->HasCpuCopy());
    }
}

TEST_F(GlDeviceTest, NonReadableTexturesHandTheirBytesOverAfterUpload) {
    auto texture = Texture2D::Solid(2, 2, 0, 255, 0, 255);
    texture->Apply(true);
    camera.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(texture))});
    EXPECT_FALSE(texture->HasCpuCopy());
    camera.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(texture))});  // still drawn from the GPU copy
    ExpectNear(At(Screen(), 3, 3), {0, 255, 0, 255}, 0, "second draw");
}

TEST_F(GlDeviceTest, BlitAndReadBackGiveOneTexelForAHitTest) {
    auto picture = Texture2D::Create(2, 2, TextureFormat::RGBA32);
    ASSERT_TRUE(picture->SetPixels32(std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 1}));
    picture->SetFilter(FilterMode::Point);
    auto target = device_->Pool().GetTemporary(1, 1);
    struct Case {
        Vector2 offset;
        int alpha;
    } cases[] = {{{0, 0}, 0}, {{0.5f, 0}, 255}, {{0, 0.5f}, 128}, {{0.5f, 0.5f}, 1}};
    for (const auto& c : cases) {
        device_->Blit(picture, target, {0.5f, 0.5f}, c.offset);
        std::vector<uint8_t> pixel;
        ASSERT_TRUE(device_->ReadPixels(target.get(), {0, 0, 1, 1}, pixel));
        EXPECT_EQ(pixel[3], c.alpha) << c.offset.x << "," << c.offset.y;
    }
    std::vector<uint8_t> pixel;
    EXPECT_FALSE(device_->ReadPixels(target.get(), {0, 0, 1, 2}, pixel));
    device_->Pool().Release(target);
}

TEST_F(GlDeviceTest, SixteenBitTargetsRenderAndReadBack) {
    for (auto format : {RenderTextureFormat::RGB565, RenderTextureFormat::ARGB4444}) {
        EXPECT_TRUE(device_->SupportsRenderTextureFormat(format));
        auto target = device_->Pool().GetTemporary(8, 8, 0, format);
        CameraView view;
        view.orthographicSize = 4;
        view.position = {4, 4, -10};
        view.targetTexture = target;
        view.backgroundColor = {0, 0, 0, 1};
        view.Render(std::vector<DrawItem>{Quad({0, 0, 8, 8}, Sprite(nullptr, {1, 0, 1, 1}))});
        RgbaImage image;
        ASSERT_TRUE(Screenshot::Capture(target.get(), image));
        ExpectNear(At(image, 4, 4), {255, 0, 255, 255}, 0, RenderTextureFormatName(format).data());
        device_->Pool().Release(target);
    }
}

TEST_F(GlDeviceTest, ASmallSceneRendersOffScreenToPng) {
    auto sky = Texture2D::Create(1, 2, TextureFormat::RGBA32);
    ASSERT_TRUE(sky->SetPixels32(std::vector<uint8_t>{40, 80, 160, 255, 120, 180, 255, 255}));
    sky->SetWrap(WrapMode::Clamp);
    sky->SetFilter(FilterMode::Point);
    std::vector<DrawItem> scene{
        Quad({0, 0, 64, 64}, Sprite(sky), 10),
        Quad({8, 0, 20, 30}, Sprite(nullptr, {0.3f, 0.2f, 0.1f, 1}), 5),
        Quad({20, 10, 30, 30}, Sprite(nullptr, {1, 0.9f, 0.2f, 0.75f}), 1),
    };
    scene[1].path = "scene/house";
    plotwave::testing::TempDir temp("gl-device");
    std::filesystem::path file = temp / "scene.png";
    std::string error;
    ASSERT_TRUE(Screenshot::SaveCamera(camera, scene, file, &error)) << error;
    RgbaImage png;
    ASSERT_TRUE(ReadPng(file, png, &error)) << error;
    ASSERT_EQ(png.width, 64);
    ASSERT_EQ(png.height, 64);
    ExpectNear(At(png, 2, 2), {40, 80, 160, 255}, 0, "lower sky");
    ExpectNear(At(png, 2, 60), {120, 180, 255, 255}, 0, "upper sky");
    ExpectNear(At(png, 10, 5), {77, 51, 26, 255}, 2, "house");
    ExpectNear(At(png, 25, 20), {210, 185, 45, 207}, 2, "sun over the house");
    ExpectNear(At(png, 45, 35), {221, 217, 102, 207}, 2, "sun over the sky");
    EXPECT_EQ(device_->Pool().LentCount(), 0u);
    std::filesystem::remove(file);
}

TEST_F(GlDeviceTest, ClosingASecondDeviceLeavesTheSharedDisplayToTheFirst) {
    std::string why;
    auto second = GlDevice::CreateOffscreen({8, 8}, &why);
    ASSERT_TRUE(second) << why;
    second.reset();  // its context goes; the display stays while this suite's device uses it
    auto picture = Texture2D::Create(1, 1, TextureFormat::RGBA32);
    ASSERT_TRUE(picture->SetPixels32(std::vector<uint8_t>{10, 20, 30, 40}));
    auto target = device_->Pool().GetTemporary(1, 1);
    device_->Blit(picture, target, {1, 1}, {0, 0});
    std::vector<uint8_t> pixel;
    ASSERT_TRUE(device_->ReadPixels(target.get(), {0, 0, 1, 1}, pixel));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{10, 20, 30, 40}));
    device_->Pool().Release(target);
}
