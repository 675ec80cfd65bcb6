#pragma once
// Read-only zip archives on libzip, opened from a file or from bytes in memory.
// Entry names are the archive's raw name bytes, read as UTF-8. Extraction checks the declared size against a
// ceiling before allocating and fails when the entry's data does not match its declared size or checksum.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plotwave::platform {

class ZipArchive {
public:
    struct Entry {
        std::string name;      // as stored, e.g. "Pics/A.png"; folders end in "/"
        std::uint64_t index = 0;
        std::uint64_t size = 0;  // declared uncompressed size
        bool isFolder = false;
    };

    static constexpr std::uint64_t kDefaultMaxEntryBytes = 512ull << 20;

    // Nothing, with `error` set to the library's message, when the archive cannot be read.
    [[nodiscard]] static std::unique_ptr<ZipArchive> Open(const std::string& path, std::string* error = nullptr);
    [[nodiscard]] static std::unique_ptr<ZipArchive> OpenMemory(std::vector<std::uint8_t> bytes,
                                                                std::string* error = nullptr);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }

    // The whole uncompressed entry, or nothing (with `error`) when it is larger than `maxBytes`, damaged, or its
    // data does not match the declared size.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Extract(
        const Entry& entry, std::string* error = nullptr, std::uint64_t maxBytes = kDefaultMaxEntryBytes) const;

private:
    ZipArchive() = default;
    [[nodiscard]] bool Index(std::string* error);

    void* archive_ = nullptr;             // zip_t
    std::vector<std::uint8_t> memory_;    // backing bytes of an archive opened from memory
    std::vector<Entry> entries_;
};

}  // namespace plotwave::platform
