#pragma once
// The preload sink of a resource cache: modules and node handlers name the resources a state will need.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "resources/ResourceLoader.h"

namespace plotwave::resources {

using ResourceLoaderFactory = std::shared_ptr<ResourceLoader> (*)();

// The key followed by the extra keys (none: the key alone).
std::vector<std::string> MakeKeys(std::string_view key, const std::vector<std::string>& extraKeys);
// The keys joined with "@": {"a", "b"} and {"a@b"} give the same key.
std::string MakeKey(const std::vector<std::string>& keys);

class IResourceRequests {
public:
    virtual ~IResourceRequests() = default;

    // 1. A loader of type TLoader for these keys; ignored while loading, for an empty key, or for a key already
    //    requested (the first request's loader type and keys stay).
    template <class TLoader>
    void Add(const std::vector<std::string>& keys) {
        AddLoader(keys, typeid(TLoader), &Make<TLoader>);
    }
    // 2. The form node handlers use (an empty extra list when there are no extra names).
    template <class TLoader>
    void Add(std::string_view key, const std::vector<std::string>& extraKeys) {
        AddLoader(MakeKeys(key, extraKeys), typeid(TLoader), &Make<TLoader>);
    }
    // 3. How many recently used resources of type TLoader stay held across states (below 1: no bound).
    template <class TLoader>
    void SetCapacity(int capacity) {
        SetCapacityFor(typeid(TLoader), capacity);
    }

protected:
    virtual void AddLoader(const std::vector<std::string>& keys, std::type_index loaderType,
                           ResourceLoaderFactory make) = 0;
    virtual void SetCapacityFor(std::type_index loaderType, int capacity) = 0;

private:
    template <class TLoader>
    static std::shared_ptr<ResourceLoader> Make() {
        return std::make_shared<TLoader>();
    }
};

}  // namespace plotwave::resources
