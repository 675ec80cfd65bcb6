#include "platform/fs/Files.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plotwave::platform {
namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

Files::BeforeRenameHook& Hook() {
    static Files::BeforeRenameHook hook;
    return hook;
}

std::string Describe(const std::filesystem::path& path, const char* what, int error) {
    return std::string("Files: ") + what + " '" + path.string() + "': " + std::strerror(error);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: some file systems refuse to sync folders
    ::close(fd);
}

}  // namespace

std::optional<std::vector<uint8_t>> Files::Read(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) Log::Error(Describe(path, "could not open", errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            Log::Error("Files: could not read '" + path.string() + "': it is a folder");
            return std::nullopt;
        }
        if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    }
    uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            Log::Error(Describe(path, "could not read", error));
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& path) {
    auto bytes = Read(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool Files::WriteAtomic(const std::filesystem::path& path, std::string_view text) {
    return WriteAtomic(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool Files::WriteAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path folder = path.parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Error("Files: could not create '" + folder.string() + "': " + ec.message());
        return false;
    }
    // A per-process, per-write temporary name: two writers of the same file never share one.
    static std::atomic<uint64_t> counter{0};
    std::filesystem::path temp = path;
    temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

    // Owner-only: these are the app's private files (saves, settings with the device's sign-in pair).
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error(Describe(temp, "could not create", errno));
        return false;
    }
    bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        Log::Error(Describe(temp, "could not write", error));
        std::filesystem::remove(temp, ec);
        return false;
    }
    BeforeRenameHook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    if (hook && !hook(path)) {
        Log::Error("Files: write of '" + path.string() + "' interrupted before the rename");
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        Log::Error(Describe(path, "could not replace", errno));
        std::filesystem::remove(temp, ec);
        return false;
    }
    SyncFolder(folder);
    return true;
}

void Files::RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".tmp.";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        pid_t pid = 0;
        auto [rest, parsed] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), pid);
        if (parsed != std::errc() || pid <= 0 || rest == name.data() + name.size() || *rest != '.') continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

std::optional<uint64_t> Files::FreeSpace(const std::filesystem::path& path) {
    std::filesystem::path probe = path;
    std::error_code ec;
    while (!probe.empty() && !std::filesystem::exists(probe, ec)) {
        std::filesystem::path parent = probe.parent_path();
        if (parent == probe) break;
        probe = parent;
    }
    if (probe.empty()) probe = ".";
    struct statvfs info {};
    if (::statvfs(probe.c_str(), &info) != 0) return std::nullopt;
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

void Files::SetBeforeRenameHookForTests(BeforeRenameHook hook) {
    std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

}  // namespace plotwave::platform
