#include "platform/codec/Md5.h"

#include <openssl/evp.h>

#include <new>

namespace plotwave::platform {

namespace {

// Fetched once: an explicit fetch avoids OpenSSL's per-call implicit lookup of the algorithm.
const EVP_MD* Md5Algorithm() {
    static const EVP_MD* const algorithm = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched != nullptr ? fetched : EVP_md5();
    }();
    return algorithm;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Md5::Md5() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_, Md5Algorithm(), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

Md5::Md5(const Md5& other) : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_MD_CTX_copy_ex(context_, other.context_) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

Md5::~Md5() { EVP_MD_CTX_free(context_); }

void Md5::Update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

void Md5::Update(std::string_view text) {
    if (!text.empty()) EVP_DigestUpdate(context_, text.data(), text.size());
}

Md5Digest Md5::Finish() {
    Md5Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    EVP_DigestInit_ex(context_, Md5Algorithm(), nullptr);
    return digest;
}

Md5Digest Md5::Of(std::span<const std::uint8_t> bytes) {
    Md5Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, Md5Algorithm(), nullptr) != 1) {
        throw std::bad_alloc();  // OpenSSL fails a one-shot digest only when it cannot allocate its context
    }
    return digest;
}

Md5Digest Md5::Of(std::string_view text) {
    return Of(std::span<const std::uint8_t>(Bytes(text), text.size()));
}

std::string Md5::HexOf(std::span<const std::uint8_t> bytes) { return HexLower(Of(bytes)); }

std::string Md5::HexOf(std::string_view text) { return HexLower(Of(text)); }

std::string HexLower(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

bool IsMd5Hex(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (HexValue(c) < 0) return false;
    }
    return true;
}

bool Md5HexEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const int x = HexValue(a[i]);
        if (x < 0 || x != HexValue(b[i])) return false;
    }
    return true;
}

}  // namespace plotwave::platform
