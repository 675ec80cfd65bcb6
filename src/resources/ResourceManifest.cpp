#include "resources/ResourceManifest.h"

#include <pugixml.hpp>

#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"

namespace plotwave::resources {

using platform::Log;

namespace {

std::string Attribute(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

std::vector<ManifestFile> ReadAssets(const pugi::xml_node& parent) {
    std::vector<ManifestFile> assets;
    for (const pugi::xml_node& asset : parent.child("assets").children("asset")) {
        assets.push_back({Attribute(asset, "hash"), Attribute(asset, "path")});
    }
    return assets;
}

ManifestFolder ReadChapter(const pugi::xml_node& chapter) {
    ManifestFolder folder;
    folder.path = Attribute(chapter, "path");
    folder.canvas = Attribute(chapter, "canvas");
    folder.assets = ReadAssets(chapter);
    for (const pugi::xml_node& m : chapter.child("metrics").children("m")) {
        folder.metrics.push_back({Attribute(m, "k"), Attribute(m, "v")});
    }
    return folder;
}

}  // namespace

std::optional<ResourceManifest> ResourceManifest::Parse(std::string_view xml) {
    if (xml.empty()) return std::nullopt;

    pugi::xml_document document;
    // Default flags: the five predefined entities and character references are decoded; a DOCTYPE is skipped
    // without being read, so declared entities stay unexpanded text.
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        Log::Error(std::string("Resources: could not read the resource manifest: ") + result.description() +
                   " at offset " + std::to_string(result.offset));
        return std::nullopt;
    }
    const pugi::xml_node root = document.document_element();
    for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() == pugi::node_element) {  // pugixml reads fragments; a document has one root
            Log::Error("Resources: could not read the resource manifest: more than one root element");
            return std::nullopt;
        }
    }
    if (std::string_view(root.name()) != "manifest") {
        Log::Error(std::string("Resources: could not read the resource manifest: the root element is '") +
                   root.name() + "', not 'manifest'");
        return std::nullopt;
    }

    ResourceManifest manifest;
    manifest.data = Attribute(root, "data");
    for (const pugi::xml_node& episode : root.child("episodes").children("episode")) {
        ManifestGroup group;
        group.assets = ReadAssets(episode);
        for (const pugi::xml_node& chapter : episode.child("chapters").children("chapter")) {
            group.chapters.push_back(ReadChapter(chapter));
        }
        manifest.episodes.push_back(std::move(group));
    }
    return manifest;
}

std::vector<ManifestFile> ResourceManifest::GetFiles() const {
    std::vector<ManifestFile> files;  // in first-met order
    std::unordered_map<std::string_view, size_t> indexByPath;  // keys view this manifest's own records
    auto put = [&](const ManifestFile& file) {
        if (file.path.empty()) return;
        const auto [at, inserted] = indexByPath.try_emplace(file.path, files.size());
        if (inserted) {
            files.push_back(file);
        } else {
            files[at->second] = file;
        }
    };
    for (const ManifestGroup& episode : episodes) {
        for (const ManifestFile& file : episode.assets) put(file);
        for (const ManifestFolder& chapter : episode.chapters) {
            for (const ManifestFile& file : chapter.assets) put(file);
        }
    }

    std::unordered_set<std::string_view> chapterFiles;
    for (const ManifestGroup& episode : episodes) {
        for (const ManifestFolder& chapter : episode.chapters) {
            chapterFiles.insert(chapter.canvas);
            chapterFiles.insert(chapter.path);
        }
    }
    std::vector<ManifestFile> result;
    result.reserve(files.size());
    for (ManifestFile& file : files) {
        if (!chapterFiles.contains(file.path)) result.push_back(std::move(file));
    }
    return result;
}

}  // namespace plotwave::resources
