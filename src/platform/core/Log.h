#pragma once
// The engine log: three levels, one process-wide sink (stderr unless replaced), and a capture for tests.
// Callers write a fixed text naming their subsystem ("Resources: could not read 'x'"), never a secret.

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::platform {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// The text of an exception: what() of a std::exception, "unknown error" for anything else or for none.
std::string ExceptionText(std::exception_ptr error);

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Safe from any thread; the sink runs under the log's lock, so it must not log itself.
    static void Write(LogLevel level, std::string_view text);

    // The one way a caught exception is logged: "<context>: <ExceptionText>" at error level. Inside a catch
    // block the default is the exception being handled: `catch (...) { Log::Exception("Objects: x failed"); }`.
    static void Exception(std::string_view context, std::exception_ptr error = std::current_exception());

    // Replaces the sink and returns the previous one; an empty sink restores the stderr default.
    static LogSink SetSink(LogSink sink);
};

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Records every line logged while it lives (from any thread) and restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // Number of lines at `level` that contain `fragment`.
    size_t Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    LogSink previous_;
};

}  // namespace plotwave::platform
