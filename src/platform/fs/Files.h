#pragma once
// Whole-file reads, crash-safe writes and the free-space query.
// `WriteAtomic` writes a temporary file beside the target, flushes it to disk, renames it over the target and
// flushes the folder, so a reader sees either the old content or the new, never a torn file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

class Files {
public:
    // The whole file, or nothing when it is missing or unreadable (logged unless missing).
    [[nodiscard]] static std::optional<std::vector<uint8_t>> Read(const std::filesystem::path& path);
    [[nodiscard]] static std::optional<std::string> ReadText(const std::filesystem::path& path);

    // Replaces `path` with `bytes` (an owner-only file), creating missing parent folders. On failure (logged) the old
    // content stays as it was and false is returned.
    [[nodiscard]] static bool WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);
    [[nodiscard]] static bool WriteAtomic(const std::filesystem::path& path, std::string_view text);

    // Removes the temporaries that writes of `path` by processes now gone left beside it ("<file>.tmp.<pid>.<n>",
    // as `WriteAtomic` names them); a temporary of a live process may belong to a write in progress and stays.
    static void RemoveStaleTemporaries(const std::filesystem::path& path);

    // Bytes free for this user on the file system holding `path` (or its nearest existing parent), when known.
    [[nodiscard]] static std::optional<uint64_t> FreeSpace(const std::filesystem::path& path);

    // Test hook, run after the temporary file is written and flushed and before the rename. Returning false makes
    // the write fail there, as a crash at that point would. An empty hook removes it.
    using BeforeRenameHook = std::function<bool(const std::filesystem::path& target)>;
    static void SetBeforeRenameHookForTests(BeforeRenameHook hook);
};

}  // namespace plotwave::platform
