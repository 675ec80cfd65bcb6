// One reel on its own: the roll's schedule, its curves and where the symbols sit.
#include <cmath>

#include "minigames/jackpot/JackpotFixture.h"
#include "story/Ease.h"

namespace plotwave::minigames::jackpot::test {
namespace {

// 10 ms steps: whole milliseconds on the reel's schedule.
constexpr float kStep = 0.0101f;

TEST_F(JackpotFixture, RollToTwoLandsAtOneSecondSetsAtOnePointTwoAndStopsAtOnePointSix) {
    JackpotReel& reel = machine->Reel(0);
    reel.Reset();
    int setAt = -1;
    int step = 0;
    reel.RollTo(2, [&] { setAt = step; });
    EXPECT_EQ(reel.Target(), 2);
    EXPECT_EQ(reel.Speed(), 0.0f);
    for (step = 1; step <= 50; ++step) reel.Update(kStep);
    const float half = story::Ease(story::EaseType::OutElastic, 0.001f * 500.0f);
    // The roll covers one whole loop plus the 0.5 of the target, hence 1.5 here. The product can
    // pass 1, so it is wrapped before it is compared.
    EXPECT_FLOAT_EQ(reel.Position(), LoopFraction(1.5f * half)) << "the OutElastic curve of the timeline";
    for (; step <= 100; ++step) reel.Update(kStep);
    EXPECT_NEAR(reel.Position(), 0.5f, 1e-3f) << "the OutElastic curve ends a hair above 1";
    for (; step <= 150; ++step) reel.Update(kStep);
    EXPECT_EQ(setAt, 120) << "onSet at 1.2 s";
    EXPECT_TRUE(reel.IsRolling());
    for (; step <= 160; ++step) reel.Update(kStep);
    EXPECT_FALSE(reel.IsRolling()) << "stopped after 1.6 s";
    EXPECT_NEAR(reel.Pulse(), 1.0f, 1e-3f);
}

TEST_F(JackpotFixture, TheCentreSymbolIsTheOneAtPositionTimesCountAndPulses) {
    JackpotReel& reel = machine->Reel(1);
    reel.Reset();
    reel.RollTo(3, nullptr);
    for (int step = 1; step <= 110; ++step) reel.Update(kStep);  // landed, pulsing up
    const float width = 180;                                       // the layout's reel width
    ASSERT_NEAR(reel.Position(), 0.75f, 1e-3f);
    const float pulse = reel.Pulse();
    EXPECT_GT(pulse, 1.0f);
    for (size_t i = 0; i < reel.SymbolCount(); ++i) {
        const platform::ui::RectTransform& rect = reel.Symbol(i)->Rect();
        // The four symbols share a strip of 180 * 4 * 0.8 = 576, centred on 0. At position 0.75
        // symbol 3 gives LoopFraction(0.5) - 0.5 = 0, and symbol 2 gives 0.25 - 0.5 = -0.25, or
        // -144. The reel's own position goes in, not 0.75, because symbol 1 lies right at the
        // wrap, where a hair of difference swaps the ends.
        const float expectedY = width * 4 * 0.8f * (LoopFraction(static_cast<float>(i) / 4 - reel.Position() + 0.5f) - 0.5f);
        EXPECT_NEAR(rect.AnchoredPosition().y, expectedY, 1e-3f) << "symbol " << i;
        const float scale = 0.7f * width / 64 * (i == 3 ? pulse : 1.0f);
        EXPECT_NEAR(rect.LocalScale().x, scale, 1e-4f) << "symbol " << i;
    }
    EXPECT_NEAR(reel.Symbol(3)->Rect().AnchoredPosition().y, 0, 1) << "symbol 3 at the centre";
    EXPECT_FALSE(reel.Symbol(0)->raycastTarget);
}

TEST_F(JackpotFixture, AFreeSpinLoopsAtItsSpeedAndResetGoesBackToTheStart) {
    JackpotReel& reel = machine->Reel(2);
    reel.SetSpeed(1.0f);
    reel.Update(0.25f);
    reel.Update(1.0f);
    // 0.25 s and 1 s at one loop per second add up to 1.25 loops, of which 0.25 stays.
    EXPECT_NEAR(reel.Position(), 0.25f, 1e-5f) << "one loop per second wraps around";
    EXPECT_EQ(reel.Target(), -1);
    reel.Reset();
    EXPECT_EQ(reel.Position(), 0.0f);
    EXPECT_EQ(reel.Speed(), 0.0f);
    EXPECT_EQ(reel.Target(), -1);
    EXPECT_FALSE(reel.IsRolling());
}

}  // namespace
}  // namespace plotwave::minigames::jackpot::test
