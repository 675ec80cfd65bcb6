#pragma once
// The resources of one prepared story state: one typed loader per key, requested through IResourceRequests while
// the state is prepared, loaded together, and read through IResourceSource. The next state's cache takes over what
// it still needs (and the recently used resources of loader types with a capacity); the rest is released.
//
// Calling order for a state: new cache; every module's preload into it; TakeOver(previous, true) when the resource
// provider is unchanged (else previous.Unload()); Load; reads; previous.Unload().

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "resources/IResourceRequests.h"
#include "resources/IResourceSource.h"

namespace plotwave::resources {

class ResourceCache final : public IResourceRequests, public IResourceSource {
public:
    struct Entry {
        std::vector<std::string> keys;  // as requested
        bool loaded = false;            // loading was started
        bool inUse = false;             // held in its type's most-recently-used list
        std::shared_ptr<ResourceLoader> loader;
        std::type_index loaderType = typeid(void);
    };

    struct TypePolicy {
        int capacity = 0;               // below 1: no bound
        std::vector<std::string> keys;  // most recently used first
    };

    // Gates SetCapacity (and the parsed-skeleton cache of the DragonBones node kind). Nothing clears it.
    static inline bool CachingEnabled = true;

    ResourceCache() = default;
    // Reports of loaders still running after the cache is gone are ignored.
    ~ResourceCache() override;
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Loads every entry not loaded yet and runs `onComplete` once all have reported (at once when there are no
    // entries, without entering the loading state); possibly before Load returns.
    void Load(std::function<void()> onComplete);
    // Unloads every loader (loaded or not), drops the entries and the capacities. A load in progress never completes.
    void Unload();
    // Moves in from `previous` every entry this cache also requested (already loaded, so Load counts it at once)
    // and, with keepInUse, every entry that previous holds in a type's most-recently-used list, together with the
    // capacities themselves.
    void TakeOver(ResourceCache* previous, bool keepInUse);

    bool IsLoading() const { return loading_; }
    std::size_t Count() const { return entries_.size(); }
    const Entry* Find(const std::string& key) const;
    const TypePolicy* Policy(std::type_index loaderType) const;
    template <class TLoader>
    const TypePolicy* PolicyOf() const {
        return Policy(typeid(TLoader));
    }

protected:
    void AddLoader(const std::vector<std::string>& keys, std::type_index loaderType,
                   ResourceLoaderFactory make) override;
    void SetCapacityFor(std::type_index loaderType, int capacity) override;
    ResourceLoader* FindLoader(const std::string& key) override;

private:
    struct LoadRun;
    using Policies = std::unordered_map<std::type_index, TypePolicy>;

    void Touch(TypePolicy& policy, const std::string& key);
    void Put(const std::string& key, Entry entry);
    void CompactOrder();

    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::string> order_;  // keys in the order they were added
    std::unique_ptr<Policies> policies_;
    bool loading_ = false;
    std::vector<std::shared_ptr<LoadRun>> runs_;
};

}  // namespace plotwave::resources
