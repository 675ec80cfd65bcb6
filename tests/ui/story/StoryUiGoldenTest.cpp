// The story UI drawn off-screen through OpenGL ES, showing a line and two choices (the second priced), compared
// with a stored picture within a small tolerance. It skips, saying why, only where EGL cannot create a context.
// PLOTWAVE_UPDATE_GOLDENS=1 rewrites the picture instead (look at it first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/GlDevice.h"
#include "platform/render/PngFile.h"
#include "platform/render/Screenshot.h"
#include "ui/story/StoryUiFixture.h"
#include "support/GoldenImage.h"

namespace plotwave::ui {
namespace {

struct StoryUiGoldenTest : test::StoryUiFixture {};

TEST_F(StoryUiGoldenTest, ALineAndTwoChoicesOnePricedMatchTheirPicture) {
    std::string why;
    auto gl = platform::GlDevice::CreateOffscreen({270, 480}, &why);
    if (!gl) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    platform::ScopedDevice scope(*gl);
    platform::Input::Current().SetScreenSize(270, 480);

    listener.prices = {{"gem", 5}};
    presenter->SetTextBoxVisible(true);
    presenter->SetText("Ann", "Which way now?");
    presenter->SkipTyping();
    presenter->AddChoice("To the park", "", "", [] {});
    presenter->AddChoice("To the harbour", "gem", "", [] {});
    ui->Frames(2);  // the canvas fits the new screen, the layouts settle

    platform::RenderPass clear;
    clear.clear = platform::ClearMode::Color;
    clear.clearColor = {0.2f, 0.3f, 0.4f, 1};
    gl->Render(clear);
    platform::ui::Canvas& canvas = *view->_canvas;
    canvas.Refresh();
    canvas.Draw(*gl);
    platform::RgbaImage image;
    std::string error;
    ASSERT_TRUE(platform::Screenshot::Capture(nullptr, image, &error)) << error;

    plotwave::testing::ExpectMatchesGolden(image, std::filesystem::path(PLOTWAVE_FIXTURES_DIR) / "ui/story/line-and-choices.png");
}

}  // namespace
}  // namespace plotwave::ui
