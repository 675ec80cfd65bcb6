#include "platform/codec/Base64.h"

#include <gtest/gtest.h>

using namespace plotwave::platform;

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(Base64, EncodesTheReferenceVectors) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded) << "input '" << plain << "'";
        const auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(Text(*decoded), plain);
    }
}

TEST(Base64, FileNameAlphabetHasNoSlashOrPlus) {
    const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xBF, 0xFE};
    EXPECT_EQ(Base64Encode(bytes), "+/+//g==");
    EXPECT_EQ(Base64Encode(bytes, Base64Alphabet::FileName), "-_-__g==");
    EXPECT_EQ(Base64Decode("-_-__g==", Base64Alphabet::FileName), bytes);
    EXPECT_FALSE(Base64Decode("-_-__g==").has_value());
    EXPECT_FALSE(Base64Decode("+/+//g==", Base64Alphabet::FileName).has_value());
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> bytes;
    for (int length = 0; length < 260; ++length) {
        for (auto alphabet : {Base64Alphabet::Standard, Base64Alphabet::FileName}) {
            const std::string text = Base64Encode(bytes, alphabet);
            EXPECT_EQ(text.size() % 4, 0u);
            EXPECT_EQ(Base64Decode(text, alphabet), bytes) << "length " << length;
        }
        bytes.push_back(static_cast<std::uint8_t>(255 - length));
    }
}

TEST(Base64, MalformedTextIsRefused) {
    const char* cases[] = {
        "Zg",        // not padded
        "Zg=",       // short padding
        "Z===",      // too much padding
        "====",
        "Zg==Zg==",  // padding in the middle
        "Zm9v\n",    // white space
        "Zm 9v",
        "Zh==",      // stray bits after the last byte
        "Zm9=",
        "Zm9*",
    };
    for (const char* text : cases) EXPECT_FALSE(Base64Decode(text).has_value()) << "text '" << text << "'";
}
