#include "platform/services/CrashReporter.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace plotwave::platform {

// Two pre-rendered copies: a Set renders into the one the handler does not read, then flips `current`.
struct CrashReporter::Rendered {
    char text[2][kBufferBytes];
    std::size_t size[2] = {0, 0};
    char path[2][4096];
    char temporary[2][4096 + 8];
    std::atomic<int> current{0};
};

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::atomic<CrashReporter::Rendered*> handlerTarget{nullptr};

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

extern "C" void OnFatalSignal(int signal) {
    CrashReporter::Rendered* rendered = handlerTarget.load();
    if (rendered) {
        int index = rendered->current.load();
        if (rendered->path[index][0] != '\0') {
            int fd = ::open(rendered->temporary[index], O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                WriteAll(fd, rendered->text[index], rendered->size[index]);
                ::fsync(fd);
                ::close(fd);
                ::rename(rendered->temporary[index], rendered->path[index]);
            }
        }
    }
    std::signal(signal, SIG_DFL);  // the handler was installed with SA_RESETHAND; this is for a raise() after
    ::raise(signal);
}

}  // namespace

CrashReporter& CrashReporter::Process() {
    static CrashReporter& reporter = *new CrashReporter();
    return reporter;
}

CrashReporter::CrashReporter() : rendered_(new Rendered()) {
    std::lock_guard lock(mutex_);
    RenderLocked();
}

CrashReporter::~CrashReporter() {
    Rendered* expected = rendered_;
    handlerTarget.compare_exchange_strong(expected, nullptr);
    delete rendered_;
}

void CrashReporter::Set(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::string(value));
    RenderLocked();
    if (observer_) observer_(key, value);
}

void CrashReporter::SetObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::optional<std::string> CrashReporter::Get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::string, std::less<>> CrashReporter::Snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void CrashReporter::Clear() {
    std::lock_guard lock(mutex_);
    values_.clear();
    RenderLocked();
}

std::string CrashReporter::Render() const {
    std::lock_guard lock(mutex_);
    const int index = rendered_->current.load();
    return std::string(rendered_->text[index], rendered_->size[index]);
}

void CrashReporter::SetFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    file_ = file;
    RenderLocked();
}

bool CrashReporter::WriteFile() const {
    std::filesystem::path file;
    {
        std::lock_guard lock(mutex_);
        file = file_;
    }
    if (file.empty()) file = Folders::Current().persistentData / kFileName;
    if (Files::WriteAtomic(file, std::string_view(Render()))) return true;
    Log::Error("Crash reporter: could not write " + file.filename().string());
    return false;
}

void CrashReporter::InstallFatalSignalHandlers() {
    {
        std::lock_guard lock(mutex_);
        if (file_.empty()) file_ = Folders::Current().persistentData / kFileName;
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        RenderLocked();
    }
    handlerTarget.store(rendered_);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

void CrashReporter::RenderLocked() {
    // Keys in name order; a pair that would overflow the buffer is left out whole, so the text stays JSON.
    const int next = 1 - rendered_->current.load();
    std::string text = "{";
    for (const auto& [key, value] : values_) {
        auto quoted = [](const std::string& raw) {
            return nlohmann::json(raw).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        std::string pair = quoted(key) + ":" + quoted(value);
        if (text.size() + pair.size() + 2 > kBufferBytes) continue;
        if (text.size() > 1) text += ",";
        text += pair;
    }
    text += "}";
    std::memcpy(rendered_->text[next], text.data(), text.size());
    rendered_->size[next] = text.size();
    std::string path = file_.string();
    if (path.size() + 1 > sizeof(rendered_->path[next])) path.clear();  // too long to write from the handler
    std::memcpy(rendered_->path[next], path.c_str(), path.size() + 1);
    std::string temporary = path.empty() ? std::string() : path + ".crash";
    std::memcpy(rendered_->temporary[next], temporary.c_str(), temporary.size() + 1);
    rendered_->current.store(next);
}

}  // namespace plotwave::platform
