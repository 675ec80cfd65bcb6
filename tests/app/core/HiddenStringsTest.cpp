// Unscrambling the build's hidden configuration strings.

#include "app/core/HiddenStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotwave::app {
namespace {

// Checks that HiddenStrings::Unscramble undoes an XOR with a repeating key, and that the built-in
// settings come out readable. ScrambleAtRunTime applies the same XOR to texts chosen by a test;
// since XOR with the same byte twice restores the input, Unscramble must return the original.
std::vector<std::uint8_t> ScrambleAtRunTime(const std::string& text) {
    auto key = HiddenStrings::Key();
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key[i % key.size()]));
    return out;
}

// The 130 letters run past the 128-byte key, and the Japanese text checks that multi-byte
// characters survive byte-wise work.
TEST(HiddenStrings, UnscrambleRoundTripsTexts) {
    std::string long130;
    for (int i = 0; i < 130; ++i) long130 += static_cast<char>('a' + i % 26);
    const std::string cases[] = {"", long130, "日本語のテキスト ✓ 🎲", "http://127.0.0.1:8787/api"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(HiddenStrings::Unscramble(ScrambleAtRunTime(text)), text);
    }
}

TEST(HiddenStrings, ByteAfterTheKeyTableWrapsToKeyZero) {
    auto key = HiddenStrings::Key();
    std::vector<std::uint8_t> bytes(130, 0);
    // Index 128 uses key 128 % 128 = 0 and index 129 uses key 1; without the wrap these two
    // characters would come out wrong.
    bytes[128] = static_cast<std::uint8_t>('Z' ^ key[0]);
    bytes[129] = static_cast<std::uint8_t>('!' ^ key[1]);
    for (std::size_t i = 0; i < 128; ++i) bytes[i] = static_cast<std::uint8_t>('.' ^ key[i]);
    std::string plain = HiddenStrings::Unscramble(bytes);
    ASSERT_EQ(plain.size(), 130u);
    EXPECT_EQ(plain.substr(128), "Z!");
}

TEST(HiddenStrings, CompileTimeScrambleHidesThePlainTextAndMalformedBytesDecodeAsReplacement) {
    // constexpr makes the compiler run Scramble, so this line also proves it usable at compile
    // time.
    constexpr auto scrambled = HiddenStrings::Scramble("secret");
    EXPECT_NE(std::string(scrambled.begin(), scrambled.end()), "secret");
    EXPECT_EQ(HiddenStrings::Unscramble(scrambled), "secret");
    auto key = HiddenStrings::Key();
    std::vector<std::uint8_t> bad = {static_cast<std::uint8_t>(0xFF ^ key[0]), static_cast<std::uint8_t>('a' ^ key[1])};
    // 0xFF cannot occur in UTF-8 and becomes U+FFFD, three bytes. The literal is split because "a"
    // would otherwise be read as another hex digit of \xBD.
    EXPECT_EQ(HiddenStrings::Unscramble(bad), "\xEF\xBF\xBD" "a");
}

TEST(HiddenStrings, DefaultsSwitchOnEveryService) {
    EXPECT_EQ(HiddenStrings::ApiSettingA(), "http://127.0.0.1:8787/api");
    EXPECT_EQ(HiddenStrings::ApiSettingB(), "http://127.0.0.1:8787/oauth/token");
    EXPECT_FALSE(HiddenStrings::ApiSettingC().empty());
    EXPECT_FALSE(HiddenStrings::SignInConfig().empty());
    EXPECT_FALSE(HiddenStrings::AdGameId().empty());
    EXPECT_FALSE(HiddenStrings::SocialAppId().empty());
}

}  // namespace
}  // namespace plotwave::app
