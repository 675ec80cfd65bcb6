#pragma once
// The resource provider over the game server's resource list: serves a name from the cache folder when its file
// is there, otherwise downloads it (through the shared ManifestDownloadRunner), checks it, stores it under its MD5
// and serves it. It fetches whole sets of names ahead of time with progress and a free-space check, and removes
// cache files that no entry names any more. Main thread only.
//
// Contents: settings, the provider, supporting operations (naming, checks, cache writes).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/FileCipher.h"
#include "resources/ManifestDownloadRunner.h"
#include "resources/ManifestEntry.h"
#include "resources/ResourceProvider.h"

namespace plotwave::resources {

struct ManifestCacheSettings {
    // The at-rest IV text of encrypted cache files. Stored files depend on it: change it only with a new cache.
    std::string atRestIv{FileCipher::DefaultIv};
    // Free storage in megabytes for the cache folder; unset: the file system's figure. Tests simulate a full disk.
    std::function<long long()> freeSpaceMb;
};

// (doneKb, totalKb, outOfSpace, finished)
using DownloadProgressHandler = std::function<void(int doneKb, int totalKb, bool outOfSpace, bool finished)>;

// The outcome of checking one downloaded body.
enum class DownloadCheck { Accepted, HeaderMismatch, DigestMismatch };

class ManifestResourceProvider final : public ResourceProvider {
public:
    static constexpr int MaxConcurrentRequests = 4;
    static constexpr int RetryCount = 4;  // so a file is tried at most five times

    // `cacheDir` none or empty: nothing is cached. `runner` null: the shared runner at each request.
    ManifestResourceProvider(std::vector<ManifestEntry> entries, bool allowDownload,
                             std::optional<std::string> cacheDir, std::optional<std::string> seedRoot,
                             ManifestCacheSettings settings = {},
                             std::shared_ptr<ManifestDownloadRunner> runner = nullptr);
    ~ManifestResourceProvider() override;

    // Both load forms go to LoadEntry with the provider's `allowDownload`.
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
    void LoadDataImplementation(const std::string& name, OnSizedBytes onLoaded) override;
    // A cached plain file comes in the shared read array (with a dispose action), which stays the receiver's
    // until its callback returns, also when it disposes of it earlier; anything else comes in an array that the
    // receiver owns (no dispose action). Nothing is (nullptr, 0, none).
    void LoadEntry(const std::string& name, bool allowDownload, OnSizedBytes onLoaded);
    // Always true; `path` is the cached file (unless it is stored encrypted), else the address of an entry that
    // may be fetched without a key when downloads are allowed, else empty.
    bool TryGetPath(const std::string& name, std::string& path) override;
    // Normalized names, those under `subPath` with that prefix cut off. Always true.
    bool ListImplementation(const std::string& subPath, OnNames onReady) override;

    // Fetches every missing entry of `names`, one after the other, reporting progress after each; the first
    // failure ends the run (finished with doneKb below totalKb).
    void Download(const std::vector<std::string>& names, DownloadProgressHandler onProgress, int preserveExtraSpaceMb);
    // Deletes the cache folder's files that neither `keep` nor any entry names. Only names of the cache's own
    // form (an MD5, optionally ".mp4", optionally ".tmp") are ever deleted.
    void Cleanup(const std::set<std::string>* keep);

    std::vector<ManifestEntry> GetMissingEntries(const std::vector<std::string>& names) const;
    int GetDownloadSizeKb(const std::vector<std::string>& names) const;
    // 0 without a cache folder; negative when the figure is not known.
    long long GetFreeSpaceMb() const;

    const std::optional<std::filesystem::path>& CacheDir() const;
    std::optional<std::filesystem::path> GetCachePath(const ManifestEntry& entry) const;

    // ---- Supporting operations ----
    // "\" becomes "/", and the name is lower-cased (Unicode, as the other providers do).
    static std::string NormalizeName(std::string_view name);
    // The MD5 text, with ".mp4" appended when the name's extension is exactly ".mp4". None when the MD5 text is
    // not exactly 32 hexadecimal digits (it would otherwise name an arbitrary path).
    static std::optional<std::string> GetCacheFileName(const ManifestEntry& entry);
    static std::string Md5Hex(std::span<const std::uint8_t> bytes);
    // Writes `path` + ".tmp", flushes it to disk and renames it over `path`. False on any failure (then no file
    // at `path` was changed).
    [[nodiscard]] static bool WriteCacheFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // The content store's customer-key headers for `key` (none for an empty key).
    static HeaderList CustomerKeyHeaders(std::string_view key);
    // A body passes when its MD5 matches the entry's and, when the answer carries "x-amz-meta-customhash",
    // exactly that header's lower-case text too.
    static DownloadCheck CheckDownload(const ManifestEntry& entry, std::span<const std::uint8_t> body,
                                       const HeaderList& answerHeaders);

    struct Core;

private:
    std::shared_ptr<Core> core_;  // shared with the completions of running downloads
};

}  // namespace plotwave::resources
