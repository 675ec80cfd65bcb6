#include "platform/codec/Zlib.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace plotwave::platform;

namespace {
std::vector<uint8_t> Of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

TEST(Zlib, Crc32MatchesTheStandardCheckValue) {
    EXPECT_EQ(Zlib::Crc32(Of("123456789")), 0xCBF43926u);
    EXPECT_EQ(Zlib::Crc32({}), 0u);
}

TEST(Zlib, BothFormatsRoundTripAndDiffer) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 100000; ++i) data.push_back(static_cast<uint8_t>(i * 7 % 13));
    auto wrapped = Zlib::Compress(data, ZlibFormat::Zlib);
    auto raw = Zlib::Compress(data, ZlibFormat::RawDeflate);
    ASSERT_TRUE(wrapped && raw);
    EXPECT_EQ((*wrapped)[0], 0x78);  // zlib header
    EXPECT_EQ(wrapped->size(), raw->size() + 6);
    EXPECT_EQ(*Zlib::Inflate(*wrapped, ZlibFormat::Zlib, data.size()), data);
    EXPECT_EQ(*Zlib::Inflate(*raw, ZlibFormat::RawDeflate, data.size()), data);
    EXPECT_FALSE(Zlib::Inflate(*raw, ZlibFormat::Zlib, data.size()));
    auto empty = Zlib::Compress({}, ZlibFormat::RawDeflate);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(Zlib::Inflate(*empty, ZlibFormat::RawDeflate, 0)->empty());
}

TEST(Zlib, InflateRefusesOutputBeyondTheCapAndTruncatedStreams) {
    std::vector<uint8_t> zeros(1 << 20, 0);
    auto packed = *Zlib::Compress(zeros, ZlibFormat::RawDeflate);
    EXPECT_FALSE(Zlib::Inflate(packed, ZlibFormat::RawDeflate, zeros.size() - 1));
    EXPECT_TRUE(Zlib::Inflate(packed, ZlibFormat::RawDeflate, zeros.size(), 16));
    packed.resize(packed.size() / 2);
    EXPECT_FALSE(Zlib::Inflate(packed, ZlibFormat::RawDeflate, zeros.size()));
    EXPECT_FALSE(Zlib::Inflate(Of("not a stream"), ZlibFormat::Zlib, 100));
}

TEST(Zlib, InflateIntoReusesTheBufferAndReplacesItsContents) {
    std::vector<uint8_t> big(100000), small(10);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 % 251);
    for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint8_t>(i + 1);
    auto bigPacked = *Zlib::Compress(big, ZlibFormat::RawDeflate);
    auto smallPacked = *Zlib::Compress(small, ZlibFormat::Zlib);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Zlib::InflateInto(bigPacked, ZlibFormat::RawDeflate, big.size(), out, big.size()));
    EXPECT_EQ(out, big);
    const uint8_t* kept = out.data();
    ASSERT_TRUE(Zlib::InflateInto(smallPacked, ZlibFormat::Zlib, 1000, out, small.size()));
    EXPECT_EQ(out, small);
    EXPECT_EQ(out.data(), kept);
    EXPECT_FALSE(Zlib::InflateInto(bigPacked, ZlibFormat::RawDeflate, big.size() - 1, out, big.size()));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(Zlib::InflateInto(bigPacked, ZlibFormat::RawDeflate, big.size(), out));  // grows from no hint
    EXPECT_EQ(out, big);
}
