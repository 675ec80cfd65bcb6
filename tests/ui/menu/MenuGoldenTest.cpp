// The main menu and the shop's rubies tab drawn off-screen through OpenGL ES and compared with stored pictures
// within a small tolerance. They skip, saying why, only where EGL cannot create a context.
// PLOTWAVE_UPDATE_GOLDENS=1 rewrites the pictures instead (look at them first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MenuStage.h"
#include "platform/render/GlDevice.h"
#include "platform/render/PngFile.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Canvas.h"
#include "support/GoldenImage.h"

namespace plotwave::ui {
namespace {

struct MenuGolden : testing::MenuStage {
    void ExpectPicture(const std::string& name, const std::function<void()>& arrange) {
        std::string why;
        auto device = platform::GlDevice::CreateOffscreen({180, 320}, &why);
        // GTEST_SKIP and ASSERT_TRUE return from this function only, not from the test that called
        // it. It must therefore return void, and a test should do nothing after calling it.
        if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
        platform::ScopedDevice scope(*device);
        platform::Input::Current().SetScreenSize(180, 320);
        // Runs only once the device is current and the screen size is set, so whatever the
        // callback builds is laid out for 180 by 320.
        arrange();
        ui.Frames(2);

        platform::RenderPass clear;
        // An opaque black start gives every pixel the canvas leaves untouched a fixed colour to
        // compare.
        clear.clear = platform::ClearMode::Color;
        clear.clearColor = {0, 0, 0, 1};
        device->Render(clear);
        platform::ui::Canvas& canvas = *hub->Owner().GetComponent<platform::ui::Canvas>();
        canvas.Refresh();
        canvas.Draw(*device);
        platform::RgbaImage image;
        std::string error;
        ASSERT_TRUE(platform::Screenshot::Capture(nullptr, image, &error)) << error;

        plotwave::testing::ExpectMatchesGolden(image, std::filesystem::path(PLOTWAVE_FIXTURES_DIR) / "ui/menu" / (name + ".png"));
    }
};

TEST_F(MenuGolden, TheMainMenuMatchesItsPicture) {
    ExpectPicture("main-menu", [&] {
        for (ButtonID id : {ButtonID::Restart, ButtonID::Shop, ButtonID::Profile, ButtonID::Settings, ButtonID::Minigame,
                            ButtonID::Facebook, ButtonID::Twitter})
            hub->SetMainMenuButton(id, [] {}, id == ButtonID::Minigame);
        // A null action hides a button, so the picture does not depend on which buttons the layout
        // shows by default.
        for (ButtonID id : {ButtonID::Seasons, ButtonID::MoreStories, ButtonID::Instagram, ButtonID::VKGroup})
            hub->SetMainMenuButton(id, nullptr);
        hub->ShowMainMenu();
    });
}

TEST_F(MenuGolden, TheShopsRubiesTabMatchesItsPicture) {
    ExpectPicture("shop-rubies", [&] {
        std::vector<ShopEntry> entries;
        // The entries run from "$1.99" with 10 to "$4.99" with 40. The flag is true for the third
        // alone, so both of its values are in the picture.
        for (int i = 0; i < 4; ++i)
            entries.push_back({ShopTab::Rubies, ShopCurrency::Rubies, "$" + std::to_string(i + 1) + ".99", (i + 1) * 10, i == 2, [] {}});
        hub->SetRubies(25);
        hub->ShowShop(ShopTab::Rubies);
        ui.Frame();
        // Set after the shop has opened and had a frame, so the picture covers filling a panel
        // that is already showing.
        hub->SetShopEntries(entries, nullptr);
    });
}

}  // namespace
}  // namespace plotwave::ui
