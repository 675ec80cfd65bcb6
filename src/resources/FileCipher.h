#pragma once
// At-rest encryption of cache files: Rijndael in CBC mode with zero padding, with 32-byte block and key for
// `Bits256` (16-byte block and key for `Bits128`). The key is the UTF-8 bytes of the key text and the IV the UTF-8
// bytes of the IV text, so both must encode to exactly one block's length.
//
// Files written this way depend on the IV text: it is a setting (ManifestCacheSettings::atRestIv) whose default,
// `DefaultIv`, must never change once files have been stored with it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plotwave::resources {

enum class CipherStrength { Bits128 = 0, Bits256 = 1 };

class FileCipher {
public:
    // Upper-case letters and digits in groups of 8, 8, 8 and 5 joined by hyphens: 32 ASCII characters.
    static constexpr std::string_view DefaultIv = "PW7K3M9Q-X2R8T4VD-N6J1B5HC-Z3F8L";

    // The whole input, the last block filled up with zero bytes (none added to a whole number of blocks).
    // None when the key or IV text has the wrong length.
    static std::optional<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> data,
                                                            std::string_view ivText, std::string_view keyText,
                                                            CipherStrength strength);
    // As long as the input, padding included. None for a wrong key or IV length or a partial last block.
    static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> data,
                                                            std::string_view ivText, std::string_view keyText,
                                                            CipherStrength strength);

    static std::string GetIv() { return std::string(DefaultIv); }
};

}  // namespace plotwave::resources
