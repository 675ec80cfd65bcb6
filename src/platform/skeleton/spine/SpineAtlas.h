#pragma once
// SpineAtlas: the pages and regions of a Spine atlas text (the libGDX-style packer format), with one material per
// page cloned from a template whose main texture is the page picture.
//
//   body.png                  a page: its file name, then "key: value" lines (size, format, filter, repeat)
//   size: 512,256
//   arm                       a region of that page, then its indented "key: value" lines
//     rotate: false           true (or 90): stored turned a quarter turn counter-clockwise in the page
//     xy: 2, 2                top-left corner in the page, in pixels, y down
//     size: 100, 40           packed size (before the rotation)
//     orig: 120, 50           size before whitespace was stripped
//     offset: 10, 5           where the packed pixels sit inside orig, from the bottom-left
//     index: -1               frame number of a sequence, -1 for none
//
// A blank line ends a page. Textures are matched to pages by file stem ("body.png" takes the texture named
// "body"); a page without one draws with a 2 x 2 placeholder, logged once per page.
//
// Bad input never crashes: the text is capped (kMaxAtlasBytes), numbers are checked, and a malformed text is
// refused (null) with a log line naming the reason.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace plotwave::platform::spine {

inline constexpr size_t kMaxAtlasBytes = size_t{4} << 20;
inline constexpr size_t kMaxAtlasRegions = 65536;

struct AtlasPage {
    std::string name;  // the page line, trimmed ("body.png")
    int width = 0;     // from "size:"; the texture's size when the line is absent
    int height = 0;
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;  // the template's clone with the page as "_MainTex"
};

struct AtlasRegion {
    std::string name;
    size_t page = 0;      // index into Pages()
    int x = 0, y = 0;     // top-left in the page, y down
    int width = 0;        // packed size, unrotated
    int height = 0;
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    int index = -1;
    bool rotate = false;
    // Texture coordinates of the packed rectangle in renderer space (v = 0 at the page's bottom row).
    float u = 0, v = 0;    // the top-left corner of the page rectangle
    float u2 = 0, v2 = 0;  // the bottom-right corner
};

class SpineAtlas {
public:
    // Parses `text`; pages find their textures in `textures` by name (file stem). Null (logged) when malformed.
    static std::shared_ptr<SpineAtlas> Parse(std::string_view text,
                                             const std::vector<std::shared_ptr<Texture2D>>& textures,
                                             const Material& materialTemplate);

    const std::vector<AtlasPage>& Pages() const { return pages_; }
    const std::vector<AtlasRegion>& Regions() const { return regions_; }
    // The first region of that name, or null.
    const AtlasRegion* FindRegion(std::string_view name) const;
    // The page materials in page order.
    std::vector<std::shared_ptr<Material>> Materials() const;

private:
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

// The file stem of a page name: "chars/body.png" gives "body".
std::string PageStem(std::string_view pageName);

}  // namespace plotwave::platform::spine
