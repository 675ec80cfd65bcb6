#include "platform/codec/Rijndael.h"

#include <gtest/gtest.h>
#include <mcrypt.h>

#include <random>
#include <string>

using namespace plotwave::platform;

namespace {

std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::vector<std::uint8_t> RandomBytes(std::mt19937& random, size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// libmcrypt's "rijndael-256" (32-byte blocks) as the reference; it works in place on whole blocks.
std::vector<std::uint8_t> Mcrypt(const char* mode, bool encrypt, std::vector<std::uint8_t> key,
                                 std::vector<std::uint8_t> iv, std::vector<std::uint8_t> data) {
    char algorithm[] = "rijndael-256";
    std::string modeName = mode;
    MCRYPT td = mcrypt_module_open(algorithm, nullptr, modeName.data(), nullptr);
    EXPECT_NE(td, nullptr);
    if (td == nullptr) return {};
    EXPECT_EQ(mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.empty() ? nullptr : iv.data()), 0);
    if (encrypt) {
        mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
    } else {
        mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    }
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Known-answer vectors of the Rijndael design for every block length we support: the worked example with the
// digits of pi as plain text and the AES example key, extended; the variable-key and variable-text tests for a
// 32-byte block and key; and the FIPS-197 example for the 16-byte block.
const BlockVector kKnownAnswers[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"8000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
    {"4000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "1f00b4dd622c0b2951f25970b0ed47a65f513112daca242b5292ca314917bf94"},
    {"2000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "2aa9f4be159f9f8777561281c1cc4fcd7435e6e855e222426c309838abd5ffee"},
    {"1000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "b4adf28c3a85c337aa3150e3032b941aa49f12f911221dd91a62919cad447cfb"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "8000000000000000000000000000000000000000000000000000000000000000",
     "159a08e46e616e6e9978502010daff922eb362e77dcaaf02eaeb7354eb8b8dba"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "4000000000000000000000000000000000000000000000000000000000000000",
     "2756ddecd7558b198962f092d7ba3eef45d9e287380aab8e852658092aa9dfa1"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "2000000000000000000000000000000000000000000000000000000000000000",
     "87b829fb7b0c16c408151d323fcb8b56ebc0573747d46c2b47bfd533ed3273c9"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "1000000000000000000000000000000000000000000000000000000000000000",
     "db462eec713d4cc89607dca35c4fe6e8d618c8bdacd3dd1c0a1b14e6ca8c23c6"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d", "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
};

}  // namespace

TEST(Rijndael, KnownAnswerVectorsForEveryBlockLength) {
    for (const auto& v : kKnownAnswers) {
        const auto key = Hex(v.key);
        const auto plain = Hex(v.plain);
        const auto cipher = Rijndael::Create(key, plain.size());
        ASSERT_TRUE(cipher.has_value()) << v.key;
        std::vector<std::uint8_t> out(plain.size());
        cipher->EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, Hex(v.cipher)) << "key " << v.key << " plain " << v.plain;
        cipher->DecryptBlock(out.data(), out.data());
        EXPECT_EQ(out, plain) << "key " << v.key << " plain " << v.plain;
    }
}

TEST(Rijndael, EveryOneBitKeyAgreesWithLibmcrypt) {
    // The variable-key test: each of the 256 keys with a single bit set, encrypting an all-zero block.
    const std::vector<std::uint8_t> zero(32, 0);
    for (int bit = 0; bit < 256; ++bit) {
        std::vector<std::uint8_t> key(32, 0);
        key[bit / 8] = static_cast<std::uint8_t>(0x80 >> (bit % 8));
        const auto cipher = Rijndael::Create(key, 32);
        ASSERT_TRUE(cipher.has_value());
        std::vector<std::uint8_t> out(32);
        cipher->EncryptBlock(zero.data(), out.data());
        EXPECT_EQ(out, Mcrypt("ecb", true, key, {}, zero)) << "key bit " << bit;
    }
}

TEST(Rijndael, CbcZeroPaddedMatchesLibmcryptBothWays) {
    std::mt19937 random(20261230);
    for (size_t length : {0u, 1u, 31u, 32u, 33u, 64u, 1000u, 4096u}) {
        const auto key = RandomBytes(random, 32);
        const auto iv = RandomBytes(random, 32);
        const auto plain = RandomBytes(random, length);
        std::vector<std::uint8_t> padded = plain;
        padded.resize((length + 31) / 32 * 32, 0);

        const auto ours = RijndaelCbcEncryptZeroPadded(key, iv, plain);
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(*ours, Mcrypt("cbc", true, key, iv, padded)) << "length " << length;

        const auto back = RijndaelCbcDecrypt(key, iv, Mcrypt("cbc", true, key, iv, padded));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, padded) << "length " << length;  // the padding comes back with the data
    }
}

TEST(Rijndael, CbcInPiecesEqualsCbcInOneGo) {
    std::mt19937 random(7);
    const auto key = RandomBytes(random, 32);
    const auto iv = RandomBytes(random, 32);
    const auto plain = RandomBytes(random, 32 * 50);
    const auto cipher = Rijndael::Create(key, 32);
    ASSERT_TRUE(cipher.has_value());

    std::vector<std::uint8_t> whole = plain;
    std::vector<std::uint8_t> chain = iv;
    ASSERT_TRUE(cipher->EncryptCbc(whole, chain));

    std::vector<std::uint8_t> pieces = plain;
    chain = iv;
    ASSERT_TRUE(cipher->EncryptCbc(std::span(pieces).subspan(0, 32 * 17), chain));
    ASSERT_TRUE(cipher->EncryptCbc(std::span(pieces).subspan(32 * 17), chain));
    EXPECT_EQ(pieces, whole);

    chain = iv;
    ASSERT_TRUE(cipher->DecryptCbc(std::span(pieces).subspan(0, 32 * 3), chain));
    ASSERT_TRUE(cipher->DecryptCbc(std::span(pieces).subspan(32 * 3), chain));
    EXPECT_EQ(pieces, plain);
}

TEST(Rijndael, WrongLengthsAreRefusedAndLeaveDataAlone) {
    const std::vector<std::uint8_t> key32(32, 1), key31(31, 1), key20(20, 1);
    const std::vector<std::uint8_t> iv32(32, 2), iv20(20, 2), iv0;
    const std::vector<std::uint8_t> data33(33, 3), data32(32, 3);
    EXPECT_FALSE(Rijndael::Create(key31, 32).has_value());
    EXPECT_FALSE(Rijndael::Create(key20, 32).has_value());
    EXPECT_FALSE(Rijndael::Create(key32, 20).has_value());
    EXPECT_FALSE(RijndaelCbcEncryptZeroPadded(key31, iv32, data32).has_value());
    EXPECT_FALSE(RijndaelCbcEncryptZeroPadded(key32, iv20, data32).has_value());
    EXPECT_FALSE(RijndaelCbcEncryptZeroPadded(key32, iv0, data32).has_value());
    EXPECT_FALSE(RijndaelCbcDecrypt(key32, iv32, data33).has_value());
    EXPECT_FALSE(RijndaelCbcDecrypt(key31, iv32, data32).has_value());

    const auto cipher = Rijndael::Create(key32, 32);
    std::vector<std::uint8_t> data = data33;
    std::vector<std::uint8_t> chain = iv32;
    EXPECT_FALSE(cipher->DecryptCbc(data, chain));
    EXPECT_EQ(data, data33);
    EXPECT_EQ(chain, iv32);
}
