#include "ui/story/BuiltInResourceProvider.h"

#include <vector>

namespace plotwave::ui {

BuiltInResourceProvider& BuiltInResourceProvider::Shared() {
    static BuiltInResourceProvider provider;
    return provider;
}

std::optional<std::span<const std::uint8_t>> BuiltInResourceProvider::Find(std::string_view path) {
    for (size_t i = 0; i < kBuiltInAssetCount; ++i) {
        const BuiltInAsset& asset = kBuiltInAssets[i];
        if (path == asset.path) return std::span<const std::uint8_t>(asset.bytes, asset.size);
    }
    return std::nullopt;
}

std::optional<std::string> BuiltInResourceProvider::FindText(std::string_view path) {
    const auto bytes = Find(path);
    if (!bytes) return std::nullopt;
    return ResourceProvider::DecodeText(*bytes);
}

void BuiltInResourceProvider::LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) {
    const auto bytes = Find(name);
    if (!bytes) return onLoaded(std::nullopt);
    onLoaded(resources::ByteArray(bytes->begin(), bytes->end()));
}

bool BuiltInResourceProvider::ListImplementation(const std::string& subPath, resources::OnNames onReady) {
    std::string prefix = subPath;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> names;
    for (size_t i = 0; i < kBuiltInAssetCount; ++i) {
        const std::string_view path = kBuiltInAssets[i].path;
        if (path.starts_with(prefix)) names.emplace_back(path.substr(prefix.size()));
    }
    onReady(std::move(names));
    return true;
}

}  // namespace plotwave::ui
