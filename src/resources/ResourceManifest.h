#pragma once
// The drama's XML resource manifest, as the game server hands it out at login:
//
//   <manifest data="drama file">
//     <episodes>
//       <episode>
//         <assets><asset hash="md5" path="name"/>...</assets>
//         <chapters>
//           <chapter path="story file" canvas="scene file">
//             <assets>...</assets>
//             <metrics><m k="key" v="value"/>...</metrics>
//           </chapter>
//         </chapters>
//       </episode>
//     </episodes>
//   </manifest>
//
// Child elements may come in any order; unknown elements and attributes are ignored; a missing list reads as
// empty and a missing attribute as the empty string. No DTD is processed and no entity is expanded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::resources {

struct ManifestPair {  // one "m"
    std::string k;
    std::string v;
};

struct ManifestFile {  // one "asset"
    std::string hash;
    std::string path;
};

struct ManifestFolder {  // one "chapter"
    std::string path;
    std::string canvas;
    std::vector<ManifestFile> assets;
    std::vector<ManifestPair> metrics;
};

struct ManifestGroup {  // one "episode"
    std::vector<ManifestFile> assets;
    std::vector<ManifestFolder> chapters;
};

struct ResourceManifest {
    std::string data;
    std::vector<ManifestGroup> episodes;

    // None for an empty text, text that is not well-formed XML (logged as an error) or a root other than
    // "manifest" (logged as an error).
    static std::optional<ResourceManifest> Parse(std::string_view xml);

    // Every asset once per path (a later asset of the same path replaces an earlier one but keeps its place;
    // episode assets come before the chapter assets of that episode), in the order each path was first met,
    // without the chapters' story and scene files.
    std::vector<ManifestFile> GetFiles() const;
};

}  // namespace plotwave::resources
