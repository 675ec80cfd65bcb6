#pragma once
// Facts about this device that the game service sends with its requests: the installed version name, the device
// name and the country code. A configured value wins; otherwise they come from the build and the host.

#include <string>
#include <string_view>

namespace plotwave::platform {

class DeviceInfo {
public:
    // The build's version (the project version of the build).
    static std::string VersionName();
    // `configured` when not empty, else the host name ("" when the host has none).
    static std::string DeviceName(std::string_view configured = {});
    // `configured` when not empty, else the region of the user's locale (LC_ALL, LC_MESSAGES, LANG: "de_AT.UTF-8"
    // gives "AT"), else "".
    static std::string CountryCode(std::string_view configured = {});
    // The region of one locale name, "" when it names none.
    static std::string RegionOfLocale(std::string_view locale);
};

}  // namespace plotwave::platform
