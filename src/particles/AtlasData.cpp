/*
 * Looks up atlas frames, works out where the atlas image lies, and reads the description from JSON
 * text.
 */
#include "particles/AtlasData.h"

namespace plotwave::particles {

const AtlasData::Frame* AtlasData::FindFrame(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = frames.find(name);
    return it == frames.end() ? nullptr : &it->second;
}

std::string AtlasImagePath(const AtlasData& atlas, std::string_view atlasPath) {
    const std::string& image = atlas.meta.image;
    if (image.empty() || image.find('/') != std::string::npos) return image;
    size_t slash = atlasPath.rfind('/');
    if (slash == std::string_view::npos) return image;  // an atlas at the top level: its directory is empty
    // The slash is added back because substr stops before it; "/atlas.json" with "fx.png" gives
    // "/fx.png".
    return std::string(atlasPath.substr(0, slash)) + "/" + image;
}

platform::JsonRead<AtlasData> ReadAtlasData(std::string_view text, std::string_view file) {
    platform::JsonRead<AtlasData> read = platform::ReadJsonRecord<AtlasData>(text);
    platform::LogJsonMismatches("Particles: " + std::string(file), read.mismatches, read.mismatchCount);
    return read;
}

}  // namespace plotwave::particles
