#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDevice.h"
#include "platform/render/RecordingDevice.h"
#include "platform/text/TextMesh.h"
#include "platform/text/TextMetrics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace plotwave::platform;

TEST(TextMeshTest, DrawsItsTextWithTheAtlasAndReportsItsBox) {
    ScopedWorld world;
    RecordingDevice device({200, 100});
    ScopedDevice scope(device);
    SceneObject* sign = world->CreateObject("sign");
    sign->GetTransform().SetLocalPosition({10, 20, 1});
    auto* text = sign->AddComponent<TextMesh>();
    text->SetText("OPEN");
    text->SetFontSize(32);
    text->SetAnchor(TextAnchor::MiddleCenter);
    text->SetColor({0, 0, 0, 1});
    SceneObject* camObject = world->CreateObject("cam");
    camObject->AddComponent<Camera>();
    Camera::RenderAll(*world);
    const RecordedDraw& d = device.Renders().at(0).draws.at(0);
    EXPECT_EQ(d.kind, DrawKind::Text);
    EXPECT_EQ(d.shader, "Text/Default");
    EXPECT_EQ(d.TextureOf("_MainTex")->Name(), "glyphs 32px");
    EXPECT_EQ(d.vertexColors.at(0), (Color{0, 0, 0, 1}));
    EXPECT_EQ(d.mesh->Indices().size(), 4u * 6u);
    // The box is centred on the object and spans the advances: a point inside hits whatever the glyphs.
    Bounds b = text->WorldBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-3);
    EXPECT_NEAR(b.center.y, 20, 1e-3);
    EXPECT_NEAR(b.Size().x, FontMetrics().Width("OPEN", 32) / 10, 1e-3);
    // An empty text draws nothing.
    text->SetText("");
    Camera::RenderAll(*world);
    EXPECT_TRUE(device.Renders().at(1).draws.empty());
}

TEST(TextMeshTest, ASceneOfSpritesAndTextRendersOffScreenToPng) {
    std::string why;
    auto device = GlDevice::CreateOffscreen({96, 64}, &why);
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    ScopedDevice scope(*device);
    ScopedWorld world;
    SceneObject* camObject = world->CreateObject("Main Camera");
    camObject->GetTransform().SetLocalPosition({48, 32, -10});
    auto* camera = camObject->AddComponent<Camera>();
    camera->view.orthographicSize = 32;
    camera->view.backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    SceneObject* ground = world->CreateObject("ground");
    ground->GetTransform().SetLocalPosition({0, 0, 5});
    ground->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Whole(Texture2D::Solid(96, 16, 40, 160, 40, 255), {0, 0}, 1));
    SceneObject* label = world->CreateObject("label");
    label->GetTransform().SetLocalPosition({48, 40, 0});
    auto* text = label->AddComponent<TextMesh>();
    text->SetText("Plotwave");
    text->SetFontSize(16);
    text->SetCharacterSize(10);
    text->SetAnchor(TextAnchor::MiddleCenter);
    text->SetColor({1, 1, 1, 1});

    plotwave::testing::TempDir temp("text-mesh");
    std::filesystem::path file = temp / "scene.png";
    std::string error;
    ASSERT_TRUE(camera->SaveScreenshot(file, &error)) << error;
    RgbaImage image;
    ASSERT_TRUE(ReadPng(file, image, &error)) << error;
    ASSERT_EQ(image.width, 96);
    auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4]; };
    EXPECT_EQ(at(5, 5)[1], 160);  // the ground
    EXPECT_EQ(at(5, 60)[2], 204);  // the sky
    int white = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < 96; ++x)
            if (at(x, y)[0] > 200 && at(x, y)[1] > 200) ++white;
    EXPECT_GT(white, 40) << "the label drew almost nothing";
    std::filesystem::remove(file);
}
