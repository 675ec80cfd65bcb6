#include "platform/codec/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace plotwave::platform;

namespace {

TEST(ByteOrderTest, FieldsOutsideTheDataReadAsZeroWithoutWrapping) {
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(ReadLe32(bytes, 0), 0x04030201u);
    EXPECT_EQ(ReadBe32(bytes, 0), 0x01020304u);
    EXPECT_EQ(ReadLe16(bytes, 3), 0xFF04u);
    EXPECT_EQ(ReadLeSigned32(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, 0), -1);
    struct Case {
        uint64_t at;
        uint64_t count;
    } outside[] = {{2, 4}, {5, 1}, {6, 0}, {std::numeric_limits<uint64_t>::max(), 4}, {4, UINT64_MAX - 2}};
    for (const auto& c : outside) {
        EXPECT_FALSE(HasBytes(bytes, c.at, c.count)) << c.at << " " << c.count;
        if (c.count == 4) {
            EXPECT_EQ(ReadLe32(bytes, c.at), 0u) << c.at;
        }
    }
    EXPECT_TRUE(HasBytes(bytes, 5, 0));
    EXPECT_TRUE(BytesMatch(bytes, 0, "\x01\x02"));
    EXPECT_FALSE(BytesMatch(bytes, 4, "\xFF\x01"));  // runs past the end
}

TEST(ByteOrderTest, AReaderThatRunsShortStaysShortAndConsumesNothingMore) {
    std::vector<uint8_t> bytes;
    AppendLe32(bytes, 0x11223344u);
    bytes.resize(8);
    StoreLe32(bytes.data() + 4, 0xAABBCCDDu);
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U32(), 0x11223344u);
    EXPECT_EQ(reader.U16(), 0xCCDDu);
    EXPECT_EQ(reader.U32(), 0u);  // two bytes left
    EXPECT_FALSE(reader.Ok());
    EXPECT_EQ(reader.Position(), 6u);
    EXPECT_EQ(reader.U8(), 0u);  // stays failed though a byte would fit
    EXPECT_TRUE(reader.Bytes(1).empty());
}

}  // namespace
