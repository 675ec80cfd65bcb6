#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

namespace {

class RendererTest : public ::testing::Test {
protected:
    ScopedWorld world;
    RecordingDevice device{{1080, 1920}};
    ScopedDevice scope{device};

    void TearDown() override {
        Camera::SetMain(nullptr);
        Graphics::EndFrame();
    }

    SceneObject* SpriteObject(const std::string& name, SceneObject* parent, float z, Color color = {}) {
        SceneObject* o = world->CreateObject(name, parent);
        o->GetTransform().SetLocalPosition({0, 0, z});
        auto* r = o->AddComponent<SpriteRenderer>();
        auto texture = Texture2D::Solid(200, 100, 255, 255, 255, 255);
        texture->SetName(name + ".png");
        r->SetSprite(Sprite::Whole(texture, {0, 0}, 1));
        r->SetColor(color);
        return o;
    }
    Camera* MakeCamera(const std::string& name, float depth = 0) {
        SceneObject* o = world->CreateObject(name);
        o->GetTransform().SetLocalPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->view.depth = depth;
        c->view.orthographicSize = 960;
        return c;
    }
    std::vector<std::string> Paths(size_t render = 0) const {
        std::vector<std::string> paths;
        for (const auto& d : device.Renders().at(render).draws) paths.push_back(d.path);
        return paths;
    }
};

}  // namespace

TEST_F(RendererTest, SpritesOnTheTreeDrawBackToFrontWithTiesInHierarchyOrder) {
    SceneObject* root = world->CreateObject("root");
    SceneObject* bg = world->CreateObject("layer<bg>", root);
    bg->GetTransform().SetLocalPosition({0, 0, 10});
    SpriteObject("sky", bg, 0);
    SpriteObject("hill", bg, -1);
    SceneObject* fg = world->CreateObject("layer<fg>", root);
    SpriteObject("hero", fg, 0);
    SpriteObject("tree", fg, 0);
    SpriteObject("cloud", bg, 0);  // added last under bg: ties with sky, drawn after it
    Camera* camera = MakeCamera("Main Camera");
    camera->Render();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"root/layer<bg>/sky", "root/layer<bg>/cloud", "root/layer<bg>/hill",
                                                 "root/layer<fg>/hero", "root/layer<fg>/tree"}));
    EXPECT_EQ(device.Renders()[0].camera, "Main Camera");
    EXPECT_EQ(device.Renders()[0].draws[0].z, 10.0f);
}

TEST_F(RendererTest, TheSpriteGivesTextureRectAndVertexColour) {
    SceneObject* o = SpriteObject("stone", nullptr, 0, {1, 0.5f, 0.25f, 0.8f});
    o->GetTransform().SetLocalScale({2, 1, 1});
    auto* renderer = o->GetComponent<SpriteRenderer>();
    Bounds b = renderer->WorldBounds();
    EXPECT_EQ(b.Min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(b.Max(), (Vector3{400, 100, 0}));
    MakeCamera("cam")->Render();
    const RecordedDraw& d = device.Renders()[0].draws.at(0);
    EXPECT_EQ(d.kind, DrawKind::Sprite);
    EXPECT_EQ(d.shader, "Sprites/Default");
    EXPECT_EQ(d.TextureOf("_MainTex")->Name(), "stone.png");
    EXPECT_EQ(d.spriteRect, (Rect{0, 0, 200, 100}));
    EXPECT_EQ(d.vertexColors.at(3), (Color{1, 0.5f, 0.25f, 0.8f}));
    EXPECT_EQ(d.world.MultiplyPoint({200, 100, 0}), (Vector3{400, 100, 0}));
    // A material set by the caller is drawn as given; the sprite still supplies the texture.
    auto material = std::make_shared<Material>(ShaderCatalogue::Default().Find("Sprites/Default"));
    material->EnableKeyword("SATURATION");
    renderer->SetMaterial(material);
    auto block = std::make_shared<PropertySheet>();
    block->SetFloat("_Saturation", 0.5f);
    renderer->SetPropertyBlock(block);
    Camera::RenderAll(*world);
    const RecordedDraw& again = device.Renders()[1].draws.at(0);
    EXPECT_TRUE(again.HasKeyword("SATURATION"));
    EXPECT_EQ(again.Float("_Saturation"), 0.5f);
    EXPECT_EQ(again.TextureOf("_MainTex")->Name(), "stone.png");
}

TEST_F(RendererTest, InactiveDisabledCulledAndDestroyedRenderersDoNotDraw) {
    SceneObject* parent = world->CreateObject("parent");
    SpriteObject("shown", parent, 0);
    SceneObject* hiddenParent = world->CreateObject("hidden");
    SpriteObject("child", hiddenParent, 0);
    hiddenParent->SetActive(false);
    SpriteObject("disabled", parent, 0)->GetComponent<SpriteRenderer>()->SetEnabled(false);
    SpriteObject("ui", parent, 0)->SetLayer(5);
    SceneObject* doomed = SpriteObject("doomed", parent, 0);
    Camera* camera = MakeCamera("cam");
    camera->view.cullingMask = 1u << 0;
    doomed->Destroy();
    camera->Render();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"parent/shown"}));
    camera->view.cullingMask = 1u << 5;
    camera->Render();
    EXPECT_EQ(Paths(1), (std::vector<std::string>{"parent/ui"}));
}

TEST_F(RendererTest, MeshRenderersDrawTheirFiltersMesh) {
    SceneObject* o = world->CreateObject("overlay");
    auto* filter = o->AddComponent<MeshFilter>();
    auto* renderer = o->AddComponent<MeshRenderer>();
    Camera* camera = MakeCamera("cam");
    camera->Render();  // no mesh and no material yet: nothing
    EXPECT_TRUE(device.Renders()[0].draws.empty());
    filter->mesh = Mesh::Quad({-1, -1, 2, 2});
    renderer->SetMaterial(std::make_shared<Material>(ShaderCatalogue::Default().Find("Sprites/Default")));
    camera->Render();
    ASSERT_EQ(device.Renders()[1].draws.size(), 1u);
    EXPECT_EQ(device.Renders()[1].draws[0].kind, DrawKind::Mesh);
    EXPECT_EQ(renderer->LocalBounds().Size(), (Vector3{2, 2, 0}));
}

TEST_F(RendererTest, EachSubMeshDrawsWithItsOwnMaterial) {
    LogCapture log;
    SceneObject* o = world->CreateObject("skeleton");
    auto* filter = o->AddComponent<MeshFilter>();
    filter->mesh = std::make_shared<Mesh>();
    filter->mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    filter->mesh->SetIndices({0, 1, 2, 2, 3, 0, 0, 2, 3});
    EXPECT_FALSE(filter->mesh->SetSubMeshes({{0, 6}, {6, 6}}));  // past the 9 indices: refused
    EXPECT_TRUE(log.Contains("sub-mesh runs past"));
    ASSERT_TRUE(filter->mesh->SetSubMeshes({{0, 6}, {6, 3}, {0, 3}}));
    auto page0 = std::make_shared<Material>(Shader::Find("Sprites/Default"));
    page0->name = "page0";
    auto page1 = std::make_shared<Material>(Shader::Find("Text/Default"));
    auto* renderer = o->AddComponent<MeshRenderer>();
    renderer->SetMaterials({page0, page1});  // the third sub-mesh has no material: not drawn
    MakeCamera("cam")->Render();
    const auto& draws = device.Renders()[0].draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].shader, "Sprites/Default");
    EXPECT_EQ(draws[0].indexCount, 6u);
    EXPECT_EQ(draws[1].shader, "Text/Default");
    EXPECT_EQ(draws[1].indexStart, 6u);
    EXPECT_EQ(draws[1].indexCount, 3u);
    EXPECT_EQ(renderer->GetMaterial(), page0);
}

TEST_F(RendererTest, CamerasRenderInDepthOrderAndTheMainOneCanBeChosen) {
    Camera* overlay = MakeCamera("overlay", 5);
    Camera* scene = MakeCamera("scene", -1);
    auto target = RenderTexture::Create(32, 32);
    target->SetName("capture");
    Camera* capture = MakeCamera("capture", -5);
    capture->view.targetTexture = target;
    Camera::RenderAll(*world);
    ASSERT_EQ(device.Renders().size(), 3u);
    EXPECT_EQ(device.Renders()[0].camera, "capture");
    EXPECT_EQ(device.Renders()[0].target, "capture");
    EXPECT_EQ(device.Renders()[1].camera, "scene");
    EXPECT_EQ(device.Renders()[2].camera, "overlay");
    EXPECT_EQ(Camera::Main(*world), scene);  // the first screen camera by depth
    Camera::SetMain(overlay);
    EXPECT_EQ(Camera::Main(*world), overlay);
    overlay->SetEnabled(false);
    EXPECT_EQ(Camera::Main(*world), scene);
    EXPECT_EQ(Camera::AllCameras(*world).size(), 2u);
    overlay->Owner().Destroy();
    world->Loop().Step(0.033);
    EXPECT_EQ(Camera::AllCameras(*world).size(), 2u);
}

TEST_F(RendererTest, TheCameraConvertsScreenPointsFromWhereItsObjectStands) {
    Camera* camera = MakeCamera("cam");
    camera->view.orthographicSize = 9.6f;
    camera->Owner().GetTransform().SetLocalPosition({5.4f, 9.6f, -10});
    Vector3 world0 = camera->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(world0.x, 0, 1e-4);
    EXPECT_NEAR(world0.y, 0, 1e-4);
    Vector3 top = camera->ScreenToWorldPoint({1080, 1920, 10});
    EXPECT_NEAR(top.x, 10.8f, 1e-4);
    EXPECT_NEAR(top.y, 19.2f, 1e-4);
    Vector3 screen = camera->WorldToScreenPoint({5.4f, 4.8f, 0});
    EXPECT_NEAR(screen.x, 540, 1e-2);
    EXPECT_NEAR(screen.y, 480, 1e-2);
    EXPECT_EQ(camera->PixelWidth(), 1080);
}

namespace {
// Moves its sprite, renders a capture camera at once, then moves it again in the same update.
class CaptureMidUpdate : public Component {
public:
    Camera* capture = nullptr;
    SceneObject* sprite = nullptr;

protected:
    void Update() override {
        sprite->GetTransform().SetLocalPosition({1, 2, 3});
        capture->Render();
        sprite->GetTransform().SetLocalPosition({7, 8, 9});
    }
};
}  // namespace

TEST_F(RendererTest, ARenderOnDemandSeesTheSceneAsItStandsAtTheCall) {
    SceneObject* sprite = SpriteObject("moving", nullptr, 0);
    Camera* capture = MakeCamera("capture");
    capture->SetEnabled(false);  // rendered only on demand
    auto* driver = world->CreateObject("driver")->AddComponent<CaptureMidUpdate>();
    driver->capture = capture;
    driver->sprite = sprite;
    world->Loop().Step(0.033);
    ASSERT_EQ(device.RenderCount("capture"), 1u);
    EXPECT_EQ(device.Renders()[0].draws.at(0).world.MultiplyPoint({}), (Vector3{1, 2, 3}));
}
