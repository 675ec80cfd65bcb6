#pragma once
// A fresh data folder for the user data store, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/UserDataStore.h"

namespace plotwave::storage::testing {

class TempDataFolder {
public:
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plotwave-storage-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        UserDataStore::SetDataFolder(path_ / "data");
    }
    ~TempDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Root() const { return UserDataStore::GetRoot(); }

private:
    std::filesystem::path path_;
};

}  // namespace plotwave::storage::testing
