// A video node's first frame drawn by the off-screen OpenGL ES device through the engine video player: pixel
// goldens with a small tolerance. They skip, saying why, when EGL cannot create a context or no clip was made.
#include <gtest/gtest.h>

#include <array>

#include "platform/render/CameraView.h"
#include "platform/render/GlDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "scene2d/SceneTestSupport.h"
#include "scene2d/nodes/VideoNode.h"
#include "video/NativeVideoPlayer.h"
#include "video/VideoClips.h"

namespace plotwave::scene2d::test {
namespace {

using Rgba = std::array<int, 4>;

// Answers any key with its one loader, so a test changes the video by setting the loader's value,
// whatever path the description names.
class FileResources : public resources::IResourceSource {
public:
    std::unique_ptr<VideoDataLoader> loader = std::make_unique<VideoFileLoader>();

protected:
    resources::ResourceLoader* FindLoader(const std::string&) override { return loader.get(); }
};

class VideoNodeGlTest : public SceneFixture {
protected:
    // One context serves the whole suite. The pointer is released from its owner, so
    // TearDownTestSuite has to delete it; when creation fails it stays null and why_ holds the
    // reason.
    static void SetUpTestSuite() { device_ = platform::GlDevice::CreateOffscreen({64, 64}, &why_).release(); }
    static void TearDownTestSuite() {
        delete device_;
        device_ = nullptr;
    }
    void SetUp() override {
        if (!device_) GTEST_SKIP() << "EGL cannot create an OpenGL ES 3 context here: " << why_;
        previous_ = platform::Graphics::SetDevice(device_);
        // The orthographic size is half the visible height, so 32 shows 64 units. Centred on (32,
        // 32), the camera covers 0 to 64 on both axes, exactly the quad the test places.
        camera.orthographicSize = 32;  // one scene unit per pixel over the 64 x 64 screen
        camera.position = {32, 32, -10};
        camera.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        platform::SceneObject* handlers = world->CreateObject("video handlers");
        handler = handlers->AddComponent<VideoNode>();
        handler->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Video");
        video::NativeVideoPlayer::SetChoiceForTests(nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp as well, and then no device was installed
        // to put back.
        if (!device_) return;
        // The nodes go first, while the device their textures and meshes were made on is still the
        // current one.
        rig.reset();
        platform::Graphics::SetDevice(previous_);
        platform::Graphics::EndFrame();
    }
    // Four bytes per pixel, row after row: (16, 8) in a 64 wide shot starts at byte (8 * 64 + 16)
    // * 4 = 2112. Coordinates are not checked, so they must lie inside the picture.
    Rgba Pixel(const platform::RgbaImage& shot, int x, int y) {
        const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * static_cast<size_t>(shot.width) +
                                         static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Compares red, green and blue and leaves alpha out. The margin of 12 allows for the loss of
    // video coding and colour conversion.
    static void ExpectNear(Rgba actual, Rgba expected, const std::string& what) {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 12) << what << ": got " << actual[0] << "," << actual[1] << ","
                                                    << actual[2];
    }

    static platform::GlDevice* device_;
    static std::string why_;
    platform::RenderDevice* previous_ = nullptr;
    platform::CameraView camera;
    VideoNode* handler = nullptr;
    FileResources videos;
};

platform::GlDevice* VideoNodeGlTest::device_ = nullptr;
std::string VideoNodeGlTest::why_;

TEST_F(VideoNodeGlTest, TheFirstFrameIsDrawnUprightAndItsPackedAlphaCutsOut) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "orient.mp4");  // top half red, bottom half blue
    struct Case {
        SeparateAlpha layout;
        Rgba top, bottom;
    };
    const std::vector<Case> cases = {
        {SeparateAlpha::Interleaved, {255, 0, 0, 255}, {0, 0, 255, 255}},
        // The right half's red channel is the alpha: opaque red on top, blue with alpha 0 below (the grey shows).
        {SeparateAlpha::AlphaOnRight, {255, 0, 0, 255}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        auto data = std::make_shared<VideoData>();
        data->path = clip;
        videos.loader->value = data;
        auto d = std::make_shared<VideoNode::Description>();
        d->id = std::string("movie");
        d->path = std::string("movies/orient.mp4");
        d->layer = std::string("bg");
        d->w = 64;
        d->h = 64;
        d->separateAlpha = c.layout;
        auto* node = dynamic_cast<VideoNodeInstance*>(handler->Create(videos, d, *rig));
        ASSERT_NE(node, nullptr);
        // Drawing has to wait for the player: before it is ready there is no frame to capture.
        ASSERT_TRUE(video::testing::StepUntil(*world, [&] { return node->Player()->IsReady(); }));
        std::vector<platform::DrawItem> draws;
        platform::CollectDraws(*world, draws);
        camera.Render(draws);
        platform::RgbaImage shot;
        std::string error;
        ASSERT_TRUE(platform::Screenshot::Capture(nullptr, shot, &error)) << error;
        // Row 56 is the upper part, so rows count from the bottom. With AlphaOnRight the left half
        // of the video fills the whole quad, which puts x = 16 well inside its colours. The grey
        // expected below is the background, 0.5 * 255 rounded to 128.
        ExpectNear(Pixel(shot, 16, 56), c.top, "top");
        ExpectNear(Pixel(shot, 16, 8), c.bottom, "bottom");
        node->Destroy();
        // Destruction takes a few steps to finish; without them the old quad could still be
        // collected among the next case's draws.
        for (int i = 0; i < 5; ++i) world->Loop().Step(1.0 / 30);
    }
}

}  // namespace
}  // namespace plotwave::scene2d::test
