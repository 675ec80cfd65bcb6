#include "resources/CachingResourceProvider.h"

#include "platform/codec/Base64.h"

#include <algorithm>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace plotwave::resources {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCacheNameLength = 200;  // file systems allow 255 bytes per name

// Standard Base64, except that "/" (a folder separator) is written as "_", which standard Base64 never uses.
std::string Base64FlatName(std::string_view text) {
    std::string out = platform::Base64Encode(text);
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::optional<ByteArray> ReadFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    ByteArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void WriteCacheFile(const std::string& path, const ByteArray& bytes) {
    std::string temp = path + "_";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
}

}  // namespace

CachingResourceProvider::CachingResourceProvider(std::string cacheFolder, WebDownloadRunner* runner)
    : WebResourceProvider(runner), cacheFolder_(std::move(cacheFolder)) {
    std::error_code ec;
    fs::create_directories(cacheFolder_, ec);
}

std::string CachingResourceProvider::CacheFileName(std::string_view name) {
    std::string encoded = Base64FlatName(name);
    if (encoded.size() > kMaxCacheNameLength) return "~" + Sha256Hex(name);
    return encoded;
}

void CachingResourceProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
    if (name.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    std::string cacheFile = JoinPath(cacheFolder_, CacheFileName(name));
    if (auto cached = ReadFile(cacheFile)) {
        onLoaded(std::move(cached));
        return;
    }
    std::string address;
    TryGetPath(name, address);
    if (address.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    Download(address, [cacheFile, onLoaded = std::move(onLoaded)](std::optional<ByteArray> bytes) {
        if (bytes) WriteCacheFile(cacheFile, *bytes);
        onLoaded(std::move(bytes));
    });
}

}  // namespace plotwave::resources
