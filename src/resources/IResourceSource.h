#pragma once
// The loaded-value source of a resource cache: node handlers and modules take what the preload asked for.

#include <string>
#include <string_view>
#include <vector>

#include "resources/IResourceRequests.h"
#include "resources/ResourceLoader.h"

namespace plotwave::resources {

class IResourceSource {
public:
    virtual ~IResourceSource() = default;

    // 1. The value of the loader for these keys when it produces a T; the empty T otherwise (no entry, while
    //    loading, a failed load, or a loader of another value type).
    template <class T>
    T Get(const std::vector<std::string>& keys) {
        auto* typed = dynamic_cast<TypedResourceLoader<T>*>(FindLoader(MakeKey(keys)));
        return typed ? typed->value : T{};
    }
    // 2. The key and its extra keys.
    template <class T>
    T Get(std::string_view key, const std::vector<std::string>& extraKeys) {
        return Get<T>(MakeKeys(key, extraKeys));
    }

protected:
    // The loader under `key`, or null; counts as a use of it for its type's capacity.
    virtual ResourceLoader* FindLoader(const std::string& key) = 0;
};

}  // namespace plotwave::resources
