#pragma once
// Resources from a folder on the device. Names are relative to the root and can never leave it.

#include <string>

#include "resources/ResourceProvider.h"

namespace plotwave::resources {

class LocalFileProvider : public ResourceProvider {
public:
    explicit LocalFileProvider(std::string root);

    const std::string& Root() const { return root_; }

    // The file's bytes; nothing for a missing, unreadable or outside name.
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
    using ResourceProvider::LoadDataImplementation;
    // Every file under root (or root/subPath), the folder's own files first, then each subfolder's; names are
    // relative to the listed folder. A folder that does not exist lists nothing, and the result is false.
    bool ListImplementation(const std::string& subPath, OnNames onReady) override;
    // root/name when that file exists, else no path; true in every case (callers test the path).
    bool TryGetPath(const std::string& name, std::string& path) override;

private:
    std::string root_;
};

}  // namespace plotwave::resources
