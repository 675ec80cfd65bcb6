#pragma once
// ShaderCache: shaders found by name in the app's catalogue, each name looked up once; a name that finds nothing
// is remembered as absent too, so a story naming a missing shader again does not search again.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Shader.h"

namespace plotwave::scene2d {

class ShaderCache {
public:
    // The catalogue's shader of that name, or null (also for an empty name, which is never looked up).
    std::shared_ptr<platform::Shader> Find(std::string_view name) {
        auto found = shaders_.find(name);
        if (found != shaders_.end()) return found->second;
        std::shared_ptr<platform::Shader> shader;
        if (!name.empty()) shader = catalogue_ ? catalogue_->Find(name) : platform::Shader::Find(name);
        shaders_.emplace(std::string(name), shader);
        return shader;
    }

    // Looks names up in `catalogue` (the app's when null) from now on; what was found before is forgotten. The
    // catalogue must outlive the cache's use.
    void UseCatalogue(const platform::ShaderCatalogue* catalogue) {
        catalogue_ = catalogue;
        shaders_.clear();
    }

private:
    const platform::ShaderCatalogue* catalogue_ = nullptr;
    std::map<std::string, std::shared_ptr<platform::Shader>, std::less<>> shaders_;
};

}  // namespace plotwave::scene2d
