// The routine host as the app's plain objects use it: routines started and stopped from inside a running one.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"

namespace plotwave::app {
namespace {

using platform::NextFrame;
using platform::Routine;
using platform::RoutineHandle;
using platform::RoutineHost;
using platform::World;

Routine Ticker(std::vector<int>* ticks, int id) {
    for (;;) {
        ticks->push_back(id);
        co_await NextFrame{};
    }
}

Routine Starter(std::vector<int>* ticks, RoutineHandle* victim, RoutineHandle* started) {
    co_await NextFrame{};
    RoutineHost::Stop(*victim);                   // stops a routine of the same host mid-frame
    *started = RoutineHost::Run(Ticker(ticks, 2));  // and starts another, which runs at once
}

TEST(RoutineHostUse, RunAndStopFromInsideARunningRoutine) {
    platform::ScopedWorld world;
    std::vector<int> ticks;
    RoutineHandle victim = RoutineHost::Run(Ticker(&ticks, 1));
    RoutineHandle started;
    RoutineHost::Run(Starter(&ticks, &victim, &started));
    for (int f = 0; f < 3; ++f) World::Current().Loop().Step(0.03);
    EXPECT_FALSE(RoutineHost::IsRunning(victim));
    EXPECT_TRUE(RoutineHost::IsRunning(started));
    // After the stop, the stopped ticker never runs again.
    ASSERT_FALSE(ticks.empty());
    auto firstTwo = std::find(ticks.begin(), ticks.end(), 2);
    EXPECT_EQ(std::find(firstTwo, ticks.end(), 1), ticks.end());
    EXPECT_EQ(ticks.back(), 2);
    EXPECT_GE(std::count(ticks.begin(), ticks.end(), 2), 2);
    World::Current().Destroy(&RoutineHost::Host().Owner());  // a destroyed host object is made again on next use
    World::Current().Loop().Step(0.03);
    std::vector<int> later;
    RoutineHandle again = RoutineHost::Run(Ticker(&later, 3));
    EXPECT_TRUE(RoutineHost::IsRunning(again));
    EXPECT_EQ(later, (std::vector<int>{3}));
}

}  // namespace
}  // namespace plotwave::app
