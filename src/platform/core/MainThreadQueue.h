#pragma once
// Closures posted from any thread and run on the main thread, once per frame, in the order they were posted.
// A worker keeps the queue alive through `World::MainThreadShared()`; closures still queued when it is destroyed are
// dropped without running.

#include <functional>
#include <mutex>
#include <vector>

namespace plotwave::platform {

class MainThreadQueue {
public:
    MainThreadQueue();

    // Safe from any thread.
    void Post(std::function<void()> task);

    // Main thread: runs every closure posted before the call; closures they post run at the next drain.
    // A closure that throws is logged and skipped. Returns the number run.
    size_t Drain();

    size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace plotwave::platform
