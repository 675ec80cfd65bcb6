#pragma once
// Whole-file writes that never leave a half-written file under the final name: the bytes go to
// "<path>.tmp", are flushed to the disk, and the temporary file is renamed into place.
// (Stands in until the platform file layer provides the same operation.)

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace plotwave::storage {

// Writes `path` atomically; false on any file error (the previous file, if any, is unchanged).
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes `bytes` to a temporary file beside `path` and flushes it; the temporary path, or nothing.
std::optional<std::filesystem::path> WriteTemporaryFile(const std::filesystem::path& path,
                                                        std::span<const uint8_t> bytes);

// Renames `from` onto `to` (replacing it) and flushes the folder; false on failure.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The whole file, or nothing when it is missing, unreadable or larger than `maxBytes`.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace plotwave::storage
