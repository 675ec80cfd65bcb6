#pragma once
// A small most-recently-used list with a capacity (below 1: no bound). Dropping an entry releases nothing.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <utility>

namespace plotwave::resources {

template <class T>
class LruCache {
public:
    explicit LruCache(int capacity) : capacity_(capacity) {}

    // An empty key is ignored; an entry with the same key is replaced and moves to the front.
    void Add(std::string_view key, T value) {
        if (key.empty()) return;
        Remove(key);
        entries_.emplace_front(std::string(key), std::move(value));
        if (capacity_ >= 1)
            while (entries_.size() > static_cast<std::size_t>(capacity_)) entries_.pop_back();
    }

    // The value (moved to the front), or the default T.
    T Get(std::string_view key) {
        if (key.empty()) return T{};
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().second;
            }
        }
        return T{};
    }

    void Clear() { entries_.clear(); }
    std::size_t Count() const { return entries_.size(); }
    // Keys, most recently used first (for tests and diagnostics).
    template <class F>
    void ForEachKey(F&& f) const {
        for (const auto& [key, value] : entries_) f(key);
    }

private:
    void Remove(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return;
            }
    }

    int capacity_;
    std::list<std::pair<std::string, T>> entries_;
};

}  // namespace plotwave::resources
