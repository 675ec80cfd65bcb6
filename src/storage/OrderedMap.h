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
    void reserve(size_t n) { items_.reserve(n); }

    // Adds a new key at the end; false (and no change) when the key is already present.
    bool Insert(K key, V value) {
        if (FindIndex(key) != kNone) return false;
        items_.emplace_back(std::move(key), std::move(value));
        Indexed(items_.size() - 1);
        return true;
    }

    // The value under `key`, added at the end (default-constructed) when missing.
    V& operator[](const K& key) {
        size_t i = FindIndex(key);
        if (i != kNone) return items_[i].second;
        items_.emplace_back(key, V{});
        Indexed(items_.size() - 1);
        return items_.back().second;
    }

    V* Find(const K& key) {
        size_t i = FindIndex(key);
        return i == kNone ? nullptr : &items_[i].second;
    }
    const V* Find(const K& key) const {
        size_t i = FindIndex(key);
        return i == kNone ? nullptr : &items_[i].second;
    }
    bool Contains(const K& key) const { return FindIndex(key) != kNone; }

    // Removes `key`, keeping the order of the others; false when it was not present.
    bool Erase(const K& key) {
        size_t pos = FindIndex(key);
        if (pos == kNone) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
        index_.clear();
        if (items_.size() > kLinear)
            for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
        return true;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.items_ == b.items_; }

private:
    // Small maps (most stored ones) are searched in order; larger ones keep a hash index.
    static constexpr size_t kLinear = 8;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t FindIndex(const K& key) const {
        if (items_.size() <= kLinear) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].first == key) return i;
            return kNone;
        }
        auto it = index_.find(key);
        return it == index_.end() ? kNone : it->second;
    }
    // Keeps the index in step after item `i` was appended.
    void Indexed(size_t i) {
        if (items_.size() <= kLinear) return;
        if (index_.empty())
            for (size_t k = 0; k < items_.size(); ++k) index_.emplace(items_[k].first, k);
        else index_.emplace(items_[i].first, i);
    }

    std::vector<value_type> items_;
    std::unordered_map<K, size_t> index_;
};

}  // namespace plotwave::storage
