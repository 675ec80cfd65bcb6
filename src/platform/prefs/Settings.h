#pragma once
// The key-value settings store: strings, integers and floats under text keys, kept in one JSON file
// ("settings.json" in the persistent data folder for the process-wide store) and written atomically by `Save`.
// A value is read back only as the type it was stored with; any other type reads as the default.
// A file that cannot be parsed gives an empty store and one logged error; it is replaced at the next save.
// Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

class Settings {
public:
    // A store kept in `file`, loaded at once (a missing file is an empty store).
    explicit Settings(std::filesystem::path file);

    // The process-wide store in the current persistent data folder, opened on first use (ProcessWide.h).
    static Settings& Current() { return ProcessWide<Settings>::Get(); }
    // Installs `settings` (null: reopen on next use) and returns the previous store (the launcher saves it).
    static std::shared_ptr<Settings> Replace(std::shared_ptr<Settings> settings) {
        return ProcessWide<Settings>::Replace(std::move(settings));
    }
    using Scoped = ScopedCurrent<Settings>;
    static constexpr const char* kFileName = "settings.json";

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    // Writes the store when it changed since it was loaded or saved; false (logged) when the write failed, in which
    // case the file keeps its previous content and the changes stay pending.
    [[nodiscard]] bool Save();
    // Reads the file again, dropping unsaved changes.
    void Reload();
    bool HasUnsavedChanges() const { return dirty_; }
    const std::filesystem::path& File() const { return file_; }

private:
    friend class ProcessWide<Settings>;
    static std::shared_ptr<Settings> MakeCurrent();

    using Value = std::variant<std::string, int, float>;
    template <class T>
    const T* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace plotwave::platform
