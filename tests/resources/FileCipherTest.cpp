#include "resources/FileCipher.h"

#include <gtest/gtest.h>

using namespace plotwave::resources;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

constexpr std::string_view kKey = "Q9v2LmX7pR4tZ8wK1nB6yH3cF5jD0sAe";
constexpr std::string_view kPlain = "Chapter one begins in the rain. The lighthouse keeper";

}  // namespace

TEST(FileCipher, DefaultIvHasTheStoredShape) {
    const std::string iv = FileCipher::GetIv();
    ASSERT_EQ(iv.size(), 32u);
    for (size_t i = 0; i < iv.size(); ++i) {
        if (i == 8 || i == 17 || i == 26) {
            EXPECT_EQ(iv[i], '-') << i;
        } else {
            EXPECT_TRUE((iv[i] >= 'A' && iv[i] <= 'Z') || (iv[i] >= '0' && iv[i] <= '9')) << i;
        }
    }
}

TEST(FileCipher, EncryptsToTheStoredFormAndBack) {
    // Produced once with libmcrypt's rijndael-256 in CBC mode over the zero-padded text, with the default IV.
    const char* stored =
        "d54acc3a3fbcbabf454b04d38d7d6d50022d64493edf6e2bfb35225efacd6e11"
        "3ad5fe585c59c8aa6d04725627219da34ff65c93476a99f8f87f3901b0baa39e";
    const auto sealed = FileCipher::Encrypt(Bytes(kPlain), FileCipher::GetIv(), kKey, CipherStrength::Bits256);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(Hex(*sealed), stored);

    const auto opened = FileCipher::Decrypt(*sealed, FileCipher::GetIv(), kKey, CipherStrength::Bits256);
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->size(), 64u);  // the padding comes back too
    EXPECT_EQ(std::string(opened->begin(), opened->begin() + kPlain.size()), kPlain);
    for (size_t i = kPlain.size(); i < opened->size(); ++i) EXPECT_EQ((*opened)[i], 0) << i;
}

TEST(FileCipher, WholeBlocksGetNoPaddingAndEmptyStaysEmpty) {
    const std::vector<std::uint8_t> block(64, 0xAB);
    auto sealed = FileCipher::Encrypt(block, FileCipher::GetIv(), kKey, CipherStrength::Bits256);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->size(), 64u);
    EXPECT_EQ(FileCipher::Decrypt(*sealed, FileCipher::GetIv(), kKey, CipherStrength::Bits256), block);
    sealed = FileCipher::Encrypt({}, FileCipher::GetIv(), kKey, CipherStrength::Bits256);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(sealed->empty());
}

TEST(FileCipher, WrongLengthsGiveNone) {
    const auto data = Bytes(kPlain);
    const std::string iv = FileCipher::GetIv();
    const std::vector<std::uint8_t> partial(33, 1);
    EXPECT_FALSE(FileCipher::Encrypt(data, iv, kKey.substr(1), CipherStrength::Bits256).has_value());
    EXPECT_FALSE(FileCipher::Encrypt(data, iv.substr(1), kKey, CipherStrength::Bits256).has_value());
    EXPECT_FALSE(FileCipher::Decrypt(partial, iv, kKey, CipherStrength::Bits256).has_value());
    // The 128-bit form needs a 16-byte IV, so the 32-character IV text never fits it.
    EXPECT_FALSE(FileCipher::Encrypt(data, iv, kKey.substr(0, 16), CipherStrength::Bits128).has_value());
    const auto small = FileCipher::Encrypt(data, iv.substr(0, 16), kKey.substr(0, 16), CipherStrength::Bits128);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), 64u);
}
