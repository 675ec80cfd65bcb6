#include "resources/FileCipher.h"

#include "platform/codec/Rijndael.h"

namespace plotwave::resources {

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

size_t BlockBytes(CipherStrength strength) { return strength == CipherStrength::Bits256 ? 32 : 16; }

bool LengthsFit(std::string_view ivText, std::string_view keyText, CipherStrength strength) {
    return ivText.size() == BlockBytes(strength) && keyText.size() == BlockBytes(strength);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FileCipher::Encrypt(std::span<const std::uint8_t> data,
                                                             std::string_view ivText, std::string_view keyText,
                                                             CipherStrength strength) {
    if (!LengthsFit(ivText, keyText, strength)) return std::nullopt;
    return platform::RijndaelCbcEncryptZeroPadded(Bytes(keyText), Bytes(ivText), data);
}

std::optional<std::vector<std::uint8_t>> FileCipher::Decrypt(std::span<const std::uint8_t> data,
                                                             std::string_view ivText, std::string_view keyText,
                                                             CipherStrength strength) {
    if (!LengthsFit(ivText, keyText, strength)) return std::nullopt;
    return platform::RijndaelCbcDecrypt(Bytes(keyText), Bytes(ivText), data);
}

}  // namespace plotwave::resources
