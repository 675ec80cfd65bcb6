#pragma once
// The two identifiers with which this device signs in to the game server, kept in the settings store: "uuid" (the
// OAuth user name) and "guid" (the OAuth password). Each is 32 lower-case hexadecimal digits, made from a new random
// GUID on first use and saved at once; it never changes after that. Empty text under a key counts as absent.
// Never log them. Main thread only.

#include <string>

namespace plotwave::server {

class DeviceId {
public:
    static constexpr const char* kUuidKey = "uuid";
    static constexpr const char* kGuidKey = "guid";

    // The stored value, created and saved first when absent.
    static std::string GetOrCreateUuid();
    static std::string GetOrCreateGuid();
    // The stored value or empty text; never creates one.
    static std::string GetUuid();
    static std::string GetGuid();
};

}  // namespace plotwave::server
