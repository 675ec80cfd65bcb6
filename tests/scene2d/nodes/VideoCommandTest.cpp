// The story's video command through the scene module: its file requested in Preload, a video node across the scene
// on an object of its own, and that object gone with the next state.

#include <gtest/gtest.h>

#include "scene2d/SceneModuleSupport.h"
#include "scene2d/nodes/VideoNode.h"
#include "video/FakeVideoBackend.h"
#include "video/NativeVideoPlayer.h"

namespace plotwave::scene2d::test {
namespace {

using video::NativeVideoPlayer;

std::shared_ptr<cmd::Video> Movie(std::string layer = "bg", std::string path = "images/pattern-8x8.jpg") {
    auto c = At<cmd::Video>(0);
    c->path = std::move(path);  // any local file: the fake back-end plays it
    c->layer = std::move(layer);
    return c;
}

class VideoCommandTest : public LoadingSceneModuleFixture {
protected:
    VideoCommandTest() {
        handler = world->CreateObject("video handlers")->AddComponent<VideoNode>();
        handler->_shader = platform::ShaderCatalogue::Default().Find("Scene2D/Video");
        NativeVideoPlayer::SetChoiceForTests([this] { return std::make_unique<video::testing::FakeBackend>(script); });
        StartChapter({{"bg", 1}, {"fg", 1}}, {Group("prop", {Leaf("prop-body")})});
    }
    ~VideoCommandTest() override {
        module->ApplyLayers(std::nullopt);  // the nodes and their players go while the script is still here
        for (int i = 0; i < 5; ++i) world->Loop().Step(1.0 / 30);
        NativeVideoPlayer::SetChoiceForTests(nullptr);
    }
    std::vector<scene2d::SceneObject*> VideoObjects() { return ObjectsNamed("video_"); }
    static VideoNodeInstance* NodeOf(scene2d::SceneObject& object) { return FirstNode<VideoNodeInstance>(object); }

    video::testing::Script script;
    VideoNode* handler = nullptr;
};

TEST_F(VideoCommandTest, PreloadRequestsTheFileOnceAndNothingWithoutAPath) {
    RecordingRequests requests;
    module->Preload({Movie(), Movie("fg"), Movie("bg", "")}, requests);
    EXPECT_EQ(requests.keys, (std::vector<std::string>{"images/pattern-8x8.jpg", "images/pattern-8x8.jpg"}));
}

TEST_F(VideoCommandTest, AVideoSpansTheSceneInFrontUntilTheNextState) {
    Play({Add("P", "prop"), Movie()});
    std::vector<scene2d::SceneObject*> objects = VideoObjects();
    ASSERT_EQ(objects.size(), 1u);
    VideoNodeInstance* node = NodeOf(*objects[0]);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->QuadObject(), nullptr);
    EXPECT_EQ(node->QuadObject()->Parent(), objects[0]->Root().TryGetLayer("bg"));
    EXPECT_GT(objects[0]->orderKey, module->FindObject("P")->orderKey) << "in front of what the state added";

    Play({Add("P", "prop")});
    EXPECT_TRUE(VideoObjects().empty());
    EXPECT_NE(module->FindObject("P"), nullptr);
}

TEST_F(VideoCommandTest, AMissingFileOrLayerShowsNothing) {
    Play({Movie("nowhere"), Movie("bg", "movies/missing.mp4")});
    std::vector<scene2d::SceneObject*> objects = VideoObjects();
    ASSERT_EQ(objects.size(), 2u) << "the objects stay, empty, until the next state";
    EXPECT_EQ(NodeOf(*objects[0]), nullptr);
    EXPECT_EQ(NodeOf(*objects[1]), nullptr);
    Play({});
    EXPECT_TRUE(VideoObjects().empty());
}

}  // namespace
}  // namespace plotwave::scene2d::test
