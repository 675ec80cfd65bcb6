#pragma once

#include <string>

namespace plotwave::resources {

// One resource the manifest provider can serve, as the game server describes it.
struct ManifestEntry {
    std::string name;           // the resource name as the rest of the app asks for it
    std::string md5;            // MD5 of the content as hexadecimal text; also its cache file name
    std::string url;            // download address
    std::string encryptionKey;  // may be empty: the content store's customer key and, when encryptLocal, the at-rest key
    bool encryptLocal = false;  // keep the cached file encrypted (only with a non-empty key)
    int sizeKb = 0;             // for progress and the free-space check
};

}  // namespace plotwave::resources
