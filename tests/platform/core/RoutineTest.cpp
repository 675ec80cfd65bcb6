#include "platform/core/Log.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace plotwave::platform;

namespace {

class Owner : public Component {};

// Counts live instances, to prove a stopped routine's frame (and its locals) is freed.
struct Tracker {
    static inline int alive = 0;
    Tracker() { ++alive; }
    ~Tracker() { --alive; }
};

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() {
        object = world->CreateObject("owner");
        owner = object->AddComponent<Owner>();
    }
    // Steps until `done` or `limit` frames; returns the frame count at which it became true (0: never).
    uint64_t StepUntil(const bool& done, int limit, double dt) {
        for (int i = 0; i < limit && !done; ++i) world->Loop().Step(dt);
        return done ? world->GetTime().FrameCount() : 0;
    }

    ScopedWorld world;
    SceneObject* object = nullptr;
    Owner* owner = nullptr;
};

Routine SetAfter(bool& flag, Routine wait) {
    co_await std::move(wait);
    flag = true;
}

Routine Seconds(double s) { co_await WaitSeconds{s}; }
Routine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame{};
}

}  // namespace

TEST_F(RoutineTest, WaitsResumeOnTheVirtualClock) {
    struct Case {
        const char* name;
        double seconds;
        float timeScale;
        double dt;
        uint64_t frame;  // the frame in which the routine ends
    };
    const Case cases[] = {
        {"0.25 s at 0.1 s frames", 0.25, 1.0f, 0.1, 3},
        {"0.3 s at 0.1 s frames (rounding)", 0.3, 1.0f, 0.1, 3},
        {"0 s still waits a frame", 0.0, 1.0f, 0.1, 1},
        {"scaled time: half speed doubles the wait", 0.25, 0.5f, 0.1, 5},
        {"frozen time never ends", 0.1, 0.0f, 0.1, 0},
    };
    for (const Case& c : cases) {
        ScopedWorld local;
        Owner* o = local->CreateObject("o")->AddComponent<Owner>();
        local->GetTime().SetTimeScale(c.timeScale);
        bool done = false;
        o->StartRoutine(SetAfter(done, Seconds(c.seconds)));
        uint64_t endedAt = 0;
        for (int i = 0; i < 20 && !done; ++i) {
            local->Loop().Step(c.dt);
            if (done) endedAt = local->GetTime().FrameCount();
        }
        EXPECT_EQ(endedAt, c.frame) << c.name;
    }
}

TEST_F(RoutineTest, RoutineRunsAtOnceUpToItsFirstWait) {
    std::vector<std::string> trace;
    owner->StartRoutine([](std::vector<std::string>& t) -> Routine {
        t.push_back("begin");
        co_await NextFrame{};
        t.push_back("frame");
        co_await NextFrame{};
        t.push_back("frame");
    }(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
    world->Loop().Step(0.1);
    world->Loop().Step(0.1);
    world->Loop().Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "frame", "frame"}));
    EXPECT_EQ(world->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilChecksAtOnceThenOncePerFrame) {
    int asked = 0;
    bool open = false;
    bool done = false;
    owner->StartRoutine(SetAfter(done, []( int& n, bool& flag) -> Routine {
        co_await WaitUntil{[&] {
            ++n;
            return flag;
        }};
    }(asked, open)));
    EXPECT_EQ(asked, 1);
    world->Loop().Step(0.1);
    world->Loop().Step(0.1);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(done);
    open = true;
    world->Loop().Step(0.1);
    EXPECT_TRUE(done);

    bool immediate = false;
    owner->StartRoutine(SetAfter(immediate, []() -> Routine { co_await WaitUntil{[] { return true; }}; }()));
    EXPECT_TRUE(immediate);  // already true: no frame is lost
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwner) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&, Owner&)> act;
        bool stops;
    };
    const Case cases[] = {
        {"object deactivated", [](SceneObject& o, Owner&) { o.SetActive(false); }, true},
        {"parent deactivated", [](SceneObject& o, Owner&) { o.Parent()->SetActive(false); }, true},
        {"component destroyed", [](SceneObject&, Owner& c) { c.Destroy(); }, true},
        {"object destroyed", [](SceneObject& o, Owner&) { o.Destroy(); }, true},
        {"all stopped", [](SceneObject&, Owner& c) { c.StopAllRoutines(); }, true},
        {"only the component disabled", [](SceneObject&, Owner& c) { c.SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        ScopedWorld local;
        SceneObject* parent = local->CreateObject("parent");
        SceneObject* o = local->CreateObject("o", parent);
        Ref<SceneObject> ro = o;  // o itself may be destroyed by the case
        Owner* component = o->AddComponent<Owner>();
        int ticks = 0;
        RoutineHandle h = component->StartRoutine([](int& n) -> Routine {
            Tracker keep;
            for (;;) {
                co_await NextFrame{};
                ++n;
            }
        }(ticks));
        local->Loop().Step(0.1);
        ASSERT_EQ(ticks, 1) << c.name;
        c.act(*o, *component);
        EXPECT_EQ(local->Routines().IsRunning(h), !c.stops) << c.name;
        local->Loop().Step(0.1);
        local->Loop().Step(0.1);
        EXPECT_EQ(ticks, c.stops ? 1 : 3) << c.name;
        if (c.stops) {
            EXPECT_EQ(Tracker::alive, 0) << c.name << ": the stopped routine's frame was not freed";
            // Reactivation does not bring a stopped routine back (the objects may be gone: use handles).
            if (ro) ro->SetActive(true);
            parent->SetActive(true);
            local->Loop().Step(0.1);
            EXPECT_EQ(ticks, 1) << c.name;
        }
    }
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, StopByHandleOnlyStopsThatRoutineOfThatOwner) {
    Owner* other = world->CreateObject("other")->AddComponent<Owner>();
    RoutineHandle a = owner->StartRoutine(Frames(100));
    RoutineHandle b = owner->StartRoutine(Frames(100));
    other->StopRoutine(a);  // not its routine
    EXPECT_TRUE(owner->IsRoutineRunning(a));
    owner->StopRoutine(a);
    owner->StopRoutine(a);
    owner->StopRoutine(RoutineHandle{});
    EXPECT_FALSE(owner->IsRoutineRunning(a));
    EXPECT_TRUE(owner->IsRoutineRunning(b));
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
    LogCapture log;
    object->SetActive(false);
    RoutineHandle h = owner->StartRoutine(Frames(1));
    EXPECT_FALSE(h);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Routines: cannot start a routine on inactive object 'owner'"), 1u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItNestedAndResumesTheCaller) {
    std::vector<std::string> trace;
    auto child = [](std::vector<std::string>& t) -> Routine {
        t.push_back("child begins");
        co_await NextFrame{};
        co_await NextFrame{};
        t.push_back("child ends");
    };
    owner->StartRoutine([](std::vector<std::string>& t, auto makeChild) -> Routine {
        t.push_back("parent begins");
        co_await makeChild(t);
        t.push_back("parent resumes");
        co_await makeChild(t);
        t.push_back("parent ends");
    }(trace, child));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins"}));
    world->Loop().Step(0.1);
    world->Loop().Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent resumes",
                                               "child begins"}));
    world->Loop().Step(0.1);
    world->Loop().Step(0.1);
    EXPECT_EQ(trace.back(), "parent ends");
    EXPECT_EQ(world->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ChildFailureReachesTheCallerAndUncaughtFailureIsLogged) {
    LogCapture log;
    std::string caught;
    owner->StartRoutine([](std::string& out) -> Routine {
        try {
            co_await []() -> Routine {
                co_await NextFrame{};
                throw std::runtime_error("child broke");
            }();
        } catch (const std::exception& e) {
            out = e.what();
        }
        co_await NextFrame{};
        throw std::runtime_error("parent broke");
    }(caught));
    world->Loop().Step(0.1);
    EXPECT_EQ(caught, "child broke");
    world->Loop().Step(0.1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Routines: a routine failed: parent broke"), 1u);
    EXPECT_EQ(world->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutineToEndOrStop) {
    RoutineHandle worker = owner->StartRoutine(Frames(3));
    bool done = false;
    owner->StartRoutine(SetAfter(done, [](RoutineHandle h) -> Routine { co_await h; }(worker)));
    EXPECT_EQ(StepUntil(done, 10, 0.1), 3u);  // the worker ends in frame 3; the waiter, resumed after it, sees that

    RoutineHandle forever = owner->StartRoutine(Frames(1000));
    bool released = false;
    owner->StartRoutine(SetAfter(released, [](RoutineHandle h) -> Routine { co_await h; }(forever)));
    world->Loop().Step(0.1);
    owner->StopRoutine(forever);
    world->Loop().Step(0.1);
    EXPECT_TRUE(released);
}

TEST_F(RoutineTest, EndOfFrameFromTheEndOfFramePhaseWaitsForTheNextFrame) {
    std::vector<uint64_t> frames;
    owner->StartRoutine([](std::vector<uint64_t>& f, World& w) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await EndOfFrame{};
            f.push_back(w.GetTime().FrameCount());
        }
    }(frames, *world));
    for (int i = 0; i < 4; ++i) world->Loop().Step(0.1);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(RoutineTest, RoutineHostRunsStopsAndIsRecreated) {
    RoutineHost::Stop(RoutineHandle{42});  // before any Run: creates the host, stops nothing
    Ref<RoutineHostComponent> host = &RoutineHost::Host();
    EXPECT_EQ(host->Owner().Name(), "");

    int ticks = 0;
    RoutineHandle h = RoutineHost::Run([](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    }(ticks));
    world->Loop().Step(0.1);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(RoutineHost::IsRunning(h));
    RoutineHost::Stop(h);
    world->Loop().Step(0.1);
    EXPECT_EQ(ticks, 1);

    host->Owner().Destroy();
    world->Loop().Step(0.1);
    EXPECT_TRUE(host == nullptr);
    RoutineHost::EnsureCreated();
    EXPECT_NE(&RoutineHost::Host(), nullptr);
    EXPECT_TRUE(Ref<RoutineHostComponent>(&RoutineHost::Host()) != host);
    {
        ScopedWorld other;  // a replaced world gets its own host
        EXPECT_EQ(&RoutineHost::Host().GetWorld(), &other.Get());
    }
    EXPECT_EQ(&RoutineHost::Host().GetWorld(), &world.Get());
}
