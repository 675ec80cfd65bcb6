// The engine video player's pictures: several threads convert them at once, and every frame still reaches the
// texture once, in the clip's order.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/video/VideoPlayer.h"
#include "video/VideoClips.h"

namespace plotwave::platform {
namespace {

using video::testing::StepUntil;

TEST(VideoPlayerTest, EveryFrameIsShownOnceInTheClipsOrder) {
    PLOTWAVE_CLIP_OR_SKIP(clip, "hd.mp4");  // 60 pictures, 30 a second
    constexpr double kFrame = 1.0 / 30;
    ScopedWorld world;
    for (bool loop : {false, true}) {
        VideoPlayer* player = world->CreateObject("video")->AddComponent<VideoPlayer>();
        player->url = clip;
        player->isLooping = loop;
        player->playOnAwake = false;
        player->Prepare();
        ASSERT_TRUE(StepUntil(*world, [player] { return player->IsPrepared(); }));
        player->Play();
        std::vector<double> shown{player->Time()};
        // A pass and a half when looping: the second pass starts from the first picture again.
        const int steps = loop ? 89 : 59;
        for (int step = 0; step < steps; ++step) {
            ASSERT_TRUE(StepUntil(*world, [player] { return player->QueuedFrames() > 0 || player->Ended(); }));
            world->Loop().Step(kFrame);
            shown.push_back(player->Time());
        }
        for (size_t i = 0; i < shown.size(); ++i)
            ASSERT_NEAR(shown[i], static_cast<double>(i % 60) * kFrame, 1e-3) << "step " << i << ", loop " << loop;
        EXPECT_EQ(player->FramesShown(), static_cast<uint64_t>(steps + 1));
        player->Stop();
    }
}

}  // namespace
}  // namespace plotwave::platform
