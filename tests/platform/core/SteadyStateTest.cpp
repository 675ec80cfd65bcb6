// Counts heap allocations made while frames run, to keep the per-frame paths allocation-free once warmed up.
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace plotwave::platform;

namespace {

class Spinner : public Component {
protected:
    void Update() override { GetOwnerTransform().SetLocalEulerAngles({0, 0, angle += 1}); }
    void LateUpdate() override { sum += GetOwnerTransform().Position().x; }
    Transform& GetOwnerTransform() { return Owner().GetTransform(); }
    float angle = 0;
    float sum = 0;
};

Routine Ticker(int& n, bool& flag) {
    for (;;) {
        co_await NextFrame{};
        co_await WaitSeconds{0.05};
        co_await WaitUntil{[&flag] { return flag; }};
        co_await EndOfFrame{};
        ++n;
    }
}

}  // namespace

TEST(SteadyState, FramesAllocateNothingOnceWarm) {
    ScopedWorld world;
    int ticks = 0;
    bool flag = true;
    int polls = 0;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = world->CreateObject("spinner");
        world->CreateObject("child", o)->GetTransform().SetLocalPosition({1, 0, 0});
        o->AddComponent<Spinner>();
        o->AddComponent<Spinner>()->StartRoutine(Ticker(ticks, flag));
    }
    world->Loop().AddPoller([&] { ++polls; });
    for (int i = 0; i < 10; ++i) world->Loop().Step(1.0 / 30);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) world->Loop().Step(1.0 / 30);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(polls, 110);
}
