#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace plotwave::platform;

TEST(MainThreadQueue, ClosuresFromOtherThreadsRunOnTheMainThreadInPostOrder) {
    ScopedWorld world;
    std::shared_ptr<MainThreadQueue> queue = world->MainThreadShared();
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
    bool allOnMain = true;

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue->Post([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    seen[t].push_back(i);
                });
            }
        });
    }
    // The main thread keeps stepping while the workers post; nothing waits on them until they are done.
    for (int frame = 0; frame < 1000; ++frame) world->Loop().Step(1.0 / 30);
    for (auto& w : workers) w.join();
    world->Loop().Step(1.0 / 30);

    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(MainThreadQueue, DrainsOncePerFrameBeforeTheUpdates) {
    ScopedWorld world;
    std::vector<std::string> trace;
    struct Recorder : Component {
        std::vector<std::string>* trace = nullptr;
        void Update() override { trace->push_back("update"); }
    };
    world->CreateObject("r")->AddComponent<Recorder>()->trace = &trace;
    MainThreadQueue& queue = world->MainThread();
    queue.Post([&] {
        trace.push_back("posted");
        queue.Post([&] { trace.push_back("posted while draining"); });
    });
    world->Loop().Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"posted", "update"}));
    world->Loop().Step(0.1);
    EXPECT_EQ(trace.back(), "update");
    EXPECT_EQ(trace[2], "posted while draining");
}

TEST(MainThreadQueue, ThrowingClosureIsLoggedAndTheRestRun) {
    LogCapture log;
    MainThreadQueue queue;
    int ran = 0;
    queue.Post([] { throw std::runtime_error("bad"); });
    queue.Post([&] { ++ran; });
    queue.Post({});  // an empty closure is ignored
    EXPECT_EQ(queue.PendingCount(), 2u);
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "MainThread: a posted task failed: bad"), 1u);
}
