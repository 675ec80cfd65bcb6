// The rounded-corners shader on the off-screen OpenGL ES device (skipped, saying why, where EGL cannot make a
// context): the corners of the image are cut off at the radius, the rest is drawn as the plain image.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/story/RoundedCorners.h"

namespace plotwave::ui {
namespace {

using platform::ClearMode;
using platform::Graphics;
using platform::GlDevice;
using platform::Input;
using platform::RenderDevice;
using platform::RenderPass;
using platform::RgbaImage;
using platform::SceneObject;
using platform::Screenshot;
using platform::ScopedWorld;
using platform::World;
namespace pui = platform::ui;

TEST(RoundedCornersPixelsTest, TheCornersAreCutAtTheRadius) {
    std::string why;
    std::unique_ptr<GlDevice> device = GlDevice::CreateOffscreen({64, 64}, &why);
    // Leaves before the global device is replaced, so a skipped test has nothing to restore.
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    RenderDevice* previous = Graphics::SetDevice(device.get());

    {
        ScopedWorld world;
        Input::Scoped input{std::make_shared<Input>()};
        Input::Current().SetScreenSize(64, 64);
        SceneObject* root = World::Current().CreateObject("UI");
        auto* canvas = root->AddComponent<pui::Canvas>();
        SceneObject* card = World::Current().CreateObject("Card", root);
        // Kept inactive while it is set up, so its components first become active with the final
        // size and radius.
        card->SetActive(false);
        pui::RectTransform& rect = pui::RectOf(*card);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition({8, 8});
        // Placed at (8, 8), the card covers 8 to 56 on both axes and leaves a border of 8 pixels
        // around it.
        rect.SetSizeDelta({48, 48});
        card->AddComponent<pui::Image>()->SetColor({1, 1, 1, 1});
        card->AddComponent<RoundedCorners>()->_radius = 16;
        card->SetActive(true);
        World::Current().Loop().Step(1.0 / 30);

        RenderPass clear;
        clear.clear = ClearMode::Color;
        clear.clearColor = {0, 0, 0, 1};
        // Clears to black before the canvas is drawn: the card is white, so the red channel alone
        // tells drawn from cut.
        device->Render(clear);
        canvas->Refresh();
        canvas->Draw(*device);
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(Screenshot::Capture(nullptr, image, &error)) << error;
        const auto red = [&](int x, int y) {
            // Four bytes per pixel, row by row, red first. Going by the probes' labels, y counts
            // from the bottom.
            return image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
        };
        struct Probe {
            int x, y;
            int value;
            const char* where;
        };
        // The bottom-left arc has its centre at (24, 24) and a radius of 16. The middle of pixel
        // (9, 9) lies about 20.5 away and is cut; that of (15, 15) lies about 12 away and is
        // drawn.
        const Probe probes[] = {
            {9, 9, 0, "the bottom-left corner, outside the arc"},
            {54, 54, 0, "the top-right corner, outside the arc"},
            {9, 54, 0, "the top-left corner"},
            {32, 32, 255, "the middle"},
            {9, 32, 255, "the left edge's middle"},
            {32, 9, 255, "the bottom edge's middle"},
            {15, 15, 255, "inside the arc near a corner"},
            {4, 32, 0, "outside the rectangle"},
        };
        for (const Probe& p : probes) EXPECT_NEAR(red(p.x, p.y), p.value, 8) << p.where;
    }
    // The inner scope has ended, so the world was destroyed while the GL device was still in
    // place. The device itself is released after this call, when it is no longer the current one.
    Graphics::SetDevice(previous);
}

}  // namespace
}  // namespace plotwave::ui
