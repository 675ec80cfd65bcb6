#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/codec/MessagePackJson.h"
#include "platform/codec/MessagePackReader.h"
#include "platform/codec/MessagePackWriter.h"
#include "support/WireBytes.h"

namespace plotwave::platform {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

using fixtures::Hex;

TEST(MessagePackWriterTest, IntegersTakeTheirShortestForm) {
    struct Case { int64_t value; const char* hex; };
    const Case cases[] = {
        {0, "00"}, {127, "7F"}, {128, "CC 80"}, {200, "CC C8"}, {255, "CC FF"}, {256, "CD 01 00"},
        {300, "CD 01 2C"}, {65535, "CD FF FF"}, {65536, "CE 00 01 00 00"}, {2147483647, "CE 7F FF FF FF"},
        {4294967296, "CF 00 00 00 01 00 00 00 00"}, {-1, "FF"}, {-32, "E0"}, {-33, "D0 DF"}, {-128, "D0 80"},
        {-129, "D1 FF 7F"}, {-32768, "D1 80 00"}, {-32769, "D2 FF FF 7F FF"},
        {-2147483648LL, "D2 80 00 00 00"}, {-2147483649LL, "D3 FF FF FF FF 7F FF FF FF"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        MessagePackWriter(out).WriteInt(c.value);
        EXPECT_EQ(Hex(out), c.hex) << "value " << c.value;
    }
}

TEST(MessagePackWriterTest, HeadersTakeTheirShortestForm) {
    struct Case { size_t size; std::string prefix; };
    const Case strings[] = {{0, "A0"}, {31, "BF"}, {32, "D9 20"}, {255, "D9 FF"}, {256, "DA 01 00"}, {65536, "DB 00 01 00 00"}};
    for (const auto& c : strings) {
        std::vector<uint8_t> out;
        MessagePackWriter(out).WriteString(std::string(c.size, 'x'));
        EXPECT_EQ(Hex(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(out.size() - c.size))), c.prefix)
            << "string of " << c.size;
    }
    const std::pair<uint32_t, std::string> arrays[] = {{0, "90"}, {15, "9F"}, {16, "DC 00 10"}, {65536, "DD 00 01 00 00"}};
    for (const auto& [n, hex] : arrays) {
        std::vector<uint8_t> out;
        MessagePackWriter(out).WriteArrayHeader(n);
        EXPECT_EQ(Hex(out), hex) << "array of " << n;
        out.clear();
        MessagePackWriter(out).WriteMapHeader(n);
        std::string mapHex = hex;
        mapHex[0] = n <= 15 ? '8' : 'D';
        if (n > 15) mapHex[1] = n <= 65535 ? 'E' : 'F';
        EXPECT_EQ(Hex(out), mapHex) << "map of " << n;
    }
}

TEST(MessagePackReaderTest, ReportsTheFormOfEveryValue) {
    std::vector<uint8_t> bytes;
    MessagePackWriter w(bytes);
    w.WriteInt(5);
    w.WriteInt(-5);
    w.WriteInt(200);
    w.WriteInt(-200);
    w.WriteFloat32(1.5f);
    w.WriteFloat64(-2.25);
    w.WriteNil();
    w.WriteBool(true);
    w.WriteString("hi");
    w.WriteBinary(Bytes({1, 2}));
    w.WriteArrayHeader(0);
    w.WriteMapHeader(0);
    w.WriteInt(INT64_MIN);
    w.WriteUInt(UINT64_MAX);
    MessagePackReader r(bytes);
    MessagePackItem item;
    const MessagePackForm expected[] = {
        MessagePackForm::PositiveFixInt, MessagePackForm::NegativeFixInt, MessagePackForm::UInt8, MessagePackForm::Int16,
        MessagePackForm::Float32, MessagePackForm::Float64, MessagePackForm::Nil, MessagePackForm::True,
        MessagePackForm::FixStr, MessagePackForm::Bin8, MessagePackForm::FixArray, MessagePackForm::FixMap,
        MessagePackForm::Int64, MessagePackForm::UInt64,
    };
    for (MessagePackForm form : expected) {
        ASSERT_TRUE(r.Read(item)) << r.Error();
        EXPECT_EQ(item.form, form) << FormName(form);
    }
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Read(item));
    EXPECT_NE(r.Error().find("input ended"), std::string::npos);
}

TEST(MessagePackReaderTest, HostileInputsFailWithoutReadingPastTheEnd) {
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* fragment; };
    const Case cases[] = {
        {"empty input", {}, "input ended"},
        {"unused type byte", Bytes({0xC1}), "0xC1"},
        {"str32 of 4 GiB", Bytes({0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), "declares 4294967295 bytes"},
        {"array32 of 4G elements", Bytes({0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}), "declares 4294967295 elements"},
        {"map16 longer than its bytes", Bytes({0xDE, 0x00, 0x02, 0xA1, 'a', 0x01}), "declares 2 entries"},
        {"uint32 cut short", Bytes({0xCE, 0x00, 0x01}), "uint32 needs 4 bytes"},
        {"float64 cut short", Bytes({0xCB, 0x00}), "float64 needs 8 bytes"},
        {"fixstr cut short", Bytes({0xA5, 'a', 'b'}), "declares 5 bytes"},
        {"ext8 without type", Bytes({0xC7, 0x01}), "extension type"},
        {"array missing its last element", Bytes({0x92, 0x91, 0x01}), "input ended"},
        {"fixarray longer than its bytes", Bytes({0x92, 0x01}), "declares 2 elements"},
    };
    for (const auto& c : cases) {
        MessagePackReader r(c.bytes);
        EXPECT_FALSE(r.Skip()) << c.name;
        EXPECT_NE(r.Error().find(c.fragment), std::string::npos) << c.name << ": " << r.Error();
        EXPECT_LE(r.Offset(), c.bytes.size()) << c.name;
        MessagePackItem item;
        EXPECT_FALSE(r.Read(item)) << c.name << ": the first fault is sticky";
    }
}

TEST(MessagePackReaderTest, SkipsDeeplyNestedValuesWithoutRecursion) {
    std::vector<uint8_t> bytes(200000, 0x91);  // 200000 nested one-element arrays
    bytes.push_back(0x01);
    bytes.push_back(0x7F);
    MessagePackReader r(bytes);
    ASSERT_TRUE(r.Skip()) << r.Error();
    EXPECT_EQ(r.Offset(), bytes.size() - 1);
    MessagePackItem item;
    ASSERT_TRUE(r.Read(item));
    EXPECT_EQ(item.unsignedValue, 127u);
}

TEST(MessagePackJsonTest, RendersEveryKindOfValue) {
    std::vector<uint8_t> bytes;
    MessagePackWriter w(bytes);
    w.WriteMapHeader(8);
    w.WriteString("n"); w.WriteNil();
    w.WriteString("b"); w.WriteBool(false);
    w.WriteString("i"); w.WriteInt(-129);
    w.WriteString("f"); w.WriteFloat64(2.5);
    w.WriteString("s"); w.WriteString("a\"b\\\n\x01\xE6\x97\xA5\xFF");
    w.WriteString("l"); w.WriteArrayHeader(2); w.WriteInt(1); w.WriteFloat64(NAN);
    w.WriteInt(7); w.WriteBinary(Bytes({0, 255}));
    w.WriteString("u"); w.WriteUInt(UINT64_MAX);
    auto result = MessagePackToJson(bytes);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.json,
              "{\"n\":null,\"b\":false,\"i\":-129,\"f\":2.5,\"s\":\"a\\\"b\\\\\\n\\u0001\xE6\x97\xA5\xEF\xBF\xBD\","
              "\"l\":[1,null],\"7\":[0,255],\"u\":18446744073709551615}");
    EXPECT_EQ(result.readSize, bytes.size());
}

TEST(MessagePackJsonTest, RefusesNestingBeyondTheCap) {
    std::vector<uint8_t> bytes(65, 0x91);
    bytes.push_back(0xC0);
    auto deep = MessagePackToJson(bytes);
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.error.find("nesting deeper than 64"), std::string::npos) << deep.error;
    std::vector<uint8_t> shallow(64, 0x91);
    shallow.push_back(0xC0);
    EXPECT_TRUE(MessagePackToJson(shallow).ok);
}

TEST(MessagePackJsonTest, CapsTheRenderingOfKeysThatAreContainers) {
    // {{{{...: nil}: nil}: nil}: nil}: each level quotes and escapes the key below it again.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 40; ++i) bytes.push_back(0x81);
    bytes.push_back(0xA1);
    bytes.push_back('"');
    for (int i = 0; i < 41; ++i) bytes.push_back(0xC0);
    auto capped = MessagePackToJson(bytes, 0, 64, 1 << 20);
    EXPECT_FALSE(capped.ok);
    EXPECT_NE(capped.error.find("JSON rendering longer than"), std::string::npos) << capped.error;
    auto small = MessagePackToJson(std::vector<uint8_t>{0x81, 0x81, 0x01, 0x02, 0x03});
    ASSERT_TRUE(small.ok) << small.error;
    EXPECT_EQ(small.json, R"({"{\"1\":2}":3})");
}

}  // namespace
}  // namespace plotwave::platform
