// The JSON reader: generic values, the caps and syntax errors (a hostile table asserting the reported text), and
// record binding (each rule, and for each mismatch that the member kept its default while the next one was read).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/codec/Json.h"
#include "platform/core/Log.h"

using namespace plotwave::platform;

namespace {

std::string Nested(size_t depth, std::string_view inner = "0") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

std::string DeepObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += R"({"a": )";
    return text + "0" + std::string(depth, '}');
}

struct Point {
    float x = -1;
    float y = -1;
    static constexpr auto Json() { return JsonRecord(JsonMember("x", &Point::x), JsonMember("y", &Point::y)); }
};

struct Named {
    std::string name = "unset";
    int32_t id = -7;
    static constexpr auto Json() { return JsonRecord(JsonMember("name", &Named::name), JsonMember("id", &Named::id)); }
};

// Every member kind, each with a default that is not zero so "left as constructed" can be seen.
struct Kinds : Named {
    bool flag = true;
    int32_t count = 5;
    uint32_t colour = 9;
    float speed = 1.5f;
    double exact = 2.5;
    std::string text = "default";
    std::string scale = "1";
    std::vector<int32_t> numbers = {1, 2};
    std::vector<Point> points;
    std::map<std::string, Point, std::less<>> places;
    Point origin;
    JsonValue extra;
    int32_t last = 11;

    static constexpr auto Json() {
        return JsonExtend(Named::Json(), JsonMember("flag", &Kinds::flag), JsonMember("count", &Kinds::count),
                          JsonMember("colour", &Kinds::colour), JsonMember("speed", &Kinds::speed),
                          JsonMember("exact", &Kinds::exact), JsonMember("text", &Kinds::text),
                          JsonNumberAsText("scale", &Kinds::scale), JsonMember("numbers", &Kinds::numbers),
                          JsonMember("points", &Kinds::points), JsonMember("places", &Kinds::places),
                          JsonMember("origin", &Kinds::origin), JsonMember("extra", &Kinds::extra),
                          JsonMember("last", &Kinds::last));
    }
};

}  // namespace

TEST(Json, ObjectsKeepTheFileOrderAndFindGivesTheLastOfARepeatedName) {
    JsonParsed parsed = ParseJson(R"({"z": 1, "a": [true, null, "x\u00e9\n"], "m": {"k": 2.5}, "z": -3e2})");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const JsonValue& v = parsed.value;
    ASSERT_TRUE(v.IsObject());
    std::vector<std::string> names;
    for (const JsonPair& member : v.AsObject()) names.push_back(member.name);
    EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "m", "z"}));
    EXPECT_EQ(v.Find("z")->AsNumber(), -300);
    EXPECT_EQ(v.Find("Z"), nullptr);  // generic lookups are exact
    const JsonValue& a = *v.Find("a");
    ASSERT_EQ(a.Size(), 3u);
    EXPECT_TRUE(a.AsArray()[0].AsBool());
    EXPECT_TRUE(a.AsArray()[1].IsNull());
    EXPECT_EQ(a.AsArray()[2].AsString(), "x\xC3\xA9\n");
    EXPECT_EQ(v.Find("m")->Find("k")->AsNumber(), 2.5);
    // Other kinds read as their fallback.
    EXPECT_EQ(a.AsString(), "");
    EXPECT_EQ(v.Find("m")->AsNumber(7), 7);
    EXPECT_TRUE(v.Find("z")->AsArray().empty());
    EXPECT_EQ(v.Find("z")->Find("k"), nullptr);
    // A byte-order mark before the text is skipped.
    JsonParsed marked = ParseJson("\xEF\xBB\xBF{\"a\": 1}");
    ASSERT_TRUE(marked.ok) << marked.error;
    EXPECT_EQ(marked.value.Find("a")->AsNumber(), 1);
}

TEST(Json, NumbersOfEveryFormBecomeDoubles) {
    JsonParsed parsed = ParseJson(R"([0, -0, 4294967295, 18446744073709551615, -9223372036854775808, 1.5e-3, 1E2])");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    std::vector<double> numbers;
    for (const JsonValue& v : parsed.value.AsArray()) numbers.push_back(v.AsNumber());
    EXPECT_EQ(numbers, (std::vector<double>{0, 0, 4294967295.0, 18446744073709551615.0, -9223372036854775808.0,
                                            0.0015, 100}));
}

TEST(Json, HostileTextIsRefusedWithItsReason) {
    JsonLimits small;
    small.maxBytes = 64;
    small.maxValues = 10;
    struct Case {
        const char* name;
        std::string text;
        JsonLimits limits;
        std::string report;
    };
    std::vector<Case> cases = {
        {"empty", "", {}, "syntax error at line 1, column 1: unexpected end of input"},
        {"truncated object", R"({"a": 1, "b": )", {}, "syntax error at line 1, column 15: unexpected end of input"},
        {"truncated string", R"({"a": "abc)", {}, "syntax error at line 1, column 11"},
        {"trailing comma", R"({"a": 1,})", {}, "syntax error at line 1, column 9"},
        {"comment", "{/* c */}", {}, "syntax error at line 1, column 2"},
        {"second value", "{} {}", {}, "syntax error at line 1, column 4: unexpected '{'; expected end of input"},
        {"single quotes", "{'a': 1}", {}, "syntax error at line 1, column 2"},
        {"bare word", "{\"a\": yes}", {}, "syntax error at line 1, column 7"},
        {"number overflow", "[1e400]", {}, "number overflow"},
        {"invalid UTF-8", "[\"\xC3\x28\"]", {}, "ill-formed UTF-8 byte"},
        {"lone surrogate", R"(["\ud800"])", {}, "surrogate"},
        {"control character", "[\"a\tb\"]", {}, "control character"},
        {"NUL inside", std::string("[1,\0 2]", 7), {}, "syntax error at line 1, column 4"},
        {"second line", "{\n  \"a\": }", {}, "syntax error at line 2, column 8"},
        {"65 levels deep", Nested(65), {}, "nesting deeper than 64 levels"},
        {"deep objects", DeepObjects(70), {}, "nesting deeper than 64 levels"},
        {"over the size cap", "[" + std::string(100, ' ') + "]", small, "text of 102 bytes is over the limit of 64"},
        {"over the value cap", "[1,2,3,4,5,6,7,8,9,10]", small, "more than 10 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonParsed parsed = ParseJson(c.text, c.limits);
        EXPECT_FALSE(parsed.ok);
        EXPECT_TRUE(parsed.value.IsNull());
        EXPECT_NE(parsed.error.find(c.report), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find("json.exception"), std::string::npos) << parsed.error;
        // The record reader refuses the same text with the same report.
        EXPECT_EQ(ReadJsonRecord<Point>(c.text, c.limits).error, parsed.error);
    }
}

TEST(Json, CapsLetTheirLimitThrough) {
    EXPECT_TRUE(ParseJson(Nested(64)).ok);
    JsonLimits limits;
    limits.maxBytes = 6;
    limits.maxValues = 3;
    EXPECT_TRUE(ParseJson("[1, 2]", limits).ok);
}

TEST(Json, ARecordNeedsAnObjectAtTheTop) {
    for (const char* text : {"[]", "1", "\"x\"", "null"}) {
        JsonRead<Point> read = ReadJsonRecord<Point>(text);
        EXPECT_FALSE(read.ok) << text;
        EXPECT_NE(read.error.find("not an object"), std::string::npos) << read.error;
    }
    EXPECT_EQ(ReadJsonRecord<Point>("[]").error, "the top-level value is an array, not an object");
}

TEST(Json, BindingMatchesNamesWithoutCaseSkipsTheUndeclaredAndKeepsDefaults) {
    JsonRead<Kinds> read = ReadJsonRecord<Kinds>(R"({
        "NAME": "hero", "Id": 3, "unknown": {"deep": [1, 2, {"x": 1}]}, "flag": false,
        "COLOUR": 4289379276, "speed": 0.25, "exact": 0.1, "scale": 2, "numbers": [], "points": [{"x": 1, "Y": 2}, {}],
        "places": {"b": {"x": 3}, "a": {"y": 4}, "b": {"y": 5}}, "origin": {"x": 7}, "extra": [1, "two"],
        "text": null, "count": 2.9, "count": -2.7
    })");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.mismatchCount, 0u);
    const Kinds& k = read.value;
    EXPECT_EQ(k.name, "hero");
    EXPECT_EQ(k.id, 3);
    EXPECT_FALSE(k.flag);
    EXPECT_EQ(k.count, -2);  // the later of two matches, truncated toward zero
    EXPECT_EQ(k.colour, 0xFFAABBCCu);
    EXPECT_EQ(k.speed, 0.25f);
    EXPECT_EQ(k.exact, 0.1);
    EXPECT_EQ(k.text, "default");  // null leaves it as constructed
    EXPECT_EQ(k.scale, "2");
    EXPECT_TRUE(k.numbers.empty());
    ASSERT_EQ(k.points.size(), 2u);
    EXPECT_EQ(k.points[0].x, 1);
    EXPECT_EQ(k.points[0].y, 2);
    EXPECT_EQ(k.points[1].x, -1);  // an empty object keeps the element's defaults
    ASSERT_EQ(k.places.size(), 2u);
    EXPECT_EQ(k.places.begin()->first, "a");  // dictionaries are in name order
    EXPECT_EQ(k.places.at("b").y, 5);         // the later "b" replaced the earlier one
    EXPECT_EQ(k.places.at("b").x, -1);
    EXPECT_EQ(k.origin.x, 7);
    EXPECT_EQ(k.origin.y, -1);  // absent: left as constructed
    EXPECT_EQ(k.extra.Size(), 2u);
    EXPECT_EQ(k.last, 11);
}

TEST(Json, AMemberOfTheWrongKindKeepsItsDefaultAndTheNextMemberIsStillRead) {
    struct Case {
        const char* json;  // one member, placed before "last"
        const char* report;
    };
    const Case cases[] = {
        {R"("flag": 1)", "flag: expected a boolean, found a number"},
        {R"("count": "3")", "count: expected a number, found text"},
        {R"("count": 2147483648)", "count: 2147483648 does not fit an int"},
        {R"("count": -2147483649)", "count: -2147483649 does not fit an int"},
        {R"("colour": -1)", "colour: -1 does not fit an unsigned int"},
        {R"("colour": 4294967296)", "colour: 4294967296 does not fit an unsigned int"},
        {R"("speed": 1e39)", "speed: 1e+39 does not fit a float"},
        {R"("speed": [1])", "speed: expected a number, found an array"},
        {R"("exact": true)", "exact: expected a number, found a boolean"},
        {R"("text": {"a": 1})", "text: expected text, found an object"},
        {R"("text": 5)", "text: expected text, found a number"},
        {R"("scale": false)", "scale: expected text or a number, found a boolean"},
        {R"("numbers": {"0": 1})", "numbers: expected an array, found an object"},
        {R"("points": "none")", "points: expected an array, found text"},
        {R"("places": [1])", "places: expected an object, found an array"},
        {R"("origin": 3)", "origin: expected an object, found a number"},
        {R"("origin": {"x": "left"})", "origin.x: expected a number, found text"},
        {R"("Name": [])", "name: expected text, found an array"},
    };
    const Kinds defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        JsonRead<Kinds> read = ReadJsonRecord<Kinds>(std::string("{") + c.json + R"(, "last": 12})");
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.mismatches, std::vector<std::string>{c.report});
        EXPECT_EQ(read.mismatchCount, 1u);
        const Kinds& k = read.value;
        EXPECT_EQ(k.flag, defaults.flag);
        EXPECT_EQ(k.count, defaults.count);
        EXPECT_EQ(k.colour, defaults.colour);
        EXPECT_EQ(k.speed, defaults.speed);
        EXPECT_EQ(k.exact, defaults.exact);
        EXPECT_EQ(k.text, defaults.text);
        EXPECT_EQ(k.scale, defaults.scale);
        EXPECT_EQ(k.numbers, defaults.numbers);
        EXPECT_EQ(k.origin.x, defaults.origin.x);
        EXPECT_EQ(k.name, defaults.name);
        EXPECT_EQ(k.last, 12);
    }
}

TEST(Json, FractionsInIntegerMembersTruncateTowardZero) {
    struct Case {
        const char* number;
        int32_t count;
        uint32_t colour;
    };
    const Case cases[] = {
        {"2.7", 2, 2},
        {"-0.5", 0, 0},
        {"-2.7", -2, 9},  // a negative colour does not fit: kept
        {"2147483647.9", 2147483647, 2147483647},
        {"4294967295.5", 5, 4294967295u},  // too big for the int: kept
        {"1e3", 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::string text = std::string(R"({"count": )") + c.number + R"(, "colour": )" + c.number + "}";
        JsonRead<Kinds> read = ReadJsonRecord<Kinds>(text);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.value.count, c.count);
        EXPECT_EQ(read.value.colour, c.colour);
    }
}

TEST(Json, ArrayElementsOfTheWrongKindAreLeftOut) {
    JsonRead<Kinds> read = ReadJsonRecord<Kinds>(R"({"numbers": [1, "2", 3.5, null, 4], "points": [{"x": 1}, 2, null]})");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value.numbers, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(read.value.points.size(), 1u);
    EXPECT_EQ(read.mismatches,
              (std::vector<std::string>{"numbers[1]: expected a number, found text",
                                        "points[1]: expected an object, found a number"}));
}

TEST(Json, OnlyTheFirstMismatchesAreListedButAllAreCountedAndLogged) {
    std::string text = R"({"points": [)";
    for (int i = 0; i < 100; ++i) text += std::string(i ? "," : "") + R"({"x": "a"})";
    text += "]}";
    JsonRead<Kinds> read = ReadJsonRecord<Kinds>(text);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.mismatches.size(), MaxListedMismatches);
    EXPECT_EQ(read.mismatchCount, 100u);
    EXPECT_EQ(read.mismatches[3], "points[3].x: expected a number, found text");
    EXPECT_EQ(read.value.points.size(), 100u);

    LogCapture log;
    LogJsonMismatches("Test: file.json", read.mismatches, read.mismatchCount);
    EXPECT_EQ(log.Count(LogLevel::Warning), MaxListedMismatches + 1);
    EXPECT_TRUE(log.Contains("Test: file.json member points[0].x: expected a number, found text; it keeps its default"));
    EXPECT_TRUE(log.Contains("Test: file.json: 36 more members of the wrong kind keep their defaults"));
}

TEST(Json, ABoundValueCanBeReboundFromAParsedTree) {
    JsonParsed parsed = ParseJson(R"({"parts": [{"x": 1, "y": 2}]})");
    ASSERT_TRUE(parsed.ok);
    JsonRead<Point> part = BindJsonRecord<Point>(parsed.value.Find("parts")->AsArray()[0]);
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.value.y, 2);
}
