// A line of text drawn off-screen through OpenGL ES and compared with a stored picture.
// PLOTWAVE_UPDATE_GOLDENS=1 rewrites the stored picture instead (look at it before committing).
#include "platform/render/CameraView.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Screenshot.h"
#include "platform/text/TextMeshBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace plotwave::platform;

TEST(TextGoldenTest, ALineOfLatinAndJapaneseTextMatchesItsPicture) {
    std::string why;
    auto device = GlDevice::CreateOffscreen({128, 40}, &why);
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    ScopedDevice scope(*device);

    TextMeshSettings settings;
    settings.text = "Hi, あい!";
    settings.fontSize = 24;
    settings.characterSize = 10;  // one world unit per atlas pixel
    settings.anchor = TextAnchor::MiddleCenter;
    settings.color = {1, 0.9f, 0.5f, 1};
    TextMeshResult text = BuildTextMesh(settings);
    auto material = std::make_shared<Material>(ShaderCatalogue::Default().Find("Text/Default"));
    material->SetMainTexture(text.atlas);
    DrawItem item;
    item.path = "sign/text";
    item.kind = DrawKind::Text;
    item.world = Matrix4x4::Translate({64, 20, 0});
    item.mesh = text.mesh;
    item.material = material;

    CameraView camera;
    camera.orthographicSize = 20;
    camera.position = {64, 20, -10};
    camera.backgroundColor = {0.1f, 0.1f, 0.2f, 1};
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(Screenshot::CaptureCamera(camera, std::vector<DrawItem>{item}, image, &error)) << error;

    std::filesystem::path golden = std::filesystem::path(PLOTWAVE_FIXTURES_DIR) / "platform/text/text-line.png";
    if (const char* update = std::getenv("PLOTWAVE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(WritePng(golden, image, &error)) << error;
        GTEST_SKIP() << "golden written to " << golden;
    }
    RgbaImage expected;
    ASSERT_TRUE(ReadPng(golden, expected, &error)) << error;
    ASSERT_EQ(expected.width, image.width);
    ASSERT_EQ(expected.height, image.height);
    // A small tolerance for rasteriser differences: few pixels may differ noticeably, none by much.
    size_t differing = 0, inked = 0;
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(image.pixels[i + k] - expected.pixels[i + k]));
        if (d > 16) ++differing;
        worst = std::max(worst, d);
        if (image.pixels[i] > 128) ++inked;
    }
    EXPECT_LE(differing, image.pixels.size() / 4 / 100) << "pixels off by more than 16 (worst " << worst << ")";
    EXPECT_LE(worst, 96);
    EXPECT_GT(inked, 150u) << "the text drew almost nothing";
}
