// A line of text drawn off-screen through OpenGL ES and compared with a stored picture.
// PLOTWAVE_UPDATE_GOLDENS=1 rewrites the stored picture instead (look at it before committing).
#include "platform/render/CameraView.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Screenshot.h"
#include "platform/text/TextMeshBuilder.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace plotwave::platform;

TEST(TextGoldenTest, ALineOfLatinAndJapaneseTextMatchesItsPicture) {
    std::string why;
    auto device = GlDevice::CreateOffscreen({128, 40}, &why);
    // Without a graphics context the test is skipped, not failed, so machines that cannot create
    // one still pass the suite.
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
    // The middle of the 128 x 40 picture. The text is anchored at its centre and the camera looks
    // at the same point, so the line sits in the middle of the image.
    item.world = Matrix4x4::Translate({64, 20, 0});
    item.mesh = text.mesh;
    item.material = material;

    CameraView camera;
    // Half the view's height: 40 units over 40 pixels, so one atlas pixel covers one picture
    // pixel.
    camera.orthographicSize = 20;
    camera.position = {64, 20, -10};
    camera.backgroundColor = {0.1f, 0.1f, 0.2f, 1};
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(Screenshot::CaptureCamera(camera, std::vector<DrawItem>{item}, image, &error)) << error;

    plotwave::testing::ExpectMatchesGolden(image, std::filesystem::path(PLOTWAVE_FIXTURES_DIR) / "platform/text/text-line.png");
    size_t inked = 0;
    // Steps through the RGBA bytes and reads red, which is about 26 in the background and 255 in
    // the text. Values above 128 are therefore pixels roughly half covered or more. This count
    // catches a blank picture even if the stored one is blank too.
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        if (image.pixels[i] > 128) ++inked;
    EXPECT_GT(inked, 150u) << "the text drew almost nothing";
}
