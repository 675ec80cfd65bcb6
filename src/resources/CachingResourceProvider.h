#pragma once
// Pictures and other files by address, kept in a folder on the device: a name is downloaded once and later served
// from its cache file.

#include <string>

#include "resources/WebResourceProvider.h"

namespace plotwave::resources {

class CachingResourceProvider : public WebResourceProvider {
public:
    // Creates the folder, ignoring a failure.
    explicit CachingResourceProvider(std::string cacheFolder, WebDownloadRunner* runner = nullptr);

    const std::string& CacheFolder() const { return cacheFolder_; }

    // The cache file's name for an address: the standard Base64 text of its UTF-8 bytes with "_" in place of "/"
    // (so a name never holds a separator; "+" and "=" stay); a text longer than a file name may be is replaced by
    // "~" and the SHA-256 of the address in hexadecimal.
    static std::string CacheFileName(std::string_view name);

    // The cache file when it can be read, else the download (written to the cache, failures ignored).
    void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
    using ResourceProvider::LoadDataImplementation;

private:
    std::string cacheFolder_;
};

}  // namespace plotwave::resources
