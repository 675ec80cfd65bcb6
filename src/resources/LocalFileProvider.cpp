#include "resources/LocalFileProvider.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/fs/Folders.h"

namespace plotwave::resources {

namespace fs = std::filesystem;

namespace {

// `visited` holds the real paths of the folders already listed: a symbolic link back to a folder above would
// otherwise recurse without end.
void Collect(const fs::path& folder, std::string_view prefix, std::vector<std::string>& names,
             std::set<fs::path>& visited) {
    std::error_code ec;
    fs::path real = fs::canonical(folder, ec);
    if (ec || !visited.insert(std::move(real)).second) return;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(it->path());
        } else if (it->is_regular_file(typeError)) {
            std::string full = it->path().string();
            std::string_view rest(full);
            if (rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
            while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            names.emplace_back(rest);
        }
    }
    for (const auto& sub : folders) Collect(sub, prefix, names, visited);
}

}  // namespace

LocalFileProvider::LocalFileProvider() : root_(platform::Folders::Current().applicationData.string()) {}

LocalFileProvider::LocalFileProvider(std::string root) : root_(std::move(root)) {}

bool LocalFileProvider::TryGetPath(const std::string& name, std::string& path) {
    path.clear();
    if (!IsContainedName(name)) return true;
    std::string candidate = JoinPath(root_, name);
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) path = std::move(candidate);
    return true;
}

void LocalFileProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
    std::string path;
    TryGetPath(name, path);
    if (path.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        onLoaded(std::nullopt);
        return;
    }
    ByteArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        platform::Log::Warning("Resources: could not read '" + name + "'");
        onLoaded(std::nullopt);
        return;
    }
    onLoaded(std::move(bytes));
}

bool LocalFileProvider::ListImplementation(const std::string& subPath, OnNames onReady) {
    if (!subPath.empty() && !IsContainedName(subPath)) {
        onReady(std::nullopt);
        return false;
    }
    std::string folder = subPath.empty() ? root_ : JoinPath(root_, subPath);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        onReady(std::nullopt);
        return false;
    }
    std::vector<std::string> names;
    std::set<fs::path> visited;
    Collect(folder, folder, names, visited);
    onReady(std::move(names));
    return true;
}

}  // namespace plotwave::resources
