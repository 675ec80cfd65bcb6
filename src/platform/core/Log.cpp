#include "platform/core/Log.h"

#include <cstdio>

namespace plotwave::platform {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}

void WriteToStderr(LogLevel level, std::string_view text) {
    std::string_view name = LogLevelName(level);
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

void Log::Exception(std::string_view context, std::exception_ptr error) {
    std::string text(context);
    text += ": ";
    text += ExceptionText(error);
    Write(LogLevel::Error, text);
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    if (CurrentSink()) {
        CurrentSink()(level, text);
    } else {
        WriteToStderr(level, text);
    }
}

LogSink Log::SetSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(mutex_);
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

size_t LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const LogEntry& entry : entries_) {
        if (entry.level == level && entry.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LogEntry& entry : entries_) {
        if (entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace plotwave::platform
