#include "platform/fs/Folders.h"

#include <cstdlib>
#include <optional>

namespace plotwave::platform {
namespace {

std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::filesystem::path Home() {
    if (auto home = AbsoluteEnv("HOME")) return *home;
    return std::filesystem::temp_directory_path();
}

}  // namespace

Folders Folders::RootedIn(const std::filesystem::path& root) {
    return {root / "data", root / "app", root / "cache"};
}

Folders Folders::FromEnvironment() {
    std::filesystem::path data = AbsoluteEnv("XDG_DATA_HOME").value_or(Home() / ".local" / "share") / "plotwave";
    std::filesystem::path cache = AbsoluteEnv("XDG_CACHE_HOME").value_or(Home() / ".cache") / "plotwave";
    return {data, data / "app", cache};
}

}  // namespace plotwave::platform
