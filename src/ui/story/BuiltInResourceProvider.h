#pragma once
// The app's own data files, packed into the program at build time from assets/ui/ (layout fragments, built-in
// pictures) and found by their path below assets/ ("ui/story/TextBox.json"). Loading answers at once, inside the
// call: the bytes of the file, or nothing when no file has that path.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "resources/ResourceProvider.h"

namespace plotwave::ui {

class BuiltInResourceProvider : public resources::ResourceProvider {
public:
    // The one instance the widgets share.
    static BuiltInResourceProvider& Shared();

    void LoadDataImplementation(const std::string& name, resources::OnBytes onLoaded) override;
    // Lists the packed paths below `subPath` ("ui/story"; empty: all).
    bool ListImplementation(const std::string& subPath, resources::OnNames onReady) override;

    // The packed bytes of a path, without copying; none when absent.
    static std::optional<std::span<const std::uint8_t>> Find(std::string_view path);
    // The packed text of a path; none when absent.
    static std::optional<std::string> FindText(std::string_view path);
};

// The packed files (written by the build into BuiltInAssets.cpp).
struct BuiltInAsset {
    const char* path;
    const std::uint8_t* bytes;
    std::size_t size;
};
extern const BuiltInAsset kBuiltInAssets[];
extern const std::size_t kBuiltInAssetCount;

}  // namespace plotwave::ui
