#include "resources/ManifestResourceProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "platform/codec/Base64.h"
#include "platform/codec/Md5.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "resources/LocalFileBuffer.h"

namespace plotwave::resources {

// Contents: the shared core, loading one entry, downloading one file, the bulk download, the provider's
// operations, supporting operations.

namespace fs = std::filesystem;
using platform::Log;
using platform::Md5;

namespace {

void DeliverNothing(const OnSizedBytes& onLoaded) {
    if (onLoaded) onLoaded(nullptr, 0, nullptr);
}

bool StoredEncrypted(const ManifestEntry& entry) { return entry.encryptLocal && !entry.encryptionKey.empty(); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The customer key may only travel encrypted, or to this machine (the stand-in content store of tests and demos).
bool KeyMayTravelTo(std::string_view url) {
    const std::string lower = Lower(url);
    if (lower.starts_with("https://")) return true;
    if (!lower.starts_with("http://")) return false;
    std::string_view rest = std::string_view(lower).substr(7);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.find('@') != std::string_view::npos) return false;
    if (rest.starts_with("[::1]")) return rest.size() == 5 || rest[5] == ':';
    const std::string_view host = rest.substr(0, rest.find(':'));
    return host == "127.0.0.1" || host == "localhost";
}

// The length of the content inside a zero-padded plain text: the longest candidate (no padding first, then ever
// more trailing zero bytes, at most one block's worth) whose MD5 is the entry's. None when no candidate matches.
std::optional<size_t> ContentLength(const std::vector<std::uint8_t>& plain, std::string_view md5) {
    const size_t n = plain.size();
    size_t lowest = n >= 31 ? n - 31 : 0;
    for (size_t k = n; k > lowest; --k) {
        if (plain[k - 1] != 0) {
            lowest = k;  // trailing zeros end here: no shorter candidate exists
            break;
        }
    }
    Md5 prefix;
    prefix.Update(std::span(plain.data(), lowest));
    for (size_t length = n;; --length) {
        Md5 candidate(prefix);
        candidate.Update(std::span(plain.data() + lowest, length - lowest));
        if (platform::Md5HexEqualsIgnoringCase(platform::HexLower(candidate.Finish()), md5)) return length;
        if (length == lowest) return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    const fs::path a = path.lexically_normal();
    const fs::path b = folder.lexically_normal();
    auto [endB, endA] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    // A trailing separator leaves an empty last component in `b`.
    return endB == b.end() || (std::next(endB) == b.end() && endB->empty());
}

// Only names the cache itself writes: an MD5 text, optionally ".mp4", optionally ".tmp".
bool LooksLikeCacheFile(std::string_view name) {
    if (name.ends_with(".tmp")) name.remove_suffix(4);
    if (name.ends_with(".mp4")) name.remove_suffix(4);
    return platform::IsMd5Hex(name);
}

int ClampKb(long long kb) {
    return static_cast<int>(std::clamp<long long>(kb, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// ---- The shared core -----------------------------------------------------------------------------------------

struct ManifestResourceProvider::Core {
    std::vector<std::string> names;     // normalized names, in the order first stored
    std::vector<ManifestEntry> entries;  // parallel to `names`
    std::unordered_map<std::string, size_t> index;
    bool allowDownload = false;
    std::optional<fs::path> cacheDir;
    std::optional<fs::path> seedRoot;
    ManifestCacheSettings settings;
    std::shared_ptr<ManifestDownloadRunner> runner;

    const ManifestEntry* Find(std::string_view name) const {
        const auto at = index.find(NormalizeName(name));
        return at == index.end() ? nullptr : &entries[at->second];
    }

    std::optional<fs::path> CachePath(const ManifestEntry& entry) const {
        if (!cacheDir) return std::nullopt;
        auto fileName = GetCacheFileName(entry);
        if (!fileName) return std::nullopt;
        return *cacheDir / *fileName;
    }

    bool CacheFileExists(const ManifestEntry& entry) const {
        const auto path = CachePath(entry);
        std::error_code error;
        return path && fs::is_regular_file(*path, error);
    }

    // The runner's limit is set again each time, as another provider may share it.
    std::shared_ptr<ManifestDownloadRunner> Runner() const {
        std::shared_ptr<ManifestDownloadRunner> r = runner ? runner : ManifestDownloadRunner::Current();
        if (r) r->SetMaxConcurrent(MaxConcurrentRequests);
        return r;
    }

    long long FreeSpaceMb() const {
        if (!cacheDir) return 0;
        if (settings.freeSpaceMb) return settings.freeSpaceMb();
        const std::optional<std::uint64_t> free = platform::Files::FreeSpace(*cacheDir);
        if (!free) return -1;
        return static_cast<long long>(*free / (1024 * 1024));
    }

    bool IsOutOfSpace(long long totalKb, int preserveExtraSpaceMb) const {
        const long long free = FreeSpaceMb();
        if (free < 0) return false;
        return std::max(0, preserveExtraSpaceMb) + (totalKb + 1023) / 1024 >= free;
    }

    void WriteContent(const ManifestEntry& entry, const fs::path& path, std::span<const std::uint8_t> bytes) const {
        if (StoredEncrypted(entry)) {
            auto sealed = FileCipher::Encrypt(bytes, settings.atRestIv, entry.encryptionKey, CipherStrength::Bits256);
            if (!sealed) {
                Log::Error("Resources: could not encrypt '" + entry.name + "' for the cache; it is not cached");
                return;
            }
            if (!WriteCacheFile(path, *sealed)) LogCacheWriteFailure(entry);
        } else if (!WriteCacheFile(path, bytes)) {
            LogCacheWriteFailure(entry);
        }
    }

    static void LogCacheWriteFailure(const ManifestEntry& entry) {
        Log::Warning("Resources: could not write '" + entry.name + "' to the cache");
    }
};

namespace {

using Core = ManifestResourceProvider::Core;
using BytesCallback = std::function<void(std::optional<std::vector<std::uint8_t>>)>;

// ---- Downloading one file ------------------------------------------------------------------------------------

void DownloadFile(const std::shared_ptr<const Core>& core, const ManifestEntry& entry, int retriesLeft,
                  BytesCallback onBytes) {
    const std::shared_ptr<ManifestDownloadRunner> runner = core->Runner();
    if (!runner) {
        Log::Error("Resources: no download runner (no HTTP client); cannot fetch '" + entry.name + "'");
        onBytes(std::nullopt);
        return;
    }
    if (!entry.encryptionKey.empty() && !KeyMayTravelTo(entry.url)) {
        Log::Error("Resources: '" + entry.name + "' needs its key, which is only sent over https; not fetched");
        onBytes(std::nullopt);
        return;
    }
    // A failed attempt is retried at once until the retries are used up.
    auto retry = [core, entry, retriesLeft, onBytes](const std::string& why) {
        if (retriesLeft - 1 < 0) {
            Log::Error("Resources: could not download '" + entry.name + "': " + why);
            onBytes(std::nullopt);
            return;
        }
        Log::Warning("Resources: download of '" + entry.name + "' failed (" + why + "); trying again");
        DownloadFile(core, entry, retriesLeft - 1, onBytes);
    };
    runner->Request(
        entry.url, ManifestResourceProvider::CustomerKeyHeaders(entry.encryptionKey),
        [entry, onBytes, retry](std::vector<std::uint8_t> body, const HeaderList& answerHeaders) {
            switch (ManifestResourceProvider::CheckDownload(entry, body, answerHeaders)) {
                case DownloadCheck::Accepted: onBytes(std::move(body)); return;
                case DownloadCheck::HeaderMismatch: retry("the answer's hash header does not match the body"); return;
                case DownloadCheck::DigestMismatch: retry("the body does not match the entry's MD5"); return;
            }
        },
        [entry, onBytes, retry](const std::string& error) {
            if (error == "cancelled") {  // the HTTP client is going away: nothing more may be sent
                Log::Warning("Resources: download of '" + entry.name + "' was cancelled");
                onBytes(std::nullopt);
                return;
            }
            retry(error);
        });
}

// ---- Loading one entry ---------------------------------------------------------------------------------------

void LoadEntryWith(const std::shared_ptr<const Core>& core, const std::string& name, bool allowDownload,
                   OnSizedBytes onLoaded) {
    const ManifestEntry* found = core->Find(name);
    if (found == nullptr) {
        DeliverNothing(onLoaded);
        return;
    }
    const ManifestEntry entry = *found;
    const std::optional<fs::path> cachePath = core->CachePath(entry);

    if (cachePath) {
        std::optional<LocalFileBuffer> buffer = LocalFileBuffer::Open(*cachePath);
        if (buffer && StoredEncrypted(entry)) {
            auto plain = FileCipher::Decrypt(std::span(buffer->Data(), buffer->Length()), core->settings.atRestIv,
                                             entry.encryptionKey, CipherStrength::Bits256);
            buffer->Release();
            // The stored form keeps no length: the entry's MD5 tells where the zero padding begins.
            const std::optional<size_t> length = plain ? ContentLength(*plain, entry.md5) : std::nullopt;
            if (length) {
                if (onLoaded) onLoaded(&*plain, *length, nullptr);
                return;
            }
            Log::Warning("Resources: the cached copy of '" + entry.name + "' cannot be decrypted");
        } else if (buffer) {
            // The shared array stays taken until the callback returns, even if the receiver disposes of it earlier,
            // so a read from inside the callback never hands it to another file. A private array is the receiver's.
            if (onLoaded) {
                DisposeAction dispose = buffer->OwnsShared() ? DisposeAction([] {}) : DisposeAction();
                onLoaded(buffer->Array(), buffer->Length(), std::move(dispose));
            }
            buffer->Release();
            return;
        }
    }

    if (!allowDownload) {
        DeliverNothing(onLoaded);
        return;
    }
    DownloadFile(core, entry, ManifestResourceProvider::RetryCount,
                 [core, entry, cachePath, onLoaded](std::optional<std::vector<std::uint8_t>> bytes) {
                     if (!bytes) {
                         DeliverNothing(onLoaded);
                         return;
                     }
                     if (cachePath) core->WriteContent(entry, *cachePath, *bytes);
                     const size_t size = bytes->size();
                     if (onLoaded) onLoaded(&*bytes, size, nullptr);
                 });
}

// ---- The bulk download ---------------------------------------------------------------------------------------

struct BulkDownload {
    std::shared_ptr<const Core> core;
    std::vector<ManifestEntry> list;
    long long totalKb = 0;
    long long downloadedKb = 0;
    int preserveExtraSpaceMb = 0;
    size_t index = 0;
    DownloadProgressHandler onProgress;
    std::unordered_map<std::string, fs::path> seeds;  // file name without extension -> path

    void Report(bool outOfSpace, bool finished) const {
        if (onProgress) onProgress(ClampKb(downloadedKb), ClampKb(totalKb), outOfSpace, finished);
    }
};

// Files of a folder first, then its subfolders, depth first; a later file of the same name wins. Folders inside
// the cache folder, symbolic links to folders and unreadable folders are skipped.
std::unordered_map<std::string, fs::path> IndexSeeds(const fs::path& seedRoot, const fs::path& cacheDir) {
    std::unordered_map<std::string, fs::path> seeds;
    std::vector<fs::path> folders{seedRoot};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        if (IsInside(folder, cacheDir)) continue;
        std::error_code error;
        std::vector<fs::path> subfolders;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            if (it->is_symlink(kindError)) {
                if (it->is_regular_file(kindError)) seeds[it->path().stem().string()] = it->path();
            } else if (it->is_directory(kindError)) {
                subfolders.push_back(it->path());
            } else if (it->is_regular_file(kindError)) {
                seeds[it->path().stem().string()] = it->path();
            }
        }
        folders.insert(folders.end(), subfolders.rbegin(), subfolders.rend());
    }
    return seeds;
}

// A seed file whose content has the entry's MD5 goes into the cache instead of a download.
bool TakeSeed(const BulkDownload& run, const ManifestEntry& entry) {
    const auto seed = run.seeds.find(entry.md5);
    if (seed == run.seeds.end()) return false;
    const auto path = run.core->CachePath(entry);
    if (!path) return false;
    const auto bytes = ReadWholeFile(seed->second);
    if (!bytes || !platform::Md5HexEqualsIgnoringCase(ManifestResourceProvider::Md5Hex(*bytes), entry.md5)) {
        return false;
    }
    run.core->WriteContent(entry, *path, *bytes);
    return true;
}

// Records one entry's outcome; false when the run has ended.
bool Advance(BulkDownload& run, bool succeeded) {
    if (!succeeded) {
        run.Report(run.core->IsOutOfSpace(run.totalKb, run.preserveExtraSpaceMb), true);
        return false;
    }
    run.downloadedKb += run.list[run.index].sizeKb;
    ++run.index;
    return true;
}

// Loops while entries complete at once (cached, seeded, or a transport that answers inside the call), so that a
// long run of such entries does not deepen the stack; returns when a download goes on in the background, whose
// completion picks the loop up again.
void Pump(const std::shared_ptr<BulkDownload>& run) {
    for (;;) {
        const bool finished = run->index == run->list.size();
        run->Report(false, finished);
        if (finished) return;
        const ManifestEntry& entry = run->list[run->index];
        if (TakeSeed(*run, entry)) {
            Advance(*run, true);
            continue;
        }
        struct Step {
            bool inside = true;
            bool completed = false;
            bool succeeded = false;
        };
        auto step = std::make_shared<Step>();
        LoadEntryWith(run->core, entry.name, true,
                      [run, step](ByteArray* bytes, size_t, const DisposeAction&) {
                          if (step->inside) {
                              step->completed = true;
                              step->succeeded = bytes != nullptr;
                              return;
                          }
                          if (Advance(*run, bytes != nullptr)) Pump(run);
                      });
        step->inside = false;
        if (!step->completed) return;
        if (!Advance(*run, step->succeeded)) return;
    }
}

}  // namespace

// ---- The provider's operations -------------------------------------------------------------------------------

ManifestResourceProvider::ManifestResourceProvider(std::vector<ManifestEntry> entries, bool allowDownload,
                                                   std::optional<std::string> cacheDir,
                                                   std::optional<std::string> seedRoot, ManifestCacheSettings settings,
                                                   std::shared_ptr<ManifestDownloadRunner> runner)
    : core_(std::make_shared<Core>()) {
    core_->allowDownload = allowDownload;
    core_->settings = std::move(settings);
    core_->runner = std::move(runner);
    if (cacheDir && !cacheDir->empty()) {
        std::error_code error;
        fs::create_directories(*cacheDir, error);
        if (!error && fs::is_directory(*cacheDir, error)) {
            core_->cacheDir = fs::path(*cacheDir);
        } else {
            Log::Error("Resources: could not create the cache folder '" + *cacheDir + "'; nothing will be cached");
        }
    }
    if (seedRoot && !seedRoot->empty()) core_->seedRoot = fs::path(*seedRoot);

    for (ManifestEntry& entry : entries) {
        if (!platform::IsMd5Hex(entry.md5)) {
            Log::Error("Resources: '" + entry.name + "' has no valid MD5 text; it can be neither checked nor cached");
        }
        std::string key = NormalizeName(entry.name);
        const auto [at, inserted] = core_->index.try_emplace(key, core_->entries.size());
        if (inserted) {
            core_->names.push_back(std::move(key));
            core_->entries.push_back(std::move(entry));
        } else {
            core_->entries[at->second] = std::move(entry);
        }
    }
}

ManifestResourceProvider::~ManifestResourceProvider() = default;

void ManifestResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
    LoadEntryWith(core_, name, core_->allowDownload,
                  [onLoaded = std::move(onLoaded)](ByteArray* bytes, size_t size, const DisposeAction& dispose) {
                      if (!onLoaded) return;
                      if (bytes == nullptr) {
                          onLoaded(std::nullopt);
                      } else if (!dispose && bytes->size() == size) {
                          onLoaded(std::move(*bytes));  // ours to give
                      } else {
                          onLoaded(ByteArray(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(size)));
                      }
                  });
}

void ManifestResourceProvider::LoadDataImplementation(const std::string& name, OnSizedBytes onLoaded) {
    LoadEntryWith(core_, name, core_->allowDownload, std::move(onLoaded));
}

void ManifestResourceProvider::LoadEntry(const std::string& name, bool allowDownload, OnSizedBytes onLoaded) {
    LoadEntryWith(core_, name, allowDownload, std::move(onLoaded));
}

bool ManifestResourceProvider::TryGetPath(const std::string& name, std::string& path) {
    path.clear();
    const ManifestEntry* entry = core_->Find(name);
    if (entry == nullptr) return true;
    // An encrypted cache file is of no use to a reader that opens the path itself.
    if (!StoredEncrypted(*entry) && core_->CacheFileExists(*entry)) {
        path = core_->CachePath(*entry)->string();
    } else if (core_->allowDownload && entry->encryptionKey.empty()) {
        path = entry->url;
    }
    return true;
}

bool ManifestResourceProvider::ListImplementation(const std::string& subPath, OnNames onReady) {
    std::vector<std::string> names;
    if (subPath.empty()) {
        names = core_->names;
    } else {
        const std::string prefix = NormalizeName(subPath);
        for (const std::string& name : core_->names) {
            if (name.starts_with(prefix)) names.push_back(name.substr(prefix.size()));
        }
    }
    if (onReady) onReady(std::move(names));
    return true;
}

std::vector<ManifestEntry> ManifestResourceProvider::GetMissingEntries(const std::vector<std::string>& names) const {
    std::vector<ManifestEntry> missing;
    for (const std::string& name : names) {
        const ManifestEntry* entry = core_->Find(name);
        if (entry != nullptr && !core_->CacheFileExists(*entry)) missing.push_back(*entry);
    }
    return missing;
}

int ManifestResourceProvider::GetDownloadSizeKb(const std::vector<std::string>& names) const {
    long long total = 0;
    for (const ManifestEntry& entry : GetMissingEntries(names)) total += entry.sizeKb;
    return ClampKb(total);
}

long long ManifestResourceProvider::GetFreeSpaceMb() const { return core_->FreeSpaceMb(); }

void ManifestResourceProvider::Download(const std::vector<std::string>& names, DownloadProgressHandler onProgress,
                                        int preserveExtraSpaceMb) {
    auto run = std::make_shared<BulkDownload>();
    run->core = core_;
    run->list = GetMissingEntries(names);
    for (const ManifestEntry& entry : run->list) run->totalKb += entry.sizeKb;
    run->preserveExtraSpaceMb = preserveExtraSpaceMb;
    run->onProgress = std::move(onProgress);
    if (core_->IsOutOfSpace(run->totalKb, preserveExtraSpaceMb)) {
        run->Report(true, true);
        return;
    }
    if (core_->seedRoot && core_->cacheDir) run->seeds = IndexSeeds(*core_->seedRoot, *core_->cacheDir);
    Pump(run);
}

void ManifestResourceProvider::Cleanup(const std::set<std::string>* keep) {
    if (!core_->cacheDir) return;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(*core_->cacheDir, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_regular_file(kindError) && !it->is_symlink(kindError)) files.push_back(it->path());
    }
    if (error) return;
    std::set<std::string> kept = keep != nullptr ? *keep : std::set<std::string>{};
    for (const ManifestEntry& entry : core_->entries) {
        if (auto fileName = GetCacheFileName(entry)) kept.insert(std::move(*fileName));
    }
    for (const fs::path& file : files) {
        const std::string fileName = file.filename().string();
        if (kept.contains(fileName) || !LooksLikeCacheFile(fileName)) continue;
        std::error_code removeError;
        fs::remove(file, removeError);
    }
}

const std::optional<fs::path>& ManifestResourceProvider::CacheDir() const { return core_->cacheDir; }

std::optional<fs::path> ManifestResourceProvider::GetCachePath(const ManifestEntry& entry) const {
    return core_->CachePath(entry);
}

// ---- Supporting operations -----------------------------------------------------------------------------------

std::string ManifestResourceProvider::NormalizeName(std::string_view name) {
    std::string normalized = LowerName(name);
    std::replace(normalized.begin(), normalized.end(), '\\', '/');
    return normalized;
}

std::optional<std::string> ManifestResourceProvider::GetCacheFileName(const ManifestEntry& entry) {
    if (!platform::IsMd5Hex(entry.md5)) return std::nullopt;
    return fs::path(entry.name).extension() == ".mp4" ? entry.md5 + ".mp4" : entry.md5;
}

std::string ManifestResourceProvider::Md5Hex(std::span<const std::uint8_t> bytes) { return Md5::HexOf(bytes); }

bool ManifestResourceProvider::WriteCacheFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    const fs::path temporary = fs::path(path.string() + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        fs::remove(temporary, error);  // a full disk leaves no half-written file behind
        return false;
    }
    return true;
}

HeaderList ManifestResourceProvider::CustomerKeyHeaders(std::string_view key) {
    if (key.empty()) return {};
    return {
        {"x-amz-server-side-encryption-customer-algorithm", "AES256"},
        {"x-amz-server-side-encryption-customer-key", platform::Base64Encode(key)},
        {"x-amz-server-side-encryption-customer-key-MD5", platform::Base64Encode(Md5::Of(key))},
    };
}

DownloadCheck ManifestResourceProvider::CheckDownload(const ManifestEntry& entry, std::span<const std::uint8_t> body,
                                                      const HeaderList& answerHeaders) {
    const std::string digest = Md5Hex(body);
    for (const auto& [name, value] : answerHeaders) {
        if (Lower(name) == "x-amz-meta-customhash" && value != digest) return DownloadCheck::HeaderMismatch;
    }
    if (!platform::Md5HexEqualsIgnoringCase(digest, entry.md5)) return DownloadCheck::DigestMismatch;
    return DownloadCheck::Accepted;
}

}  // namespace plotwave::resources
