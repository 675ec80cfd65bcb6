#pragma once
// A fresh data folder ("data" inside a TempDir) whose user data store is the current one while it lives.

#include <filesystem>

#include "storage/UserDataStore.h"
#include "support/TempDir.h"

namespace plotwave::storage::testing {

class TempDataFolder : public plotwave::testing::TempDir {
public:
    TempDataFolder() : TempDir("storage"), store_{UserDataStore(Path() / "data")} {}
    std::filesystem::path Root() const { return UserDataStore::GetRoot(); }

private:
    UserDataStore::Scoped store_;
};

}  // namespace plotwave::storage::testing
