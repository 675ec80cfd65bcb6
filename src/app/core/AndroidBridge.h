#pragma once
// What the game service asks of the phone: the installed version name, the device name and the country code.
// On this desktop build they are device facts: the build's version, the configured device name or the host
// name, the configured country code or the locale's region.

#include <string>

namespace plotwave::app {

class AndroidBridge {
public:
    static std::string GetVersionName();
    static std::string GetDeviceName();
    static std::string GetCountryCode();
};

}  // namespace plotwave::app
