#include "storage/UserDataStore.h"

#include "platform/codec/ByteOrder.h"
#include "platform/codec/Zlib.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace plotwave::storage {
namespace {

constexpr size_t kHeader = 12;
constexpr size_t kMaxData = size_t{64} << 20;  // far above any file the app keeps
constexpr const char* kBackupSuffix = ".backup";

std::filesystem::path BackupOf(const std::filesystem::path& path) {
    std::filesystem::path backup = path;
    backup += kBackupSuffix;
    return backup;
}

// The whole stored file, or nothing when it is missing, not a file, or far larger than any payload.
std::optional<std::vector<uint8_t>> ReadStored(const std::filesystem::path& path) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kHeader + kMaxData + kMaxData / 1000) return std::nullopt;
    return platform::Files::Read(path);
}

std::optional<std::vector<uint8_t>> ReadPacked(const std::filesystem::path& path) {
    auto bytes = ReadStored(path);
    if (!bytes) return std::nullopt;
    return UserDataStore::Unpack(*bytes);
}

// Temporary files that interrupted writes of `path` left beside it: "<file>.tmp" (the name earlier
// versions of the store wrote through) and the atomic writer's temporaries of gone processes, of the file
// and of its backup (a write killed while it kept the previous version).
void RemoveStaleTemporaries(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path plain = path;
    plain += ".tmp";
    std::filesystem::remove(plain, ec);
    platform::Files::RemoveStaleTemporaries(path);
    platform::Files::RemoveStaleTemporaries(BackupOf(path));
}

}  // namespace

std::shared_ptr<UserDataStore> UserDataStore::MakeCurrent() {
    return std::make_shared<UserDataStore>(platform::Folders::Current().persistentData);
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

std::optional<std::vector<uint8_t>> UserDataStore::Pack(std::span<const uint8_t> data) {
    auto packed = platform::Zlib::Compress(data, platform::ZlibFormat::RawDeflate);
    if (!packed) return std::nullopt;
    std::vector<uint8_t> out(kHeader);
    platform::StoreLe32(out.data() + 4, static_cast<uint32_t>(data.size()));
    platform::StoreLe32(out.data() + 8, platform::Zlib::Crc32(data));
    out.insert(out.end(), packed->begin(), packed->end());
    platform::StoreLe32(out.data(), static_cast<uint32_t>(out.size() - kHeader));
    return out;
}

std::optional<std::vector<uint8_t>> UserDataStore::Unpack(std::span<const uint8_t> payload) {
    platform::ByteReader header(payload);
    const int32_t compressedLength = header.I32();
    const int32_t rawLength = header.I32();
    const uint32_t crc = header.U32();
    if (!header.Ok() || compressedLength < 0 || rawLength < 0) return std::nullopt;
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
    // Packed before anything on disk changes: a failed compression writes nothing and reports false.
    std::optional<std::vector<uint8_t>> payload = Pack(bytes);
    if (!payload) return false;
    RemoveStaleTemporaries(path);
    // Only a current file that unpacks becomes the backup: a damaged one never replaces a good backup.
    // Each step replaces one whole file, so the current file and the backup are never both missing.
    if (keepBackup) {
        auto current = ReadStored(path);
        if (current && Unpack(*current) && !platform::Files::WriteAtomic(BackupOf(path), *current)) return false;
    }
    return platform::Files::WriteAtomic(path, *payload);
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
