// The generic record codec on small records of its own: forms accepted per member kind, hostile input,
// and the reading rules (skips, duplicates, zero values, positional lengths).

#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/codecs/WireCodec.h"

namespace plotwave::server {
namespace {

enum class Shade : int32_t { Light = 1, Dark = 2 };
[[maybe_unused]] constexpr std::string_view WireEnumName(Shade) { return "Shade"; }

struct Inner {
    int32_t a = 0;
    NullableString s;
    static constexpr auto Wire() { return MapRecord("Inner", Key("a", &Inner::a), Key("s", &Inner::s)); }
};

// One member of every kind; the constructor defaults show that decoding replaces them.
struct Probe {
    int32_t i = 11;
    bool b = true;
    NullableString s = std::string("default");
    Shade e = Shade::Dark;
    Nullable<Inner> r = Inner{};
    List<std::string> l = ListOf<std::string>{};
    Nullable<StringToString> m;
    Nullable<StringToInt> mi;
    static constexpr auto Wire() {
        return RequestRecord("Probe", "990001", Key("i", &Probe::i), Key("b", &Probe::b), Key("s", &Probe::s),
                             Key("e", &Probe::e), Key("r", &Probe::r), Key("l", &Probe::l), Key("m", &Probe::m),
                             Key("mi", &Probe::mi));
    }
};

struct Pair {
    NullableString first;
    NullableString second;
    static constexpr auto Wire() { return ArrayRecord("Pair", At(&Pair::first), At(&Pair::second)); }
};

using Bytes = std::vector<uint8_t>;

using fixtures::Hex;
using fixtures::Cat;
using fixtures::Str;

TEST(WireCodecTest, WritesIdFirstThenMembersInDeclarationOrder) {
    Probe probe;
    probe.l = ListOf<std::string>{std::string("x"), std::nullopt};
    probe.m = StringToString{{"k", std::string("v")}, {"n", std::nullopt}};
    EXPECT_EQ(ToJson(probe),
              R"({"id":"990001","i":11,"b":true,"s":"default","e":2,"r":{"a":0,"s":null},"l":["x",null],)"
              R"("m":{"k":"v","n":null},"mi":null})");
    EXPECT_EQ(Encode(probe)[0], 0x89);  // fixmap of id + 8 members
    EXPECT_EQ(Hex(Encode(Nullable<Probe>{})), "C0");
    EXPECT_EQ(Hex(Encode(Pair{})), "92 C0 C0");
}

TEST(WireCodecTest, IntegerMembersTakeTheShortestForm) {
    const std::pair<int32_t, const char*> cases[] = {
        {127, "7F"}, {128, "CC 80"}, {200, "CC C8"}, {300, "CD 01 2C"}, {65536, "CE 00 01 00 00"},
        {-1, "FF"}, {-33, "D0 DF"}, {-129, "D1 FF 7F"}, {-32769, "D2 FF FF 7F FF"},
    };
    for (auto [value, hex] : cases) {
        Inner inner;
        inner.a = value;
        Bytes bytes = Encode(inner);
        // 82 A1 'a' <int> A1 's' C0
        EXPECT_EQ(Hex(Bytes(bytes.begin() + 3, bytes.end() - 3)), hex) << value;
    }
}

// Which forms each member kind accepts; "x" marks a form that makes the message undecodable.
TEST(WireCodecTest, AcceptanceMatrixOfFormsPerMemberKind) {
    struct Row {
        const char* form;
        Bytes value;
        const char* asInt;
        const char* asBool;
        const char* asString;
        const char* asEnum;
        const char* asRecord;
        const char* asList;
        const char* asMap;
    };
    const Row rows[] = {
        {"positive fixint", {0x05}, "5", "x", "x", "5", "x", "x", "x"},
        {"negative fixint", {0xFF}, "-1", "x", "x", "-1", "x", "x", "x"},
        {"uint8", {0xCC, 0xC8}, "200", "x", "x", "200", "x", "x", "x"},
        {"uint16", {0xCD, 0x01, 0x2C}, "300", "x", "x", "300", "x", "x", "x"},
        {"uint32 in range", {0xCE, 0x7F, 0xFF, 0xFF, 0xFF}, "2147483647", "x", "x", "2147483647", "x", "x", "x"},
        {"uint32 above 2^31-1", {0xCE, 0x80, 0x00, 0x00, 0x00}, "x", "x", "x", "x", "x", "x", "x"},
        {"uint64 of a small value", {0xCF, 0, 0, 0, 0, 0, 0, 0, 5}, "x", "x", "x", "x", "x", "x", "x"},
        {"int8", {0xD0, 0xDF}, "-33", "x", "x", "-33", "x", "x", "x"},
        {"int16", {0xD1, 0xFF, 0x7F}, "-129", "x", "x", "-129", "x", "x", "x"},
        {"int32", {0xD2, 0x80, 0x00, 0x00, 0x00}, "-2147483648", "x", "x", "-2147483648", "x", "x", "x"},
        {"int64 of a small value", {0xD3, 0, 0, 0, 0, 0, 0, 0, 5}, "x", "x", "x", "x", "x", "x", "x"},
        {"float32 2.5", {0xCA, 0x40, 0x20, 0x00, 0x00}, "2", "x", "x", "2", "x", "x", "x"},
        {"float64 2.9", {0xCB, 0x40, 0x07, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}, "2", "x", "x", "2", "x", "x", "x"},
        {"float64 -2.9", {0xCB, 0xC0, 0x07, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}, "-2", "x", "x", "-2", "x", "x", "x"},
        {"float64 NaN", {0xCB, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, "x", "x", "x", "x", "x", "x", "x"},
        {"float64 infinity", {0xCB, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, "x", "x", "x", "x", "x", "x", "x"},
        {"float64 1e10", {0xCB, 0x42, 0x02, 0xA0, 0x5F, 0x20, 0x00, 0x00, 0x00}, "x", "x", "x", "x", "x", "x", "x"},
        {"nil", {0xC0}, "x", "x", "null", "x", "null", "null", "null"},
        {"true", {0xC3}, "x", "true", "x", "x", "x", "x", "x"},
        {"false", {0xC2}, "x", "false", "x", "x", "x", "x", "x"},
        {"fixstr", {0xA1, 'a'}, "x", "x", "\"a\"", "x", "x", "x", "x"},
        {"str8", {0xD9, 0x01, 'a'}, "x", "x", "\"a\"", "x", "x", "x", "x"},
        {"str16", {0xDA, 0x00, 0x01, 'a'}, "x", "x", "\"a\"", "x", "x", "x", "x"},
        {"bin8", {0xC4, 0x01, 'a'}, "x", "x", "x", "x", "x", "x", "x"},
        {"fixarray empty", {0x90}, "x", "x", "x", "x", "x", "[]", "x"},
        {"fixarray of a string", {0x91, 0xA1, 'a'}, "x", "x", "x", "x", "x", "[\"a\"]", "x"},
        {"array16 empty", {0xDC, 0x00, 0x00}, "x", "x", "x", "x", "x", "[]", "x"},
        {"fixmap empty", {0x80}, "x", "x", "x", "x", "{\"a\":0,\"s\":null}", "x", "{}"},
        {"map16 empty", {0xDE, 0x00, 0x00}, "x", "x", "x", "x", "{\"a\":0,\"s\":null}", "x", "{}"},
        {"fixext1", {0xD4, 0x01, 0x00}, "x", "x", "x", "x", "x", "x", "x"},
    };
    struct Column {
        const char* key;
        const char* Row::*expected;
        std::function<std::string(const Probe&)> member;
    };
    const Column columns[] = {
        {"i", &Row::asInt, [](const Probe& p) { return ToJson(p.i); }},
        {"b", &Row::asBool, [](const Probe& p) { return ToJson(p.b); }},
        {"s", &Row::asString, [](const Probe& p) { return ToJson(p.s); }},
        {"e", &Row::asEnum, [](const Probe& p) { return ToJson(p.e); }},
        {"r", &Row::asRecord, [](const Probe& p) { return ToJson(p.r); }},
        {"l", &Row::asList, [](const Probe& p) { return ToJson(p.l); }},
        {"m", &Row::asMap, [](const Probe& p) { return ToJson(p.m); }},
    };
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            Bytes message = Cat({{0x81}, Str(column.key), row.value});
            auto decoded = Deserialize<Probe>(message);
            std::string expected = row.*(column.expected);
            std::string label = std::string(row.form) + " into member '" + column.key + "'";
            if (expected == "x") {
                EXPECT_FALSE(decoded.ok) << label;
                EXPECT_FALSE(decoded.error.empty()) << label;
            } else {
                ASSERT_TRUE(decoded.ok) << label << ": " << decoded.error;
                ASSERT_TRUE(decoded.value.has_value()) << label;
                EXPECT_EQ(column.member(*decoded.value), expected) << label;
                EXPECT_EQ(decoded.readSize, message.size()) << label;
            }
        }
    }
}

TEST(WireCodecTest, MissingKeysGiveZeroValuesAndReplaceDefaults) {
    auto decoded = Deserialize<Probe>(Bytes{0x80});
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(ToJson(*decoded.value),
              R"({"id":"990001","i":0,"b":false,"s":null,"e":0,"r":null,"l":null,"m":null,"mi":null})");
    auto nil = Deserialize<Probe>(Bytes{0xC0});
    ASSERT_TRUE(nil.ok);
    EXPECT_FALSE(nil.value.has_value());
    EXPECT_EQ(nil.readSize, 1u);
}

TEST(WireCodecTest, SkipsUnknownKeysWholeAndKeepsTheLastDuplicate) {
    Bytes nested = {0x82, 0xA1, 'x', 0x92, 0x91, 0x01, 0x90, 0xA1, 'y', 0xDC, 0x00, 0x01, 0x80};  // {"x":[[1],[]],"y":[{}]}
    Bytes message = Cat({{0x85}, Str("id"), {0x05}, Str("extra"), nested, Str("i"), {0x01}, Str("i"), {0x02},
                         Str("s"), Str("kept")});
    message.push_back(0xC3);  // trailing byte, not part of the value
    auto decoded = Deserialize<Probe>(message);
    ASSERT_FALSE(decoded.ok) << "an int under \"id\" is a wrong form";
    message[1 + 3] = 0xC0;  // "id": nil is accepted and dropped
    decoded = Deserialize<Probe>(message);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.value->i, 2);
    EXPECT_EQ(decoded.value->s, "kept");
    EXPECT_EQ(decoded.readSize, message.size() - 1);
}

TEST(WireCodecTest, PositionalRecordsReadTheirPositionsOnly) {
    Bytes five = Cat({{0x95}, Str("k"), Str("t"), {0x01}, {0x91, 0x80}, Str("z")});
    auto decoded = Deserialize<Pair>(five);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(ToJson(*decoded.value), R"(["k","t"])");
    EXPECT_EQ(decoded.readSize, five.size());
    auto one = Deserialize<Pair>(Cat({{0x91}, Str("k")}));
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(ToJson(*one.value), R"(["k",null])");
    EXPECT_FALSE(Deserialize<Pair>(Bytes{0x81, 0xA1, 'k', 0xC0}).ok) << "a map where an array is declared";
}

// Malformed answers: every one is a reported failure, never a crash, an exception or a partial record.
TEST(WireCodecTest, HostileInputsAreDecodingFailures) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* fragment;
    };
    Bytes deepUnknown = Cat({{0x81}, Str("zz"), Bytes(100000, 0x91), {0xC0}});
    const Case cases[] = {
        {"empty input", {}, "input ended"},
        {"int where a record is", {0x05}, "expected a map for Probe, found positive fixint"},
        {"string key of the wrong kind", {0x81, 0x01, 0x02}, "expected a string key, found positive fixint"},
        {"huge map count", {0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA1, 'i'}, "declares 4294967295 entries"},
        {"huge string under a member", Cat({{0x81}, Str("s"), {0xDB, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}}), "declares 2147483647 bytes"},
        {"huge list under a member", Cat({{0x81}, Str("l"), {0xDD, 0x00, 0x10, 0x00, 0x00, 0xC0}}), "declares 1048576 elements"},
        {"list of a record cut short", Cat({{0x81}, Str("r"), {0x81, 0xA1, 'a'}}), "input ended"},
        {"string in an int member", Cat({{0x81}, Str("i"), Str("5")}), "expected an int, found fixstr"},
        {"int in a string member", Cat({{0x81}, Str("s"), {0x05}}), "expected a string, found positive fixint"},
        {"int64 in a nested int member", Cat({{0x81}, Str("r"), {0x81, 0xA1, 'a', 0xD3, 0, 0, 0, 0, 0, 0, 0, 1}}), "(in Probe.r > Inner.a)"},
        {"nil as a map key", Cat({{0x81}, Str("m"), {0x81, 0xC0, 0xC0}}), "expected a string key, found nil"},
        {"unused type byte", Cat({{0x81}, Str("zz"), {0xC1}}), "0xC1"},
        {"deep nesting inside a skipped key, cut short", Cat({{0x81}, Str("zz"), Bytes(100000, 0x91)}), "0 bytes left"},
        {"many list elements of one byte beyond the budget", Cat({{0x81}, Str("l"), {0xDD, 0x00, 0x40, 0x00, 0x00}, Bytes(0x400000, 0xC0)}), "decoding budget"},
    };
    for (const auto& c : cases) {
        auto decoded = Deserialize<Probe>(c.bytes);
        EXPECT_FALSE(decoded.ok) << c.name;
        EXPECT_FALSE(decoded.value.has_value()) << c.name;
        EXPECT_NE(decoded.error.find(c.fragment), std::string::npos) << c.name << ": " << decoded.error;
    }
    auto skipped = Deserialize<Probe>(deepUnknown);
    EXPECT_TRUE(skipped.ok) << "a deep value under an unknown key is skipped without recursion: " << skipped.error;
}

TEST(WireCodecTest, TruncationAtEveryByteIsAFailure) {
    Probe probe;
    probe.s = std::string(40, 'q');
    probe.r = Inner{-200, std::string("inner")};
    probe.l = ListOf<std::string>{std::string("a"), std::nullopt, std::string("b")};
    probe.m = StringToString{{"k", std::string("v")}};
    probe.mi = StringToInt{{"n", 70000}};
    Bytes full = Encode(probe);
    ASSERT_TRUE(Deserialize<Probe>(full).ok);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
        auto decoded = Deserialize<Probe>(part);
        EXPECT_FALSE(decoded.ok) << "cut at " << cut;
        EXPECT_FALSE(decoded.error.empty()) << "cut at " << cut;
    }
}

TEST(WireCodecTest, SerializeWritesAtTheOffset) {
    Bytes buffer = {0xAA, 0xBB, 0xCC};
    size_t written = Serialize<Inner>(buffer, 1, Inner{1, std::nullopt});
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(Hex(buffer), "AA 82 A1 61 01 A1 73 C0");
    auto decoded = Deserialize<Inner>(buffer, 1);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.readSize, 7u);
}

}  // namespace
}  // namespace plotwave::server
