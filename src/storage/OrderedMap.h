#pragma once
// A hash map that enumerates in insertion order. Stored dictionaries are written in their enumeration
// order, so this keeps files deterministic and in the order the entries were added.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plotwave::storage {

template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items) Insert(item.first, item.second);
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    void clear() {
        items_.clear();
        index_.clear();
    }
    void reserve(size_t n) {
        items_.reserve(n);
        index_.reserve(n);
    }

    // Adds a new key at the end; false (and no change) when the key is already present.
    bool Insert(K key, V value) {
        auto [it, added] = index_.try_emplace(key, items_.size());
        if (!added) return false;
        items_.emplace_back(std::move(key), std::move(value));
        return true;
    }

    // The value under `key`, added at the end (default-constructed) when missing.
    V& operator[](const K& key) {
        auto [it, added] = index_.try_emplace(key, items_.size());
        if (added) items_.emplace_back(key, V{});
        return items_[it->second].second;
    }

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    // Removes `key`, keeping the order of the others; false when it was not present.
    bool Erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        size_t pos = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
        for (size_t i = pos; i < items_.size(); ++i) index_[items_[i].first] = i;
        return true;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.items_ == b.items_; }

private:
    std::vector<value_type> items_;
    std::unordered_map<K, size_t> index_;
};

}  // namespace plotwave::storage
