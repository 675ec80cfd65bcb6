// The batched renderer drawn by OpenGL ES off screen: quads placed, turned and tinted from the uniform arrays.
// Skips, saying why, only when EGL cannot create a context on this machine.
#include <gtest/gtest.h>

#include <array>
#include <numbers>

#include "ParticleFakes.h"
#include "particles/ShaderUniformRendrer.h"
#include "platform/core/World.h"
#include "platform/render/CameraView.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Screenshot.h"

using namespace plotwave::particles;
using namespace plotwave::particles::testing;
using namespace plotwave::platform;

namespace {

using Rgba = std::array<int, 4>;

// Pixels are stored row by row with four bytes each. In a 64-wide image, (16, 32) starts at byte
// (32 * 64 + 16) * 4 = 8256. Both coordinates must lie inside the image, as nothing here checks
// them.
Rgba At(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(Rgba actual, Rgba expected, int tolerance, const char* where) {
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance)
            << where << ": got " << actual[0] << "," << actual[1] << "," << actual[2] << "," << actual[3];
    }
}

}  // namespace

TEST(ParticleGl, ASmallEffectDrawsEachParticleAtItsPlaceTurnedAndTinted) {
    std::string why;
    std::unique_ptr<GlDevice> device = GlDevice::CreateOffscreen({64, 64}, &why);
    // The skip returns from the test, so the code below can rely on a device.
    if (!device) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why;
    ScopedDevice scope(*device);
    ScopedWorld world;
    CameraView camera;
    // The orthographic size is half the view's height: 64 pixels show 2 * 32 units. With the
    // camera centred on (32, 32), world coordinates equal pixel coordinates, which is why the
    // samples below reuse the particles' positions.
    camera.orthographicSize = 32;  // one world unit per pixel
    camera.position = {32, 32, -10};
    camera.backgroundColor = {0, 0, 0, 1};

    auto* renderer = world->CreateObject("particles")->AddComponent<ShaderUniformRendrer>();
    renderer->Initialize(Texture2D::Solid(4, 4, 255, 128, 0, 255));
    ScriptedRandom random;
    BundleData::Emitter emitter;
    std::vector<Particle> particles;
    for (int i = 0; i < 2; ++i) {
        Particle p(emitter, std::make_shared<FakeSprite>(), random);  // a 10 x 20 quad
        // Begin is not called on these particles, so the test sets the size, position, rotation
        // and colour that it depends on.
        p.size = {1, 1};
        particles.push_back(std::move(p));
    }
    particles[0].position = {16, 32};
    particles[1].position = {48, 32};
    particles[1].rotation = std::numbers::pi_v<float> / 2;  // now 20 wide, 10 high
    // The tint multiplies the texture: (255, 128, 0) times (0, 1, 0) gives (0, 128, 0).
    particles[1].colour = {0, 1, 0, 1};
    renderer->UpdateParticles(particles);
    // The renderer only queues its draws; the camera turns them into pixels. The frame must
    // therefore be ended after this call, not before.
    camera.Render(Graphics::FrameDraws());
    Graphics::EndFrame();

    RgbaImage image;
    ASSERT_TRUE(Screenshot::Capture(nullptr, image, &why)) << why;
    ExpectNear(At(image, 16, 32), {255, 128, 0, 255}, 2, "first particle");
    ExpectNear(At(image, 16, 40), {255, 128, 0, 255}, 2, "first particle, 8 up");
    // The quad reaches 5 pixels sideways and 10 up from its centre, so 8 up is inside it and 8
    // right is background. For the turned quad it is the other way round. Background samples allow
    // no tolerance, since nothing may have touched them.
    ExpectNear(At(image, 24, 32), {0, 0, 0, 255}, 0, "right of the first particle");
    ExpectNear(At(image, 56, 32), {0, 128, 0, 255}, 2, "turned particle, 8 right");
    ExpectNear(At(image, 48, 40), {0, 0, 0, 255}, 0, "above the turned particle");
}
