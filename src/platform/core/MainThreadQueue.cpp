#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <exception>
#include <string>

namespace plotwave::platform {

MainThreadQueue::MainThreadQueue() {
    pending_.reserve(64);
    running_.reserve(64);
}

void MainThreadQueue::Post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        pending_.swap(running_);
    }
    size_t count = running_.size();
    for (auto& task : running_) {
        try {
            task();
        } catch (...) {
            Log::Exception("MainThread: a posted task failed");
        }
    }
    running_.clear();
    return count;
}

size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace plotwave::platform
