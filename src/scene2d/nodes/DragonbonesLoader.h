#pragma once
// DragonbonesLoader: the resource-cache loader of a DragonBones character, keyed by [skeleton path, atlas paths…].
// It reads the "_ske.json" text and every atlas text through the current provider, parses them (once per
// provider: the parsed maps stay in two process-wide most-recently-used caches, 8 skeletons and 32 atlases), and
// loads each atlas's picture, a missing one becoming a 2 x 2 placeholder.
//
// Atlas paths: the keys after the first when there is one and the first is not empty; otherwise one, derived from
// the skeleton path ("chars/hero_ske.json" gives "chars/hero_tex.json"); a skeleton path without "_ske.json" then
// loads nothing. Picture names: with explicit atlas paths the atlas's "imagePath" as it is; with a derived one,
// "imagePath" in the atlas's folder (a "Resources/" segment and what lies before it dropped) with ".png" for its
// extension (see ImageName).
//
// Ownership: the record shares the parsed maps, read-only, with the caches and every node built from it. Unload
// releases the pictures; the maps stay cached, so a later load reads only the pictures again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codec/Json.h"
#include "resources/LruCache.h"
#include "resources/ResourceLoader.h"
#include "resources/TextureLoader.h"

namespace plotwave::resources {
class ResourceProvider;
}

namespace plotwave::scene2d {

// A parsed JSON file, shared read-only.
using JsonMap = std::shared_ptr<const platform::JsonValue>;

inline constexpr int kDragonbonesSkeletonFiles = 8;
inline constexpr int kDragonbonesAtlasFiles = 32;

// The loaded resource: the skeleton map and each atlas map with its picture, in completion order.
struct DragonBonesData {
    JsonMap armature;
    std::vector<std::pair<JsonMap, resources::TextureRef>> atlases;
};
using DragonBonesDataRef = std::shared_ptr<DragonBonesData>;

class DragonbonesLoader : public resources::TypedResourceLoader<DragonBonesDataRef> {
public:
    // The atlas path derived from a skeleton path, or nothing when it has no "_ske.json".
    static std::optional<std::string> DerivedAtlasPath(std::string_view skeletonPath);
    // The picture of a derived atlas path: "chars/hero_tex.json" with "hero_tex.webp" gives "chars/hero_tex.png".
    static std::string ImageName(std::string_view atlasPath, std::string_view imagePath);

    // The process-wide caches of parsed files (emptied when the current provider changes).
    static resources::LruCache<JsonMap>& SkeletonFiles();
    static resources::LruCache<JsonMap>& AtlasFiles();

    void Load(const std::vector<std::string>& keys, std::function<void()> onComplete) override;
    void Unload() override;

private:
    struct Pending;
    // Empties both caches when the current provider is not the one they were filled for.
    static void CheckProvider();
    static JsonMap Parse(const std::optional<std::string>& text);

    bool unloaded_ = false;
};

}  // namespace plotwave::scene2d
