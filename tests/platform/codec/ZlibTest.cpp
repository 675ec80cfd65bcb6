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
