#include "server/api/DeviceId.h"

#include <algorithm>

#include "platform/core/Guid.h"
#include "platform/prefs/Settings.h"

namespace plotwave::server {
namespace {

std::string GetOrCreate(const char* key) {
    platform::Settings& settings = platform::Settings::Current();
    std::string value = settings.GetString(key, "");
    if (!value.empty()) return value;
    value = platform::Guid::NewV4();  // from the system's entropy source: the guid is a password
    std::erase(value, '-');
    settings.SetString(key, value);
    (void)settings.Save();  // at once, so the value survives an abrupt end of the process (a failure is logged)
    return value;
}

}  // namespace

std::string DeviceId::GetOrCreateUuid() { return GetOrCreate(kUuidKey); }
std::string DeviceId::GetOrCreateGuid() { return GetOrCreate(kGuidKey); }
std::string DeviceId::GetUuid() { return platform::Settings::Current().GetString(kUuidKey, ""); }
std::string DeviceId::GetGuid() { return platform::Settings::Current().GetString(kGuidKey, ""); }

}  // namespace plotwave::server
