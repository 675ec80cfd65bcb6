#include "platform/services/DeviceInfo.h"

#include <cctype>
#include <cstdlib>

#include <unistd.h>

#ifndef PLOTWAVE_VERSION
#define PLOTWAVE_VERSION "0.0.0"
#endif

namespace plotwave::platform {

std::string DeviceInfo::VersionName() { return PLOTWAVE_VERSION; }

std::string DeviceInfo::DeviceName(std::string_view configured) {
    if (!configured.empty()) return std::string(configured);
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) return {};
    return name;
}

std::string DeviceInfo::RegionOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string_view rest = locale.substr(underscore + 1);
    rest = rest.substr(0, rest.find_first_of(".@"));
    if (rest.size() < 2 || rest.size() > 3) return {};
    std::string region;
    for (char c : rest) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
        region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return region;
}

std::string DeviceInfo::CountryCode(std::string_view configured) {
    if (!configured.empty()) return std::string(configured);
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return RegionOfLocale(value);  // the first set variable decides, as for the C library
    }
    return {};
}

}  // namespace plotwave::platform
