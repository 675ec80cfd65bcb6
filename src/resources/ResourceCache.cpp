#include "resources/ResourceCache.h"

#include <algorithm>

namespace plotwave::resources {

// One Load call: the number of reports still due and what to run at the end. A cancelled run (cache unloaded or
// destroyed) ignores its reports.
struct ResourceCache::LoadRun {
    ResourceCache* cache = nullptr;
    int remaining = 0;
    std::function<void()> onComplete;
};

std::vector<std::string> MakeKeys(std::string_view key, const std::vector<std::string>& extraKeys) {
    std::vector<std::string> keys;
    keys.reserve(1 + extraKeys.size());
    keys.emplace_back(key);
    keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
    return keys;
}

std::string MakeKey(const std::vector<std::string>& keys) {
    std::string key;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) key += '@';
        key += keys[i];
    }
    return key;
}

ResourceCache::~ResourceCache() {
    for (auto& run : runs_) run->cache = nullptr;
}

void ResourceCache::AddLoader(const std::vector<std::string>& keys, std::type_index loaderType,
                              ResourceLoaderFactory make) {
    if (loading_) return;
    std::string key = MakeKey(keys);
    if (key.empty() || entries_.count(key)) return;
    Entry entry;
    entry.keys = keys;
    entry.loader = make();
    entry.loaderType = loaderType;
    Put(key, std::move(entry));
}

void ResourceCache::SetCapacityFor(std::type_index loaderType, int capacity) {
    if (!CachingEnabled) return;
    if (!policies_) policies_ = std::make_unique<Policies>();
    (*policies_)[loaderType].capacity = capacity;
}

ResourceLoader* ResourceCache::FindLoader(const std::string& key) {
    if (key.empty() || loading_) return nullptr;
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (policies_) {
        auto policy = policies_->find(it->second.loaderType);
        if (policy != policies_->end()) Touch(policy->second, key);
    }
    it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.loader.get();
}

void ResourceCache::Touch(TypePolicy& policy, const std::string& key) {
    auto& keys = policy.keys;
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
        auto entry = entries_.find(key);
        if (entry == entries_.end() || !entry->second.loader) return;
        entry->second.inUse = true;
        keys.insert(keys.begin(), key);
    } else if (at != keys.begin()) {
        std::rotate(keys.begin(), at, at + 1);
    }
    if (policy.capacity >= 1 && keys.size() > static_cast<std::size_t>(policy.capacity)) {
        for (std::size_t i = static_cast<std::size_t>(policy.capacity); i < keys.size(); ++i) {
            auto entry = entries_.find(keys[i]);
            if (entry != entries_.end()) entry->second.inUse = false;
        }
        keys.resize(static_cast<std::size_t>(policy.capacity));
    }
}

void ResourceCache::Load(std::function<void()> onComplete) {
    if (entries_.empty()) {
        if (onComplete) onComplete();
        return;
    }
    loading_ = true;
    auto run = std::make_shared<LoadRun>();
    run->cache = this;
    run->remaining = static_cast<int>(entries_.size());
    run->onComplete = std::move(onComplete);
    runs_.push_back(run);

    // Each loader reports once at most; the last report ends the run.
    auto makeReport = [run]() {
        return [run, reported = std::make_shared<bool>(false)]() {
            if (*reported || !run->cache) return;
            *reported = true;
            if (--run->remaining > 0) return;
            ResourceCache* cache = run->cache;
            run->cache = nullptr;
            std::erase(cache->runs_, run);
            cache->loading_ = !cache->runs_.empty();
            auto done = std::move(run->onComplete);
            if (done) done();
        };
    };

    struct Step {
        std::vector<std::string> keys;
        std::shared_ptr<ResourceLoader> loader;
        bool alreadyLoaded;
    };
    std::vector<Step> steps;
    steps.reserve(order_.size());
    for (const auto& key : order_) {
        auto it = entries_.find(key);
        if (it == entries_.end()) continue;
        Entry& entry = it->second;
        steps.push_back(Step{entry.keys, entry.loader, entry.loaded});
        entry.loaded = true;  // set before the loader runs: a synchronous report may move or end this entry
    }
    for (auto& step : steps) {
        auto report = makeReport();
        if (step.alreadyLoaded || !step.loader) {
            report();
        } else {
            step.loader->Load(step.keys, report);
        }
    }
}

void ResourceCache::Unload() {
    for (auto& run : runs_) run->cache = nullptr;
    runs_.clear();
    loading_ = false;
    auto entries = std::move(entries_);
    entries_.clear();
    order_.clear();
    policies_.reset();
    for (auto& [key, entry] : entries)
        if (entry.loader) entry.loader->Unload();
}

void ResourceCache::TakeOver(ResourceCache* previous, bool keepInUse) {
    if (!previous || previous == this) return;
    if (keepInUse && previous->policies_) {
        for (const auto& key : previous->order_) {
            auto it = previous->entries_.find(key);
            if (it == previous->entries_.end() || !it->second.inUse) continue;
            Put(key, std::move(it->second));
            previous->entries_.erase(it);
        }
        policies_ = std::move(previous->policies_);
    }
    std::vector<std::string> keys = order_;
    for (const auto& key : keys) {
        auto it = previous->entries_.find(key);
        if (it == previous->entries_.end()) continue;
        Put(key, std::move(it->second));
        previous->entries_.erase(it);
    }
    previous->CompactOrder();
}

const ResourceCache::Entry* ResourceCache::Find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

const ResourceCache::TypePolicy* ResourceCache::Policy(std::type_index loaderType) const {
    if (!policies_) return nullptr;
    auto it = policies_->find(loaderType);
    return it == policies_->end() ? nullptr : &it->second;
}

void ResourceCache::Put(const std::string& key, Entry entry) {
    auto [it, inserted] = entries_.insert_or_assign(key, std::move(entry));
    if (inserted) order_.push_back(key);
}

void ResourceCache::CompactOrder() {
    std::erase_if(order_, [this](const std::string& key) { return !entries_.count(key); });
}

}  // namespace plotwave::resources
