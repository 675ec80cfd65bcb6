#pragma once
// UserDataStore: the app's small files under "usrdata" in the persistent data folder.
//
// Each file is a 12-byte header (int32 compressedLength, int32 rawLength, int32 CRC-32 of the data) and
// the data as raw DEFLATE. Every write keeps the previous good version as name + ".backup", and a read
// falls back to that backup when the file is missing or damaged. Writes are atomic (platform::Files::
// WriteAtomic: temporary file, flush, rename; owner-only files), so an interrupted write costs at
// most the write itself.
//
// Names are relative paths inside the store ("cfg.dat", "en/save.data"); a name that could leave the
// folder (absolute, "..", "\\", empty parts, NUL) is refused: reads give nothing, writes false.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::storage {

class UserDataStore {
public:
    // A store in `dataFolder` (its files under dataFolder/"usrdata").
    explicit UserDataStore(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // The process-wide store (platform/core/ProcessWide.h), which the static functions below use: in the
    // persistent data folder of platform::Folders::Current() when first used. Tests place it in a temporary
    // folder with `UserDataStore::Scoped store(UserDataStore(dir));`.
    static UserDataStore& Current() { return platform::ProcessWide<UserDataStore>::Get(); }
    static std::shared_ptr<UserDataStore> Replace(std::shared_ptr<UserDataStore> store) {
        return platform::ProcessWide<UserDataStore>::Replace(std::move(store));
    }
    using Scoped = platform::ScopedCurrent<UserDataStore>;

    // The persistent data folder the current store lives in.
    static std::filesystem::path DataFolder() { return Current().dataFolder_; }

    static std::filesystem::path GetRoot();                      // data folder + "usrdata"
    static std::filesystem::path GetPath(std::string_view name);  // root + name (empty when refused)
    static bool IsValidName(std::string_view name);

    [[nodiscard]] static std::optional<std::vector<uint8_t>> Read(std::string_view name);  // ReadFile with the backup
    // Null bytes are stored as an empty array.
    [[nodiscard]] static bool Write(std::string_view name, const std::optional<std::vector<uint8_t>>& bytes);
    [[nodiscard]] static bool Write(std::string_view name, std::span<const uint8_t> bytes);
    [[nodiscard]] static bool Write(std::string_view name, const std::vector<uint8_t>& bytes) {
        return Write(name, std::span<const uint8_t>(bytes));
    }
    [[nodiscard]] static std::optional<std::string> ReadText(std::string_view name);
    [[nodiscard]] static bool WriteText(std::string_view name, const std::optional<std::string>& text);

    [[nodiscard]] static std::optional<std::vector<uint8_t>> ReadFile(std::string_view name, bool tryBackup);
    [[nodiscard]] static bool WriteFile(std::string_view name, std::span<const uint8_t> bytes, bool keepBackup);
    // Deletes the file and its backup, ignoring file errors; false only for an empty or refused name.
    static bool Delete(std::string_view name);

    // The 12-byte header and the raw DEFLATE data; nothing when zlib fails (out of memory).
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Pack(std::span<const uint8_t> data);
    // The data of a payload, or nothing when a length or the CRC does not match.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Unpack(std::span<const uint8_t> payload);

private:
    friend class platform::ProcessWide<UserDataStore>;
    static std::shared_ptr<UserDataStore> MakeCurrent();

    std::filesystem::path dataFolder_;
};

}  // namespace plotwave::storage
