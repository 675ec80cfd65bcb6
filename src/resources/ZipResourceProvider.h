#pragma once
// Resources from a zip archive, found by lower-cased name. The archive stays open for the provider's lifetime.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/codec/ZipArchive.h"
#include "resources/ResourceProvider.h"

namespace plotwave::resources {

class ZipResourceProvider : public ResourceProvider {
public:
    // Logs "Unable to read zip file <path> error: <message>" and stays empty when the archive cannot be read.
    explicit ZipResourceProvider(const std::string& path);
    // The stream form (an archive in memory); logs "Unable to read zip, error: <message>".
    explicit ZipResourceProvider(ByteArray archiveBytes);

    bool IsOpen() const { return archive_ != nullptr; }

    // The entry's bytes (case-insensitive name); nothing for a missing or damaged entry.
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
    using ResourceProvider::LoadDataImplementation;
    // Every entry name, or those starting with the lower-cased sub path, with the sub path cut off.
    bool ListImplementation(const std::string& subPath, OnNames onReady) override;

private:
    void BuildIndex();

    std::unique_ptr<platform::ZipArchive> archive_;
    std::unordered_map<std::string, const platform::ZipArchive::Entry*> index_;  // lower-cased name -> entry
    std::vector<std::string> names_;                                          // index keys in archive order
};

}  // namespace plotwave::resources
