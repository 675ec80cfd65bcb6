#pragma once
// Random (version 4) GUIDs in their standard text form: 36 lower-case characters, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".

#include <string>

namespace plotwave::platform {

class Random;

class Guid {
public:
    // From the system's entropy source: fit for identifiers that must not be guessed (device ids).
    static std::string NewV4();
    // From `random`, for reproducible tests.
    static std::string NewV4(Random& random);
};

}  // namespace plotwave::platform
