#pragma once
// A fresh data folder for the user data store, the current store's while it lives, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/UserDataStore.h"

namespace plotwave::storage::testing {

class TempDataFolder {
public:
    ~TempDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Root() const { return UserDataStore::GetRoot(); }

private:
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plotwave-storage-XXXXXX").string();
        return mkdtemp(pattern.data());
    }

    std::filesystem::path path_ = MakeFolder();
    UserDataStore::Scoped store_{UserDataStore(path_ / "data")};
};

}  // namespace plotwave::storage::testing
