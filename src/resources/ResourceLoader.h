#pragma once
// A loader of one resource from one or more keys (key 0 is the resource name, further keys are extra names such as
// an atlas). A cache creates loaders from their type, so every loader is default-constructible.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace plotwave::resources {

class ResourceLoader : public std::enable_shared_from_this<ResourceLoader> {
public:
    virtual ~ResourceLoader() = default;

    // Starts loading and calls `onComplete` exactly once, when the value is set or has failed; possibly inside the
    // call. An asynchronous completion should hold `weak_from_this()` and do nothing when the loader is gone.
    virtual void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) = 0;
    // Releases what the loader created. May be called while loading: what arrives later is then released at once
    // (completion is still reported).
    virtual void Unload() = 0;
    // The type of the value the loader produces.
    virtual std::type_index ResourceType() const = 0;
};

// A loader whose value is a T (a texture handle, an audio clip, a parsed description); `value` is the empty T until
// loaded and after a failure.
template <class T>
class TypedResourceLoader : public ResourceLoader {
public:
    using ValueType = T;
    T value{};
    std::type_index ResourceType() const override { return typeid(T); }
};

}  // namespace plotwave::resources
