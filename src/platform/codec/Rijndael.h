#pragma once
// The Rijndael block cipher with the block and key lengths of the original design (16, 24 or 32 bytes each),
// including the 32-byte block that AES and the common crypto libraries leave out, and CBC chaining over it.
// Table-driven (one 32-bit table look-up per byte and round).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plotwave::platform {

class Rijndael {
public:
    // None unless key and block are each 16, 24 or 32 bytes long.
    static std::optional<Rijndael> Create(std::span<const std::uint8_t> key, size_t blockBytes);

    size_t BlockBytes() const { return static_cast<size_t>(columns_) * 4; }

    // One block each; `in` and `out` may be the same buffer.
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // CBC in place over whole blocks. `chain` (one block) is the IV on entry and the last ciphertext block on
    // return, so a long message can be processed in pieces. False (and nothing changed) when `data` is not a
    // whole number of blocks or `chain` is not one block.
    bool EncryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> chain) const;
    bool DecryptCbc(std::span<std::uint8_t> data, std::span<std::uint8_t> chain) const;

private:
    Rijndael() = default;

    static constexpr int kMaxRoundKeyWords = 8 * 15;  // 32-byte block, 14 rounds

    int columns_ = 0;  // block length in 32-bit words
    int rounds_ = 0;
    std::array<std::uint32_t, kMaxRoundKeyWords> encryptKeys_{};
    std::array<std::uint32_t, kMaxRoundKeyWords> decryptKeys_{};  // in decryption order, mixed for the table rounds
};

// CBC with zero padding: the last block is filled up with zero bytes (an input that is already a whole number of
// blocks gets none). The block length is the IV's length. None when the key or IV length is not allowed.
std::optional<std::vector<std::uint8_t>> RijndaelCbcEncryptZeroPadded(std::span<const std::uint8_t> key,
                                                                      std::span<const std::uint8_t> iv,
                                                                      std::span<const std::uint8_t> plain);

// The inverse: the output is as long as the input, padding included. None when the key or IV length is not
// allowed or the input is not a whole number of blocks.
std::optional<std::vector<std::uint8_t>> RijndaelCbcDecrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> cipher);

}  // namespace plotwave::platform
