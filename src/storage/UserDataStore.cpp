#include "storage/UserDataStore.h"

#include <cstdlib>
#include <mutex>

#include "platform/codec/Zlib.h"
#include "storage/AtomicFile.h"

namespace plotwave::storage {
namespace {

constexpr size_t kHeader = 12;
constexpr size_t kMaxData = size_t{64} << 20;  // far above any file the app keeps
constexpr const char* kBackupSuffix = ".backup";

std::mutex& FolderMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path DefaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "plotwave";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "plotwave";
    return std::filesystem::current_path() / "plotwave-data";
}

int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutInt32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::filesystem::path BackupOf(const std::filesystem::path& path) {
    std::filesystem::path backup = path;
    backup += kBackupSuffix;
    return backup;
}

std::optional<std::vector<uint8_t>> ReadPacked(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path, kMaxData + kHeader + kMaxData / 1000);
    if (!bytes) return std::nullopt;
    return UserDataStore::Unpack(*bytes);
}

}  // namespace

void UserDataStore::SetDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(FolderMutex());
    Folder() = std::move(folder);
}

std::filesystem::path UserDataStore::DataFolder() {
    std::lock_guard lock(FolderMutex());
    if (Folder().empty()) Folder() = DefaultFolder();
    return Folder();
}

std::filesystem::path UserDataStore::GetRoot() { return DataFolder() / "usrdata"; }

bool UserDataStore::IsValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find('\\') != std::string_view::npos || part.find('\0') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

std::filesystem::path UserDataStore::GetPath(std::string_view name) {
    if (!IsValidName(name)) return {};
    return GetRoot() / std::filesystem::path(std::string(name));
}

std::vector<uint8_t> UserDataStore::Pack(std::span<const uint8_t> data) {
    auto packed = platform::Zlib::Compress(data, platform::ZlibFormat::RawDeflate);
    std::vector<uint8_t> out(kHeader);
    PutInt32(out.data() + 4, static_cast<uint32_t>(data.size()));
    PutInt32(out.data() + 8, platform::Zlib::Crc32(data));
    if (packed) out.insert(out.end(), packed->begin(), packed->end());
    PutInt32(out.data(), static_cast<uint32_t>(out.size() - kHeader));
    return out;
}

std::optional<std::vector<uint8_t>> UserDataStore::Unpack(std::span<const uint8_t> payload) {
    if (payload.size() < kHeader) return std::nullopt;
    int32_t compressedLength = GetInt32(payload.data());
    int32_t rawLength = GetInt32(payload.data() + 4);
    uint32_t crc = static_cast<uint32_t>(GetInt32(payload.data() + 8));
    if (compressedLength < 0 || rawLength < 0) return std::nullopt;
    if (kHeader + static_cast<size_t>(compressedLength) > payload.size()) return std::nullopt;
    if (static_cast<size_t>(rawLength) > kMaxData) return std::nullopt;
    auto data = platform::Zlib::Inflate(payload.subspan(kHeader, static_cast<size_t>(compressedLength)),
                                        platform::ZlibFormat::RawDeflate, static_cast<size_t>(rawLength),
                                        static_cast<size_t>(rawLength));
    if (!data || data->size() != static_cast<size_t>(rawLength)) return std::nullopt;
    if (platform::Zlib::Crc32(*data) != crc) return std::nullopt;
    return data;
}

std::optional<std::vector<uint8_t>> UserDataStore::ReadFile(std::string_view name, bool tryBackup) {
    std::filesystem::path path = GetPath(name);
    if (path.empty()) return std::nullopt;
    if (auto data = ReadPacked(path)) return data;
    if (!tryBackup) return std::nullopt;
    return ReadPacked(BackupOf(path));
}

bool UserDataStore::WriteFile(std::string_view name, std::span<const uint8_t> bytes, bool keepBackup) {
    std::filesystem::path path = GetPath(name);
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return false;
    auto temp = WriteTemporaryFile(path, Pack(bytes));
    if (!temp) return false;
    // Only a current file that unpacks becomes the backup: a damaged one never replaces a good backup.
    if (keepBackup && ReadPacked(path)) {
        if (!ReplaceFile(path, BackupOf(path))) {
            std::filesystem::remove(*temp, ec);
            return false;
        }
    }
    if (!ReplaceFile(*temp, path)) {
        std::filesystem::remove(*temp, ec);
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> UserDataStore::Read(std::string_view name) { return ReadFile(name, true); }

bool UserDataStore::Write(std::string_view name, std::span<const uint8_t> bytes) {
    return WriteFile(name, bytes, true);
}

bool UserDataStore::Write(std::string_view name, const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return WriteFile(name, {}, true);
    return WriteFile(name, *bytes, true);
}

std::optional<std::string> UserDataStore::ReadText(std::string_view name) {
    auto bytes = Read(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool UserDataStore::WriteText(std::string_view name, const std::optional<std::string>& text) {
    if (!text) return WriteFile(name, {}, true);
    return WriteFile(name, std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()), true);
}

bool UserDataStore::Delete(std::string_view name) {
    std::filesystem::path path = GetPath(name);
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(BackupOf(path), ec);
    return true;
}

}  // namespace plotwave::storage
