#include "platform/render/CameraView.h"
#include "platform/render/RecordingDevice.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

namespace {

std::shared_ptr<Material> SpriteMaterial() {
    auto shader = ShaderCatalogue::Default().Find("Sprites/Default");
    EXPECT_NE(shader, nullptr);
    return std::make_shared<Material>(shader);
}

DrawItem Item(std::string path, float z, int layer = 0, std::shared_ptr<Material> material = SpriteMaterial()) {
    DrawItem item;
    item.path = std::move(path);
    item.world = Matrix4x4::Translate({0, 0, z});
    item.renderLayer = layer;
    item.mesh = Mesh::Quad({0, 0, 1, 1});
    item.material = std::move(material);
    return item;
}

std::vector<std::string> Paths(const RecordedRender& render) {
    std::vector<std::string> paths;
    for (const auto& d : render.draws) paths.push_back(d.path);
    return paths;
}

class CameraViewTest : public ::testing::Test {
protected:
    RecordingDevice device{{1080, 1920}};
    ScopedDevice scope{device};
    void TearDown() override { Graphics::EndFrame(); }
};

}  // namespace

TEST_F(CameraViewTest, DrawsBackToFrontWithTiesInHierarchyOrder) {
    CameraView camera;
    std::vector<DrawItem> items{Item("a", 0), Item("b", 5), Item("c", 0), Item("d", -1), Item("e", 5), Item("f", 0)};
    camera.Render(items);
    ASSERT_EQ(device.Renders().size(), 1u);
    EXPECT_EQ(Paths(device.Renders()[0]), (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));
    EXPECT_EQ(device.Renders()[0].draws[0].z, 5.0f);
}

TEST_F(CameraViewTest, CullsByRenderLayer) {
    CameraView camera;
    camera.cullingMask = (1u << 0) | (1u << 5);
    std::vector<DrawItem> items{Item("default", 0, 0), Item("ui", 0, 5), Item("overlay", 0, 31), Item("bad", 0, 40),
                                Item("negative", 0, -1)};
    camera.Render(items);
    EXPECT_EQ(Paths(device.Renders()[0]), (std::vector<std::string>{"default", "ui"}));
    camera.cullingMask = 0;
    camera.Render(items);
    EXPECT_TRUE(device.Renders()[1].draws.empty());
}

TEST_F(CameraViewTest, RecordsTheMaterialStateAsDrawn) {
    auto material = SpriteMaterial();
    material->EnableKeyword("BLEND_MULTIPLY");
    material->SetInt("_SrcBlend", 2);
    material->SetMainColor({0.5f, 0.25f, 1, 1});
    auto texture = Texture2D::Solid(4, 2, 0, 0, 0, 255);
    texture->SetName("stone");
    material->SetMainTexture(texture);
    auto item = Item("root/layer<bg>/stone", 2, 0, material);
    item.kind = DrawKind::Sprite;
    item.spriteRect = {0, 0, 4, 2};
    item.mesh = Mesh::Quad({0, 0, 4, 2}, {0, 0, 1, 1}, {1, 0, 0, 0.5f});
    auto block = std::make_shared<PropertySheet>();
    block->SetFloat("_Saturation", 0.25f);
    item.block = block;
    CameraView camera;
    camera.Render(std::vector<DrawItem>{item});
    // Changing the material after the render does not rewrite the record.
    material->SetMainColor({0, 0, 0, 0});
    const RecordedDraw& d = device.Renders()[0].draws[0];
    EXPECT_EQ(d.shader, "Sprites/Default");
    EXPECT_TRUE(d.HasKeyword("BLEND_MULTIPLY"));
    EXPECT_EQ(d.Vector("_Color"), (Vector4{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(d.Float("_Saturation"), 0.25f);
    EXPECT_EQ(d.TextureOf("_MainTex")->Name(), "stone");
    EXPECT_EQ(d.blend, (BlendState{2, 10, 0}));
    EXPECT_EQ(d.kind, DrawKind::Sprite);
    EXPECT_EQ(d.spriteRect, (Rect{0, 0, 4, 2}));
    ASSERT_EQ(d.vertexColors.size(), 4u);
    EXPECT_EQ(d.vertexColors[0], (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(d.target, "screen");
    EXPECT_EQ(d.path, "root/layer<bg>/stone");
}

TEST_F(CameraViewTest, ARenderTextureRemembersItsContent) {
    auto target = device.Pool().GetTemporary(64, 32);
    CameraView camera;
    camera.name = "capture";
    camera.targetTexture = target;
    EXPECT_EQ(camera.PixelWidth(), 64);
    EXPECT_EQ(camera.PixelHeight(), 32);
    uint64_t before = target->ContentVersion();
    camera.Render(std::vector<DrawItem>{Item("x", 0)});
    EXPECT_GT(target->ContentVersion(), before);
    const RecordedRender* content = device.ContentOf(*target);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->camera, "capture");
    EXPECT_EQ(content->draws[0].target, target->Name());
    EXPECT_EQ(device.RenderCount("capture"), 1u);
    EXPECT_EQ(device.ContentOf(*RenderTexture::Create(2, 2)), nullptr);
    device.Pool().Release(target);
}

TEST_F(CameraViewTest, ImmediateDrawsJoinEveryCameraUntilTheFrameEnds) {
    auto material = SpriteMaterial();
    auto mesh = Mesh::Quad({0, 0, 1, 1});
    auto block = std::make_shared<PropertySheet>();
    block->SetVectorArray("_BufferA", std::vector<Vector4>(170, Vector4{1, 2, 3, 4}));
    Graphics::DrawMesh(mesh, Matrix4x4::Translate({0, 0, 1}), material, 0, block, 6, 12, "particles");
    CameraView a, b;
    b.name = "second";
    a.Render(std::vector<DrawItem>{Item("sprite", 0)});
    b.Render({});
    Graphics::EndFrame();
    a.Render({});
    ASSERT_EQ(device.Renders().size(), 3u);
    EXPECT_EQ(Paths(device.Renders()[0]), (std::vector<std::string>{"particles", "sprite"}));
    EXPECT_EQ(Paths(device.Renders()[1]), (std::vector<std::string>{"particles"}));
    EXPECT_TRUE(device.Renders()[2].draws.empty());
    const RecordedDraw& d = device.Renders()[0].draws[0];
    EXPECT_EQ(d.indexStart, 6u);
    EXPECT_EQ(d.indexCount, 12u);
    EXPECT_EQ(std::get<std::vector<Vector4>>(d.uniforms.at("_BufferA")).size(), 170u);
}

TEST_F(CameraViewTest, ScreenAndWorldConvertWithABottomLeftOrigin) {
    CameraView camera;
    camera.orthographicSize = 9.6f;
    camera.position = {1, 2, -10};
    // 1080 x 1920 screen: the view spans 10.8 x 19.2 world units around (1, 2).
    struct Case {
        Vector3 screen;
        Vector3 world;
    } cases[] = {
        {{0, 0, 10}, {1 - 5.4f, 2 - 9.6f, 0}},
        {{540, 960, 10}, {1, 2, 0}},
        {{1080, 1920, 0}, {1 + 5.4f, 2 + 9.6f, -10}},
        {{108, 1728, 10}, {1 - 4.32f, 2 + 7.68f, 0}},
    };
    for (const auto& c : cases) {
        Vector3 w = camera.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
        Vector3 back = camera.WorldToScreenPoint(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4);
    }
    // The projection maps the same corners to clip space.
    Vector3 clip = camera.ViewProjection().MultiplyPoint({1 + 5.4f, 2 - 9.6f, 3});
    EXPECT_NEAR(clip.x, 1, 1e-5);
    EXPECT_NEAR(clip.y, -1, 1e-5);
}

TEST_F(CameraViewTest, WithoutADeviceNothingRendersAndSizesAreZero) {
    Graphics::SetDevice(nullptr);
    CameraView camera;
    camera.Render(std::vector<DrawItem>{Item("x", 0)});
    EXPECT_EQ(camera.PixelWidth(), 0);
    EXPECT_EQ(camera.Aspect(), 1.0f);
    Graphics::SetDevice(&device);
    EXPECT_TRUE(device.Renders().empty());
}

TEST_F(CameraViewTest, BlitAndReadBackSampleTheNearestTexel) {
    // The one-pixel hit test: copy one texel of a picture into a 1x1 target and read its alpha.
    auto picture = Texture2D::Create(2, 2, TextureFormat::RGBA32);
    std::vector<uint8_t> pixels{0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 1};
    ASSERT_TRUE(picture->SetPixels32(pixels));
    auto target = device.Pool().GetTemporary(1, 1);
    struct Case {
        Vector2 offset;
        uint8_t alpha;
    } cases[] = {{{0.0f, 0.0f}, 0}, {{0.5f, 0.0f}, 255}, {{0.0f, 0.5f}, 128}, {{0.5f, 0.5f}, 1}};
    for (const auto& c : cases) {
        device.Blit(picture, target, {0.5f, 0.5f}, c.offset);
        std::vector<uint8_t> read;
        ASSERT_TRUE(device.ReadPixels(target.get(), {0, 0, 1, 1}, read));
        EXPECT_EQ(read[3], c.alpha) << c.offset.x << "," << c.offset.y;
    }
    std::vector<uint8_t> read;
    EXPECT_FALSE(device.ReadPixels(target.get(), {0, 0, 2, 1}, read));
    device.Pool().Release(target);
}
