// The machine with the shipped pictures drawn off-screen through OpenGL ES in the middle of a win (the chest open,
// the points counting up) and compared with a stored picture within a small tolerance. It skips, saying why, only
// where EGL cannot create a context. PLOTWAVE_UPDATE_GOLDENS=1 rewrites the picture instead (look at it first).
#include <cstdlib>

#include "minigames/jackpot/JackpotFixture.h"
#include "platform/render/GlDevice.h"
#include "platform/render/PngFile.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Canvas.h"
#include "support/GoldenImage.h"

namespace plotwave::minigames::jackpot::test {
namespace {

class JackpotGoldenTest : public JackpotFixture {
protected:
    void SetUp() override {}
};

TEST_F(JackpotGoldenTest, TheMachineMidWinMatchesItsPicture) {
    std::string why;
    auto device = platform::GlDevice::CreateOffscreen({180, 320}, &why);
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    platform::ScopedDevice scope(*device);
    platform::Input::Current().SetScreenSize(180, 320);

    JackpotContent content =
        LoadJackpotContent(std::filesystem::path(PLOTWAVE_SOURCE_DIR) / "assets", std::make_shared<platform::AudioMixer>());
    JackpotContent sounds = Content(2);
    content.bgmSource = std::move(sounds.bgmSource);
    content.sfxSource = std::move(sounds.sfxSource);
    machine = Build(std::move(content));
    ASSERT_NE(machine, nullptr);
    machine->SetPoints(480);
    Ready();
    Spin(25, "seven");
    ASSERT_TRUE(FramesUntil([&] { return machine->MachineTimeline().CurrentTimeMs() >= 12650; }));
    ASSERT_TRUE(Shown("ChestOpened"));
    ASSERT_TRUE(Shown("WinPoints"));

    platform::RenderPass clear;
    clear.clear = platform::ClearMode::Color;
    clear.clearColor = {0, 0, 0, 1};
    device->Render(clear);
    platform::ui::Canvas& canvas = machine->MachineCanvas();
    canvas.Refresh();
    canvas.Draw(*device);
    platform::RgbaImage image;
    std::string error;
    ASSERT_TRUE(platform::Screenshot::Capture(nullptr, image, &error)) << error;

    plotwave::testing::ExpectMatchesGolden(image, std::filesystem::path(PLOTWAVE_FIXTURES_DIR) / "minigames/jackpot/machine-mid-win.png");
}

}  // namespace
}  // namespace plotwave::minigames::jackpot::test
