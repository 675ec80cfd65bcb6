/*
 * Answers from platform::DeviceInfo, looking up the configured device name and country code in the
 * current BuildConfig anew on each call.
 */
#include "app/core/AndroidBridge.h"

#include "app/core/BuildConfig.h"
#include "platform/services/DeviceInfo.h"

namespace plotwave::app {

std::string AndroidBridge::GetVersionName() { return platform::DeviceInfo::VersionName(); }
std::string AndroidBridge::GetDeviceName() {
    return platform::DeviceInfo::DeviceName(BuildConfig::Current().deviceName);
}
std::string AndroidBridge::GetCountryCode() {
    return platform::DeviceInfo::CountryCode(BuildConfig::Current().countryCode);
}

}  // namespace plotwave::app
