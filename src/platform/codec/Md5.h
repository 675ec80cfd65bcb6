#pragma once
// MD5 digests, used to name and verify downloaded content (an integrity check, not a security measure).
// Backed by OpenSSL's EVP interface.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace plotwave::platform {

using Md5Digest = std::array<std::uint8_t, 16>;

// An incremental digest: Update any number of times, then Finish (which also makes it ready for a new message).
class Md5 {
public:
    Md5();
    ~Md5();
    // A copy continues from the same point: digests of several messages that share a prefix hash it once.
    Md5(const Md5& other);
    Md5& operator=(const Md5&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    void Update(std::string_view text);
    Md5Digest Finish();

    static Md5Digest Of(std::span<const std::uint8_t> bytes);
    static Md5Digest Of(std::string_view text);
    // The digest as 32 lower-case hexadecimal digits without separators.
    static std::string HexOf(std::span<const std::uint8_t> bytes);
    static std::string HexOf(std::string_view text);

private:
    evp_md_ctx_st* context_;
};

// Lower-case hexadecimal text of `bytes`, two digits per byte.
std::string HexLower(std::span<const std::uint8_t> bytes);

// True when `text` is exactly 32 hexadecimal digits (either case): the only digest text we accept as a file name.
bool IsMd5Hex(std::string_view text);

// Compares two digest texts ignoring the case of the letters.
bool Md5HexEqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace plotwave::platform
