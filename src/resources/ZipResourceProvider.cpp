#include "resources/ZipResourceProvider.h"

#include "platform/core/Log.h"

namespace plotwave::resources {

ZipResourceProvider::ZipResourceProvider(const std::string& path) {
    std::string error;
    archive_ = platform::ZipArchive::Open(path, &error);
    if (!archive_) {
        platform::Log::Error("Unable to read zip file " + path + " error: " + error);
        return;
    }
    BuildIndex();
}

ZipResourceProvider::ZipResourceProvider(ByteArray archiveBytes) {
    std::string error;
    archive_ = platform::ZipArchive::OpenMemory(std::move(archiveBytes), &error);
    if (!archive_) {
        platform::Log::Error("Unable to read zip, error: " + error);
        return;
    }
    BuildIndex();
}

void ZipResourceProvider::BuildIndex() {
    for (const auto& entry : archive_->Entries()) {
        if (entry.isFolder) continue;
        std::string key = LowerName(entry.name);
        if (index_.emplace(key, &entry).second) names_.push_back(std::move(key));  // the first of a name wins
    }
}

void ZipResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
    if (name.empty() || !archive_) {
        onLoaded(std::nullopt);
        return;
    }
    auto it = index_.find(LowerName(name));
    if (it == index_.end()) {
        onLoaded(std::nullopt);
        return;
    }
    std::string error;
    auto bytes = archive_->Extract(*it->second, &error);
    if (!bytes) platform::Log::Warning("Resources: could not extract '" + name + "' from the zip: " + error);
    onLoaded(std::move(bytes));
}

bool ZipResourceProvider::ListImplementation(const std::string& subPath, OnNames onReady) {
    std::vector<std::string> names;
    std::string prefix = LowerName(subPath);
    for (const auto& key : names_) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        std::string_view rest(key);
        rest.remove_prefix(prefix.size());
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        if (!rest.empty()) names.emplace_back(rest);
    }
    onReady(std::move(names));
    return true;
}

}  // namespace plotwave::resources
