#pragma once
// A bounded queue between exactly one producer thread and one consumer thread, without locks or allocation after
// construction. The mixer's command queue and a streaming clip's sample ring are built on it.

#include <atomic>
#include <cstddef>
#include <vector>

namespace plotwave::platform {

template <class T>
class SpscQueue {
public:
    // Holds up to `capacity` items (at least 1).
    explicit SpscQueue(std::size_t capacity) : items_(capacity + 1) {}
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer: false, and nothing queued, when full.
    bool Push(const T& item) {
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t next = Next(write);
        if (next == read_.load(std::memory_order_acquire)) return false;
        items_[write] = item;
        write_.store(next, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty.
    bool Pop(T& item) {
        const std::size_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        item = items_[read];
        read_.store(Next(read), std::memory_order_release);
        return true;
    }
    // Either side: a snapshot, exact only on the consumer side for the items it may pop.
    std::size_t Size() const {
        const std::size_t write = write_.load(std::memory_order_acquire);
        const std::size_t read = read_.load(std::memory_order_acquire);
        return write >= read ? write - read : write + items_.size() - read;
    }
    std::size_t Capacity() const { return items_.size() - 1; }

private:
    std::size_t Next(std::size_t index) const { return index + 1 == items_.size() ? 0 : index + 1; }

    std::vector<T> items_;
    alignas(64) std::atomic<std::size_t> write_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace plotwave::platform
