/*
 * Pins the stored form of BinarySerializer byte for byte and checks what typed and untyped reads
 * make of it. Expected bodies are put together by hand with Bytes: class table, text pool, then
 * the root value. Write tests compare them with the output of Serialize once Body has cut off the
 * header; read tests wrap them with Container, deserialize them and compare both the members and
 * the texts gathered by Reports. The record types must be registered before anything is read by
 * class name, which the fixture does once for the whole suite.
 */
#include "storage/BinarySerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "ContainerBuilder.h"
#include "TestRecords.h"

using namespace plotwave::storage;
using namespace plotwave::storage::testing;

namespace {

struct Reports {
    std::vector<std::string> texts;
    // The callback holds `this`, so the Reports object must stay where it is for as long as the
    // options are in use. Texts add up over several reads that share one object. Without a
    // resolver, a stored class that is not registered is reported as not found.
    BinaryReadOptions Options(TypeResolver resolver = {}) {
        BinaryReadOptions o;
        o.typeResolver = std::move(resolver);
        o.onError = [this](const std::string& t) { texts.push_back(t); };
        return o;
    }
};

class BinarySerializerTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the tests share one
    // registration.
    static void SetUpTestSuite() { RegisterTestRecords(); }
};

// Only for containers written with BinaryCompression::None, where the bytes after the 14-byte
// header are the body itself; otherwise they would be the packed stream.
std::vector<uint8_t> Body(const std::vector<uint8_t>& container) {
    EXPECT_GE(container.size(), 14u);
    return std::vector<uint8_t>(container.begin() + 14, container.end());
}

// "dup" is used twice, as Alpha and as the circle's id, so it goes to the pool; "z" and "hi" occur
// once and are stored inline. The label's id and the sample's caption stay unset to cover absent
// texts. The order of assignment does not matter, as members are stored in class table order.
std::shared_ptr<Sample> MakeSample() {
    auto s = std::make_shared<Sample>();
    s->zeta = "z";
    s->count = 7;
    s->Alpha = "dup";
    s->flag = true;
    s->mood = Mood::Angry;
    s->empty = std::make_shared<Empty>();
    auto circle = std::make_shared<Circle>();
    circle->id = "dup";
    circle->startTime = 0.5f;
    circle->radius = 2;
    auto label = std::make_shared<Label>();
    label->text = "hi";
    label->mood = Mood::Happy;
    s->shapes = {circle, label};
    return s;
}

// The class table and pool of MakeSample(), in the order the walk meets them.
Bytes SampleTables() {
    Bytes b;
    // A class's position is the index byte that starts each of its records: 0 Sample, 1 Empty, 2
    // Circle, 3 Label. The elements of `shapes` are listed under their own types, and the base
    // type gets no entry.
    b.i32(4);
    b.Class("Test.Sample", {"Alpha", "count", "empty", "flag", "mood", "shapes", "tags", "zeta", "caption"});
    b.Class("Test.Empty", {});
    b.Class("Test.Shapes.Circle", {"id", "radius", "startTime"});
    b.Class("Test.Shapes.Label", {"id", "mood", "startTime", "text"});
    // The pool is the same when enums are written as names, because "Angry" and "Happy" occur once
    // each and stay inline. That is why both golden tests can use these tables.
    b.i32(1).str("dup");
    return b;
}

}  // namespace

TEST_F(BinarySerializerTest, GoldenBytesOfASmallTree) {
    BinaryWriteOptions options;
    options.compression = BinaryCompression::None;
    auto bytes = BinarySerializer::Serialize(*MakeSample(), options);
    ASSERT_TRUE(bytes);

    Bytes body = SampleTables();
    // Class index 0 opens the root record. Its members follow without names or separators, so the
    // class table alone tells which value belongs to which member.
    body.u8(0);
    body.Pooled(0).Int(7).u8(1).Int(1).Int(1);                       // Alpha, count, empty (no members), flag, mood
    body.List(2);                                                    // shapes, derived types over the base
    body.u8(2).Pooled(0).Float(2).Float(0.5f);                       //   Circle: id, radius, startTime
    body.u8(3).Null().Int(2).Float(0).Str("hi");                     //   Label: id, mood, startTime, text
    body.Dict(0).Str("z").Null();                                    // tags, zeta (inline: once), caption
    // Compares the header as well. If this fails while the next check passes, the difference lies
    // in the 14 header bytes.
    EXPECT_EQ(*bytes, Container(body.b));
    EXPECT_EQ(Body(*bytes), body.b);
}

TEST_F(BinarySerializerTest, GoldenBytesWithEnumsAsNames) {
    BinaryWriteOptions options;
    options.compression = BinaryCompression::None;
    options.enumsAsStrings = true;
    auto bytes = BinarySerializer::Serialize(*MakeSample(), options);
    ASSERT_TRUE(bytes);
    Bytes body = SampleTables();
    // Only the enum changes compared with the numeric form: flag is still Int(1), while mood turns
    // from Int(1) into the text "Angry".
    body.u8(0).Pooled(0).Int(7).u8(1).Int(1).Str("Angry");
    body.List(2).u8(2).Pooled(0).Float(2).Float(0.5f);
    body.u8(3).Null().Str("Happy").Float(0).Str("hi");
    body.Dict(0).Str("z").Null();
    EXPECT_EQ(Body(*bytes), body.b);

    Reports reports;
    // The read options say nothing about enums. A stored text in an enum member is looked up by
    // name, so either form can be read without knowing how it was written.
    auto back = BinarySerializer::Deserialize<Sample>(*bytes, reports.Options());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mood, Mood::Angry);
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(back->shapes[1])->mood, Mood::Happy);
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(BinarySerializerTest, PoolIndexWidthFollowsPoolSize) {
    struct Case {
        int texts;
        int width;
    };
    // The cases sit on both sides of each limit. The width depends on the number of pooled texts
    // and not on the index: with 256 texts even index 0 takes two bytes.
    for (Case c : {Case{1, 1}, Case{255, 1}, Case{256, 2}, Case{65535, 2}, Case{65536, 4}}) {
        std::vector<std::string> list;
        for (int i = 0; i < c.texts; ++i) list.push_back("t" + std::to_string(i));
        // The second pass makes every text a repeat, which is what moves it to the pool. Pool
        // order is the order of first appearance, so "t5" has index 5.
        for (int i = 0; i < c.texts; ++i) list.push_back("t" + std::to_string(i));
        BinaryWriteOptions options;
        options.compression = BinaryCompression::None;
        auto bytes = BinarySerializer::Serialize(list, options);
        ASSERT_TRUE(bytes);

        Bytes body;
        // The zero is the class count: a list of texts contains no records, so its class table is
        // empty.
        body.i32(0).i32(c.texts);
        for (int i = 0; i < c.texts; ++i) body.str("t" + std::to_string(i));
        body.List(2 * c.texts);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < c.texts; ++i) {
                body.u8(251);
                // The index is written with its low byte first: 300 is 0x012C, which at width 2
                // becomes 2C 01.
                for (int k = 0; k < c.width; ++k) body.u8(static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k)));
            }
        }
        EXPECT_EQ(Body(*bytes), body.b) << c.texts << " pooled texts";
        auto back = BinarySerializer::DeserializeValue<std::vector<std::string>>(*bytes);
        ASSERT_TRUE(back) << c.texts;
        EXPECT_EQ(*back, list) << c.texts;
    }
}

TEST_F(BinarySerializerTest, CompressedContainersCarryLengthAndChecksumOfTheBody) {
    auto sample = MakeSample();
    BinaryWriteOptions none;
    none.compression = BinaryCompression::None;
    // The uncompressed body is the reference for both compressed forms, because length and
    // checksum describe the bytes before packing.
    std::vector<uint8_t> body = Body(*BinarySerializer::Serialize(*sample, none));
    for (BinaryCompression c : {BinaryCompression::Zlib, BinaryCompression::Deflate}) {
        BinaryWriteOptions options;
        options.compression = c;
        auto bytes = BinarySerializer::Serialize(*sample, options);
        ASSERT_TRUE(bytes);
        std::vector<uint8_t> header(bytes->begin(), bytes->begin() + 14);
        Bytes expected;
        // Version 2, followed by the enum's numeric value as the compression byte.
        expected.u8('T').u8('B').u8('S').u8('D').u8(2).u8(static_cast<uint8_t>(c));
        expected.i32(static_cast<int32_t>(body.size()));
        // crc32 returns an unsigned number; the cast only lets it pass through i32 and keeps the
        // 32 bits as they are.
        expected.i32(static_cast<int32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
        EXPECT_EQ(header, expected.b);
        auto back = BinarySerializer::Deserialize<Sample>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Alpha, "dup");
        // Reading a container built by plain zlib gives the same tree.
        auto other = BinarySerializer::Deserialize<Sample>(Container(body, static_cast<uint8_t>(c)));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->zeta, "z");
    }
    // No enumerator has the value 3. The writer answers with an empty result instead of a
    // container that its own reader would refuse.
    BinaryWriteOptions bad;
    bad.compression = static_cast<BinaryCompression>(3);
    EXPECT_FALSE(BinarySerializer::Serialize(*sample, bad));
}

TEST_F(BinarySerializerTest, RoundTripKeepsEveryKind) {
    Kinds k;
    k.i = -42;
    k.f = 3.25f;
    k.b = false;
    // `t` starts out as "default", so the absent text must really be stored and must overwrite
    // that on reading. The nested Kinds below leaves `t` alone and has to come back with
    // "default".
    k.t = std::nullopt;
    k.s = "plain";
    k.m = Mood::Angry;
    k.ints = {1, -2, 3};
    // Covers a repeated text, an absent one and an empty one together; absent and empty must not
    // be mixed up.
    k.texts = std::vector<Text>{"a", std::nullopt, "a", ""};
    // The keys are deliberately not in alphabetical order, so that writing the tree again would
    // show any reordering.
    k.map = {{"x", "1"}, {"y", "2"}, {"a", "3"}};
    k.floats = OrderedMap<std::string, float>{{"f", 0.5f}};
    k.circle = std::make_shared<Circle>();
    k.circle->radius = 9;
    k.next = std::make_shared<Kinds>();
    k.next->ints = {};
    for (BinaryCompression c : {BinaryCompression::None, BinaryCompression::Zlib, BinaryCompression::Deflate}) {
        // Runs each of the three compressions with enums as numbers and as names, six round trips
        // in all.
        for (bool names : {false, true}) {
            BinaryWriteOptions options{names, c};
            auto bytes = BinarySerializer::Serialize(k, options);
            ASSERT_TRUE(bytes);
            Reports reports;
            auto back = BinarySerializer::Deserialize<Kinds>(*bytes, reports.Options());
            ASSERT_TRUE(back);
            EXPECT_TRUE(reports.texts.empty());
            EXPECT_EQ(back->i, -42);
            EXPECT_EQ(back->f, 3.25f);
            EXPECT_FALSE(back->b);
            EXPECT_EQ(back->t, std::nullopt);
            EXPECT_EQ(back->s, "plain");
            EXPECT_EQ(back->m, Mood::Angry);
            EXPECT_EQ(back->ints, k.ints);
            EXPECT_EQ(back->texts, k.texts);
            EXPECT_EQ(back->map, k.map);
            EXPECT_EQ(back->floats, k.floats);
            ASSERT_TRUE(back->circle);
            EXPECT_EQ(back->circle->radius, 9);
            ASSERT_TRUE(back->next);
            EXPECT_EQ(back->next->t, "default");
            EXPECT_FALSE(back->next->next);
            // Writing what was read gives the same bytes.
            EXPECT_EQ(*BinarySerializer::Serialize(*back, options), *bytes);
        }
    }
}

TEST_F(BinarySerializerTest, SchemaEvolutionSkipsUnknownMembersAndKeepsDefaults) {
    // An older Kinds: an extra member "gone" (a nested list) between known ones, "i" missing.
    Bytes body;
    // Reading follows the member list stored in the file and not the one Kinds has now.
    body.i32(1).Class("Test.Kinds", {"b", "gone", "s"}).i32(0);
    // The values are b = 0, gone = [1, "x"] and s = "kept". To reach "kept", the reader must step
    // over the unknown list with both its elements, although it has nowhere to put them.
    body.u8(0).Int(0).List(2).Int(1).Str("x").Str("kept");
    Reports reports;
    auto k = BinarySerializer::Deserialize<Kinds>(Container(body.b), reports.Options());
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->b);
    EXPECT_EQ(k->s, "kept");
    // "i" is missing from the stored class, so it keeps the 5 set on construction. Neither a
    // missing nor an unknown member is worth a report.
    EXPECT_EQ(k->i, 5);
    EXPECT_EQ(k->t, "default");
    EXPECT_TRUE(reports.texts.empty());
}

TEST_F(BinarySerializerTest, ResolverMapsOldNamesAndNullSkipsSilently) {
    Bytes body;
    body.i32(2).Class("Test.Kinds", {"circle", "s"}).Class("Old.Round", {"radius", "junk"}).i32(0);
    // The circle is a record of class 1 with radius 4 and junk "j". "after" is read correctly only
    // if the whole record was consumed, whatever the resolver answered.
    body.u8(0).u8(1).Float(4).Str("j").Str("after");
    auto bytes = Container(body.b);

    Reports mapped;
    // The resolver supplies a new object for the old name, and the stored members are then matched
    // by name: radius is filled in, and junk, unknown to Circle, is skipped.
    auto k = BinarySerializer::Deserialize<Kinds>(bytes, mapped.Options([](std::string_view name) {
        return name == "Old.Round" ? std::make_shared<Circle>() : nullptr;
    }));
    ASSERT_TRUE(k && k->circle);
    EXPECT_EQ(k->circle->radius, 4);
    EXPECT_EQ(k->s, "after");
    EXPECT_TRUE(mapped.texts.empty());

    Reports skipped;
    // A null answer means "skip this record quietly". Kinds itself is still read although this
    // resolver returns null for every name, so registered types do not depend on it.
    k = BinarySerializer::Deserialize<Kinds>(bytes, skipped.Options([](std::string_view) { return nullptr; }));
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->circle);
    EXPECT_EQ(k->s, "after");
    EXPECT_TRUE(skipped.texts.empty());

    Reports unresolved;
    k = BinarySerializer::Deserialize<Kinds>(bytes, unresolved.Options());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->s, "after");
    // The same bytes without a resolver give the same tree, but the unknown class is now named in
    // a report.
    EXPECT_EQ(unresolved.texts, std::vector<std::string>{"type not found: Old.Round"});
}

// Reads reuse one inflate buffer per thread: a resolver that reads another container in the middle of
// a read, and reads of bodies of other sizes one after another, must each see their own bytes.
TEST_F(BinarySerializerTest, NestedAndSuccessiveCompressedReadsKeepTheirOwnBodies) {
    Bytes inner;
    inner.i32(1).Class("Test.Shapes.Circle", {"radius"}).i32(0).u8(0).Float(9);
    auto innerBytes = Container(inner.b, 2);
    Bytes outer;
    outer.i32(2).Class("Test.Kinds", {"circle", "s"}).Class("Old.Round", {"radius"}).i32(0);
    // The long text comes after the circle, so it is read when the resolver has already run the
    // inner read. Had that read overwritten the outer body, these 300 characters would be the
    // first to show it.
    outer.u8(0).u8(1).Float(4).Str(std::string(300, 'x'));
    auto outerBytes = Container(outer.b, 1);

    float innerRadius = 0;
    Reports reports;
    auto k = BinarySerializer::Deserialize<Kinds>(outerBytes, reports.Options([&](std::string_view) {
        auto c = BinarySerializer::Deserialize<Circle>(innerBytes);
        // -1 marks an inner read that failed, which keeps it apart from the 0 of a resolver that
        // was never called.
        innerRadius = c ? c->radius : -1;
        return std::make_shared<Circle>();
    }));
    ASSERT_TRUE(k && k->circle);
    EXPECT_EQ(innerRadius, 9);
    // 4 comes from the outer body and 9 from the inner one; a mix-up of the two buffers would swap
    // or spoil them.
    EXPECT_EQ(k->circle->radius, 4);
    EXPECT_EQ(k->s, std::string(300, 'x'));
    EXPECT_TRUE(reports.texts.empty());

    // Next, one after another: a small body following a large one, then the large one again.
    // Leftovers of the previous body must not show up in either.
    auto small = BinarySerializer::Deserialize<Circle>(innerBytes);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->radius, 9);
    k = BinarySerializer::Deserialize<Kinds>(outerBytes, reports.Options([](std::string_view) { return nullptr; }));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->s, std::string(300, 'x'));
}

// One stored value read into one member of Kinds: what the member holds after, and the report.
TEST_F(BinarySerializerTest, ConversionsAndRefusalsPerMember) {
    // A refused value leaves the member as constructed, for example `i` at 5 and `m` at Happy.
    // Inside containers it differs: a bad list element keeps its place as 0, so "x", 4 becomes {0,
    // 4}, while a bad dictionary pair is dropped.
    struct Case {
        const char* name;
        std::string member;
        Bytes value;
        std::function<bool(const Kinds&)> check;
        std::string report;  // empty: none
    };
    // Floats are cut towards zero (2.9 gives 2, -2.9 gives -2), NaN becomes 0 and 1e20 stops at
    // INT32_MAX. Of the ints tried on a bool, 7 is true while 0 and -1 are false. Text is never
    // parsed into an int. An absent value has an empty type name, hence the two spaces in "Invalid
    // cast:  to Int32". Dictionary reports name the key type even when the value was the bad part.
    std::vector<Case> cases = {
        {"float truncates", "i", Bytes().Float(2.9f), [](auto& k) { return k.i == 2; }, ""},
        {"negative float truncates", "i", Bytes().Float(-2.9f), [](auto& k) { return k.i == -2; }, ""},
        {"NaN into int", "i", Bytes().Float(std::nanf("")), [](auto& k) { return k.i == 0; }, ""},
        {"huge float saturates", "i", Bytes().Float(1e20f), [](auto& k) { return k.i == INT32_MAX; }, ""},
        {"0 is false", "b", Bytes().Int(0), [](auto& k) { return !k.b; }, ""},
        {"7 is true", "b", Bytes().Int(7), [](auto& k) { return k.b; }, ""},
        {"-1 is false", "b", Bytes().Int(-1), [](auto& k) { return !k.b; }, ""},
        {"int into float", "f", Bytes().Int(3), [](auto& k) { return k.f == 3.0f; }, ""},
        {"int into enum", "m", Bytes().Int(1), [](auto& k) { return k.m == Mood::Angry; }, ""},
        {"enum name ignores case", "m", Bytes().Str("cALM"), [](auto& k) { return k.m == Mood::Calm; }, ""},
        {"unnamed enum value as text", "m", Bytes().Str("7"), [](auto& k) { return static_cast<int>(k.m) == 7; }, ""},
        {"unknown enum name", "m", Bytes().Str("Sleepy"), [](auto& k) { return k.m == Mood::Happy; },
         "Invalid cast: String to Mood in m"},
        {"float into bool", "b", Bytes().Float(1), [](auto& k) { return k.b; }, "Invalid cast: Single to Boolean in b"},
        {"text into int", "i", Bytes().Str("1"), [](auto& k) { return k.i == 5; }, "Invalid cast: String to Int32 in i"},
        {"absent into int", "i", Bytes().Null(), [](auto& k) { return k.i == 5; }, "Invalid cast:  to Int32 in i"},
        {"absent text", "t", Bytes().Null(), [](auto& k) { return !k.t; }, ""},
        {"reserved tag is absent", "t", Bytes().u8(254), [](auto& k) { return !k.t; }, ""},
        {"unassigned tag is absent", "t", Bytes().u8(200), [](auto& k) { return !k.t; }, ""},
        {"list into int", "i", Bytes().List(2).Int(1).Int(2), [](auto& k) { return k.i == 5; },
         "Array deserialisation failed: Int32 is not an array nor list"},
        {"dictionary into list", "ints", Bytes().Dict(1).Str("a").Int(1), [](auto& k) { return k.ints.empty(); },
         "Dictionary deserialisation failed: List`1 is not a dictionary"},
        {"list into dictionary", "floats", Bytes().List(2).Str("a").Null(), [](auto& k) { return !k.floats; },
         "Unable to instantiate array of type System.String"},
        {"bad list element", "ints", Bytes().List(2).Str("x").Int(4),
         [](auto& k) { return k.ints == std::vector<int32_t>{0, 4}; }, "Invalid cast: String to Int32 in list"},
        {"repeated key keeps the first", "map", Bytes().Dict(2).Str("a").Str("1").Str("a").Str("2"),
         [](auto& k) { return k.map.size() == 1 && *k.map.Find("a") == "1"; },
         "Invalid cast: String to String in dictionary"},
        {"bad value reports the key type", "floats", Bytes().Dict(1).Str("a").Str("x"),
         [](auto& k) { return k.floats && k.floats->empty(); }, "Invalid cast: String to String in dictionary"},
        {"absent key", "map", Bytes().Dict(1).Null().Str("v"), [](auto& k) { return k.map.empty(); },
         "Invalid cast:  to String in dictionary"},
        {"record of another type", "circle", Bytes().u8(1).Null().Int(0).Float(0).Str("x"),
         [](auto& k) { return !k.circle; }, "Invalid cast: Label to Circle in circle"},
        {"absent list stays absent", "texts", Bytes().Null(), [](auto& k) { return !k.texts; }, ""},
    };
    for (const Case& c : cases) {
        Bytes body;
        // Class 0 has just the tested member and "s". Label is in every table, though only the
        // case with a record of another type refers to it, as class 1.
        body.i32(2).Class("Test.Kinds", {c.member, "s"}).Class("Test.Shapes.Label", {"id", "mood", "startTime", "text"});
        body.i32(0).u8(0).raw(c.value.b).Str("next member");
        Reports reports;
        auto k = BinarySerializer::Deserialize<Kinds>(Container(body.b), reports.Options());
        ASSERT_TRUE(k) << c.name;
        EXPECT_TRUE(c.check(*k)) << c.name;
        // Whether the value was taken, converted or refused, the reader must end exactly behind
        // it, or "s" would be wrong.
        EXPECT_EQ(k->s, "next member") << c.name;
        // GoogleTest evaluates the streamed message only when the expectation fails, and then
        // there is at least one text, so texts[0] exists.
        if (c.report.empty()) EXPECT_TRUE(reports.texts.empty()) << c.name << ": " << reports.texts[0];
        else EXPECT_EQ(reports.texts, std::vector<std::string>{c.report}) << c.name;
    }
}

// Lists, arrays and maps that may be absent: never given writes 255 and a stored 255 reads as absent, while an
// empty one is written and read as given; a stated empty default stays given. Both directions, on the bytes.
TEST_F(BinarySerializerTest, AbsentContainersAreNotEmptyOnes) {
    auto tables = [] {
        Bytes b;
        b.i32(1).Class("Test.Containers", {"given", "list", "map", "numbers"}).i32(0);
        return b;
    };
    const BinaryWriteOptions plain{false, BinaryCompression::None};
    Containers fresh;
    Bytes freshBody = tables();
    // In table order: `given` has a stated empty default and is written as an empty dictionary;
    // list, map and numbers were never given and are written as absent.
    freshBody.u8(0).Dict(0).Null().Null().Null();
    EXPECT_EQ(Body(*BinarySerializer::Serialize(fresh, plain)), freshBody.b);

    // Turns each member into the opposite state. Assigning an empty container counts as giving it,
    // just as SetGiven does, and SetAbsent takes back a default.
    Containers emptied;
    emptied.list = std::vector<int32_t>{};
    emptied.numbers.SetGiven();
    emptied.map = OrderedMap<std::string, std::string>{};
    emptied.given.SetAbsent();
    Bytes emptiedBody = tables();
    emptiedBody.u8(0).Null().List(0).Dict(0).List(0);
    EXPECT_EQ(Body(*BinarySerializer::Serialize(emptied, plain)), emptiedBody.b);

    Containers filled;
    filled.list.push_back(3);  // holding an element makes it given
    EXPECT_TRUE(filled.list.IsGiven());

    for (const Bytes* body : {&freshBody, &emptiedBody}) {
        Reports reports;
        auto back = BinarySerializer::Deserialize<Containers>(Container(body->b), reports.Options());
        ASSERT_TRUE(back);
        EXPECT_TRUE(reports.texts.empty());
        // The loop runs over pointers, so comparing addresses tells which body this is. In the
        // emptied body every member has the opposite state, so one flag serves all four checks.
        const bool fromFresh = body == &freshBody;
        EXPECT_EQ(back->list.IsGiven(), !fromFresh);
        EXPECT_EQ(back->numbers.IsGiven(), !fromFresh);
        EXPECT_EQ(back->map.IsGiven(), !fromFresh);
        EXPECT_EQ(back->given.IsGiven(), fromFresh);
        // Had absent and empty been merged while reading, the second writing would differ from the
        // first.
        EXPECT_EQ(Body(*BinarySerializer::Serialize(*back, plain)), body->b) << "written again as read";
    }
}

// Arrays are reported as arrays, lists as lists.
TEST_F(BinarySerializerTest, ArrayMembersAreReportedAsArrays) {
    struct Case {
        const char* member;
        Bytes value;
        std::string report;
    };
    // `numbers` and `list` get the same stored values; only the wording differs, "array" and
    // Int32[] for one, "list" and List`1 for the other.
    const Case cases[] = {
        {"numbers", Bytes().List(2).Str("x").Int(4), "Invalid cast: String to Int32 in array"},
        {"list", Bytes().List(2).Str("x").Int(4), "Invalid cast: String to Int32 in list"},
        {"numbers", Bytes().Dict(0), "Dictionary deserialisation failed: Int32[] is not a dictionary"},
        {"numbers", Bytes().Str("x"), "Invalid cast: String to Int32[] in numbers"},
        {"list", Bytes().Dict(0), "Dictionary deserialisation failed: List`1 is not a dictionary"},
    };
    for (const Case& c : cases) {
        Bytes body;
        body.i32(1).Class("Test.Containers", {c.member}).i32(0).u8(0).raw(c.value.b);
        Reports reports;
        // A refused member does not cost the whole record: the root is still returned, with
        // exactly one report.
        ASSERT_TRUE(BinarySerializer::Deserialize<Containers>(Container(body.b), reports.Options())) << c.report;
        EXPECT_EQ(reports.texts, std::vector<std::string>{c.report}) << c.member;
    }
}

// A list stored where a dictionary belongs: each element is read as a key, then no dictionary is made.
TEST_F(BinarySerializerTest, ListIntoDictionaryReadsItsElementsAsKeys) {
    Bytes body;
    body.i32(1).Class("Test.Kinds", {"map", "s"}).i32(0);
    // As keys, "a" is accepted, 3 is refused with its own report and the absent one passes without
    // any. Only after all three have been consumed is the list as a whole refused, which fixes the
    // order of the two reports.
    body.u8(0).List(3).Str("a").Int(3).Null().Str("next member");
    Reports reports;
    auto k = BinarySerializer::Deserialize<Kinds>(Container(body.b), reports.Options());
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->map.empty());
    EXPECT_EQ(k->s, "next member");
    EXPECT_EQ(reports.texts, (std::vector<std::string>{"Invalid cast: Int32 to String in list",
                                                       "Unable to instantiate array of type System.String"}));
}

// A record the reader cannot resolve is an absent value: members that may be absent take it, value
// members refuse it; a resolved record is refused by every member of another kind.
TEST_F(BinarySerializerTest, UnresolvedRecordIsAnAbsentValueWhereverItIsStored) {
    Bytes body;
    body.i32(3).Class("Test.Kinds", {"t", "texts", "ints", "map", "floats", "s", "i", "b"});
    // Class 1 has no type behind it; class 2 is registered but has no members, so its record is a
    // single byte.
    body.Class("Old.Gone", {"x"}).Class("Test.Empty", {}).i32(0);
    body.u8(0);
    // Each one is class index 1 and then Int(4) for its member "x", which has to be consumed even
    // though no object is made.
    for (int i = 0; i < 4; ++i) body.u8(1).Int(4);  // t, texts, ints, map: an unresolved record each
    body.u8(2);                                      // floats: a resolved record of another kind
    body.u8(1).Int(4).u8(1).Int(4).Int(0);           // s, i: unresolved; b
    BinaryReadOptions options;
    std::vector<std::string> reports;
    options.onError = [&](const std::string& t) { reports.push_back(t); };
    // Answering null keeps "type not found" out of the reports, leaving only the refusals by
    // members.
    options.typeResolver = [](std::string_view) { return nullptr; };
    auto k = BinarySerializer::Deserialize<Kinds>(Container(body.b), options);
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->t);
    EXPECT_FALSE(k->texts);
    EXPECT_TRUE(k->ints.empty());
    EXPECT_TRUE(k->map.empty());
    EXPECT_FALSE(k->floats);  // refused: keeps the constructor's (absent) value
    // A plain text takes an absent value as "", while the int below refuses it and keeps its 5.
    EXPECT_EQ(k->s, "");
    EXPECT_EQ(k->i, 5);
    // "b" is stored last, after all the skipped records, so a correct 0 here shows that none of
    // them shifted the position.
    EXPECT_FALSE(k->b);
    EXPECT_EQ(reports, (std::vector<std::string>{"Invalid cast: Empty to Dictionary`2 in floats",
                                                 "Invalid cast:  to Int32 in i"}));
}

TEST_F(BinarySerializerTest, RootOfAnotherTypeIsRefused) {
    Reports reports;
    auto bytes = BinarySerializer::Serialize(Circle{});
    EXPECT_FALSE(BinarySerializer::Deserialize<Sample>(*bytes, reports.Options()));
    // There is no " in ..." at the end, because a root is not held by a member.
    EXPECT_EQ(reports.texts, std::vector<std::string>{"Invalid cast: Circle to Sample"});
    // Asking for a base type is enough: the stored Circle is accepted as a Shape.
    EXPECT_TRUE(BinarySerializer::Deserialize<Shape>(*bytes));
    // An empty optional yields no value, so the result of a failed Serialize can be passed on
    // without a check in between.
    EXPECT_FALSE(BinarySerializer::Deserialize<Sample>(std::optional<std::vector<uint8_t>>{}));
}

TEST_F(BinarySerializerTest, AbstractStoredTypeIsNotFound) {
    Bytes body;
    // The stored class is the very type that is asked for, yet it is reported in the same words as
    // an unknown name, and no value is returned.
    body.i32(1).Class("Test.Shape", {"id"}).i32(0).u8(0).Str("x");
    Reports reports;
    EXPECT_FALSE(BinarySerializer::Deserialize<Shape>(Container(body.b), reports.Options()));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"type not found: Test.Shape"});
}

namespace {

// A record whose type is chosen at run time, to build trees of many record types.
struct Numbered : Record {
    // Not owned. It must be set before the record is written, since Type() dereferences it, and
    // the type it points to must outlive the record.
    const RecordType* type = nullptr;
    const RecordType& Type() const override { return *type; }
};

}  // namespace

TEST_F(BinarySerializerTest, AtMost127RecordTypes) {
    static std::deque<std::string> names;
    // Adding to the end of a deque leaves the existing elements in place, so pointers such as
    // &types[i] stay valid while it grows. Being static, both are filled only once, even if the
    // test is repeated in one process.
    static std::deque<RecordType> types;
    while (types.size() < 128) {
        names.push_back("Test.N" + std::to_string(types.size()));
        types.emplace_back(names.back(), nullptr, nullptr, std::vector<MemberInfo>{});
    }
    std::vector<std::shared_ptr<Record>> list;
    // One record for each of the first 127 types, which is exactly the limit. The 128th type is
    // kept back for the second half.
    for (size_t i = 0; i < 127; ++i) {
        auto n = std::make_shared<Numbered>();
        n->type = &types[i];
        list.push_back(n);
    }
    auto bytes = BinarySerializer::Serialize(list);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(BinarySerializer::ReadClassTable(*bytes)->size(), 127u);
    auto last = std::make_shared<Numbered>();
    last->type = &types[127];
    list.push_back(last);
    // One type too many makes the whole write fail; no shortened container is returned.
    EXPECT_FALSE(BinarySerializer::Serialize(list));
}

TEST_F(BinarySerializerTest, CyclicTreeIsNotWritten) {
    auto k = std::make_shared<Kinds>();
    // The record now owns itself, and a writer that simply followed `next` would never come to an
    // end.
    k->next = k;
    EXPECT_FALSE(BinarySerializer::Serialize(*k));
    // Breaks the cycle. Otherwise the reference count would never drop to zero and the record
    // would leak, which a leak checker would report.
    k->next.reset();
}

TEST_F(BinarySerializerTest, UntypedReadGivesTheStoredTree) {
    BinaryWriteOptions options;
    options.compression = BinaryCompression::None;
    auto tree = BinarySerializer::Deserialize(*BinarySerializer::Serialize(*MakeSample(), options));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->kind, BinaryValue::Kind::Record);
    // For a record, `text` holds the stored class name; for a text value it holds the text itself,
    // with pooled ones such as "dup" already looked up.
    EXPECT_EQ(tree->text, "Test.Sample");
    EXPECT_EQ(tree->Get("Alpha")->text, "dup");
    EXPECT_EQ(tree->Get("count")->intValue, 7);
    const BinaryValue* shapes = tree->Get("shapes");
    // Must stop the test on failure, because the next line indexes the second element.
    ASSERT_EQ(shapes->items.size(), 2u);
    EXPECT_EQ(shapes->items[1].text, "Test.Shapes.Label");
    // A member stored as absent is still found by Get, as a value of kind Absent.
    EXPECT_EQ(tree->Get("caption")->kind, BinaryValue::Kind::Absent);

    Bytes dict;
    // The key "k" is stored twice, with 1 and then 2. The untyped tree keeps both pairs and Get
    // returns the later one, whereas a typed dictionary member keeps the first and reports the
    // second.
    dict.i32(0).i32(0).Dict(2).Str("k").Int(1).Str("k").Int(2);
    auto map = BinarySerializer::Deserialize(Container(dict.b));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->items.size(), 2u);
    EXPECT_EQ(map->Get("k")->intValue, 2);
}
