#pragma once
// The crash reporter's user metadata: short key/value texts that a crash report carries (which screen, ad,
// sign-in and push state the app was in). Kept in memory and written as a JSON object to a file in the data
// folder: at exit (`WriteFile`) and, once `InstallFatalSignalHandlers` ran, from the handler of a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). The handler only writes a buffer rendered in advance (each `Set`
// renders it again), with async-signal-safe calls, then lets the signal take its default course.
// Safe from any thread: the push service's notices set their key from its own thread.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plotwave::platform {

class CrashReporter {
public:
    static constexpr const char* kFileName = "crash-metadata.json";
    // The rendered metadata never exceeds this; keys beyond it are left out of the crash file (never cut).
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    // The process's reporter (never destroyed, so a late signal still finds it).
    static CrashReporter& Process();

    CrashReporter();
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void Set(std::string_view key, std::string_view value);
    std::optional<std::string> Get(std::string_view key) const;
    std::map<std::string, std::string, std::less<>> Snapshot() const;
    void Clear();

    // Called with every key and value set, on the setting thread and under the reporter's lock (so calls arrive in
    // the order the values were stored); it must not call the reporter. Tests follow a key's history with it.
    using Observer = std::function<void(std::string_view key, std::string_view value)>;
    void SetObserver(Observer observer);

    // The metadata as one JSON object, keys in name order: what a crash would write.
    std::string Render() const;

    // Where the crash file goes; the data folder's kFileName when never set.
    void SetFile(const std::filesystem::path& file);
    // Writes the metadata (atomically) to the file; false, logged, when that fails.
    bool WriteFile() const;

    // Makes the fatal signals write this reporter's pre-rendered metadata to its file before the process ends.
    // One reporter at a time owns the handlers; installing again moves them.
    void InstallFatalSignalHandlers();

    struct Rendered;  // what the signal handler writes

private:
    void RenderLocked();

    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
    std::filesystem::path file_;
    Observer observer_;
    Rendered* rendered_;  // two buffers flipped atomically, read by the signal handler
};

}  // namespace plotwave::platform
