#include "storage/LocalUserSettings.h"

#include "platform/core/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"
#include "storage/UserDataStore.h"

namespace plotwave::storage {

std::shared_ptr<LocalUserSettings> LocalUserSettings::Read(std::string_view name) {
    RegisterStorageRecords();
    std::shared_ptr<LocalUserSettings> settings;
    if (auto bytes = UserDataStore::Read(name)) {
        std::string problem;
        BinaryReadOptions options;
        options.typeResolver = [](std::string_view) { return std::make_shared<LocalUserSettings>(); };
        options.onError = [&](const std::string& text) { problem = text; };
        settings = BinarySerializer::Deserialize<LocalUserSettings>(*bytes, options);
        if (!settings)
            platform::Log::Error("Settings: could not read '" + std::string(name) + "', using defaults (" +
                                 (problem.empty() ? std::string("no settings record") : problem) + ")");
    }
    if (!settings) settings = std::make_shared<LocalUserSettings>();
    settings->fileName_ = std::string(name);
    return settings;
}

bool LocalUserSettings::Write() const {
    if (fileName_.empty()) return false;
    auto bytes = BinarySerializer::Serialize(*this, BinaryWriteOptions{false, BinaryCompression::Deflate});
    return bytes && UserDataStore::Write(fileName_, *bytes);
}

}  // namespace plotwave::storage
