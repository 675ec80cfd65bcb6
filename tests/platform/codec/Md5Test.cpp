#include "platform/codec/Md5.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plotwave::platform;

namespace {

// RFC 1321, appendix A.5.
struct DigestCase {
    const char* message;
    const char* hex;
};
const DigestCase kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(Md5, MatchesTheReferenceDigests) {
    for (const auto& c : kRfc1321) {
        EXPECT_EQ(Md5::HexOf(std::string_view(c.message)), c.hex) << "message '" << c.message << "'";
    }
}

TEST(Md5, IncrementalUpdatesEqualOneShotAndTheContextIsReusable) {
    std::vector<std::uint8_t> bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    const Md5Digest whole = Md5::Of(bytes);

    Md5 md5;
    for (size_t at = 0; at < bytes.size(); at += 4093) {
        md5.Update(std::span(bytes).subspan(at, std::min<size_t>(4093, bytes.size() - at)));
    }
    EXPECT_EQ(md5.Finish(), whole);
    md5.Update(std::string_view("abc"));
    EXPECT_EQ(HexLower(md5.Finish()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, OnlyThirtyTwoHexDigitsCountAsADigestText) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"d41d8cd98f00b204e9800998ecf8427e", true},
        {"D41D8CD98F00B204E9800998ECF8427E", true},
        {"d41d8cd98f00b204e9800998ecf8427", false},    // 31 digits
        {"d41d8cd98f00b204e9800998ecf8427e0", false},  // 33 digits
        {"../../../../../../../../etc/pass", false},   // 32 characters, not digits
        {"d41d8cd98f00b204e9800998ecf8427g", false},
        {"d41d8cd98f00b204e9800998ecf842 e", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMd5Hex(c.text), c.accepted) << "text '" << c.text << "'";
    EXPECT_FALSE(IsMd5Hex(std::string_view("d41d8cd98f00b204e9800998ecf8427\0", 32)));
}

TEST(Md5, DigestTextsCompareIgnoringCaseOnly) {
    EXPECT_TRUE(Md5HexEqualsIgnoringCase("00aBcD", "00AbCd"));
    EXPECT_FALSE(Md5HexEqualsIgnoringCase("00abcd", "00abce"));
    EXPECT_FALSE(Md5HexEqualsIgnoringCase("00abcd", "00abc"));
    EXPECT_FALSE(Md5HexEqualsIgnoringCase("zz", "zz"));  // not hexadecimal at all
}

TEST(Md5, ACopyContinuesFromTheSharedPrefix) {
    Md5 prefix;
    prefix.Update(std::string_view("message "));
    Md5 copy(prefix);
    prefix.Update(std::string_view("digest"));
    copy.Update(std::string_view("digest"));
    EXPECT_EQ(HexLower(copy.Finish()), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(HexLower(prefix.Finish()), "f96b697d7cb7938d525a2f31aaf161d0");
}
