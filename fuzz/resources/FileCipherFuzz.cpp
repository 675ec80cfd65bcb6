// Arbitrary cache-file bytes through at-rest decryption and the content-length search: never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "resources/FileCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using plotwave::resources::CipherStrength;
    using plotwave::resources::FileCipher;
    const std::span<const std::uint8_t> bytes(data, size);
    auto plain = FileCipher::Decrypt(bytes, FileCipher::GetIv(), "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe", CipherStrength::Bits256);
    if (plain) {
        auto again = FileCipher::Encrypt(*plain, FileCipher::GetIv(), "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe",
                                         CipherStrength::Bits256);
        if (!again || *again != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
    }
    return 0;
}
