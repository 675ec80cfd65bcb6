#pragma once
// Builds a drama from its readable sources into what the content store and the stand-in server serve:
//
//   <source>/drama.json     the drama: ids, episodes and chapters (story, scene and ".remap" sources, assets,
//                           metrics, the ruby price of their paid choices), keyed files, and the server's part
//   chapters, scenes        JSON records (StoryJson), built into container files named like the source with
//                           ".bytes" for ".json"; a ".remap" source becomes "<story file>.remap"
//   pictures, sounds        copied as they are
//
//   <out>/content/<md5>     every built or copied file, named by the MD5 of its bytes
//   <out>/manifest.xml      the XML manifest (also in content): groups, chapter folders, metrics, the drama file;
//                           a chapter folder's "path" and "canvas" are its story and scene sources, and its
//                           assets hold the built story, scene and ".remap" files beside the pictures and sounds
//   <out>/fixture.json      the server's fixture (SimFixture): drama info with episodes, chapters (order, tickets)
//                           and the manifest, shop, exchange offers, in-story products, languages and texts,
//                           banners, announcements, constants, sample saves, and the content list
//
// Every problem is collected with the file and JSON path it concerns; nothing is written when there is one.
// Output is the same for the same sources (made ids come from file names and paths).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace plotwave::tools::storybuild {

struct BuiltFile {
    std::string name;  // the resource name the drama and manifest use
    std::string md5;
    std::string key;   // the content store's customer key, when keyed
    std::size_t size = 0;
};

struct BuildResult {
    bool ok = false;
    std::vector<std::string> errors;
    std::vector<BuiltFile> files;  // in manifest order
    std::string manifestMd5;
};

class StoryBuilder {
public:
    // Builds `sourceFolder` into `outFolder` (replacing its content folder).
    static BuildResult Build(const std::filesystem::path& sourceFolder, const std::filesystem::path& outFolder);

    // The purchase id the story engine gives a paid choice that has none: "choice_<chapter>_<group>_<index>",
    // where group counts the states that hold choices and index the choices of that state.
    static std::string GeneratedPurchaseId(const std::string& chapterId, int group, int index);
};

}  // namespace plotwave::tools::storybuild
