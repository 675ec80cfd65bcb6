// Hostile containers: each is reported with a fixed text, yields no value (or the documented partial
// value), and never crashes or over-reads (run under the asan preset).

#include <gtest/gtest.h>

#include "ContainerBuilder.h"
#include "TestRecords.h"
#include "platform/codec/Zlib.h"

using namespace plotwave::storage;
using namespace plotwave::storage::testing;

namespace {

// The result is 14 bytes long: four magic bytes, version, compression, then two four-byte integers
// for the declared body length and the checksum. The checksum is left at 0, which does not spoil a
// case, because a wrong checksum is not reported.
std::vector<uint8_t> Header(uint8_t version, uint8_t compression, int32_t rawLength) {
    Bytes b;
    b.u8('T').u8('B').u8('S').u8('D').u8(version).u8(compression).i32(rawLength).i32(0);
    return b.b;
}

std::vector<uint8_t> WithPacked(std::vector<uint8_t> header, const std::vector<uint8_t>& packed) {
    header.insert(header.end(), packed.begin(), packed.end());
    return header;
}

// A Kinds body whose only member "s" holds `value`.
std::vector<uint8_t> KindsWith(const Bytes& value, int32_t poolCount = 0) {
    // The root is a record of class 0. The 9 stored for "i" directly after `value` shows whether
    // the reader found the end of a damaged "s"; the case loop checks it whenever a value comes
    // back.
    Bytes b;
    b.i32(1).Class("Test.Kinds", {"s", "i"}).i32(poolCount);
    for (int32_t i = 0; i < poolCount; ++i) b.str("p" + std::to_string(i));
    b.u8(0).raw(value.b).Int(9);
    return b.b;
}

// Each list holds exactly one element, the next list, and the innermost holds an int. Every count
// matches its data, so depth is the one thing a reader can object to.
std::vector<uint8_t> Nested(int depth) {
    Bytes b;
    b.i32(0).i32(0);
    for (int i = 0; i < depth; ++i) b.List(1);
    b.Int(1);
    return b.b;
}

// The classes have no members, so the root needs just its class index byte, 0. With n = 128 the
// table itself is well formed and only its size is refused.
std::vector<uint8_t> ManyClasses(int32_t n) {
    Bytes b;
    b.i32(n);
    for (int32_t i = 0; i < n; ++i) b.Class("T" + std::to_string(i), {});
    b.i32(0).u8(0);
    return b.b;
}

// `cut` must not exceed the size of `bytes`, because the subtraction is unsigned and would wrap to
// a huge length.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t cut) {
    bytes.resize(bytes.size() - cut);
    return bytes;
}

}  // namespace

TEST(BinaryReaderHostile, EveryCaseIsReportedAndNothingCrashes) {
    RegisterTestRecords();
    std::vector<uint8_t> valid = Container(KindsWith(Bytes().Str("ok")));
    // 8 MiB of zeros pack into a small stream. Declared as 1000 bytes, they show that inflating
    // stops with a report when the output outgrows the header's promise.
    std::vector<uint8_t> zeros(8u << 20, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The texts must match exactly, in number and in order. A value of the wrong kind is
        // reported first, and its count is still checked while it is being skipped, hence the
        // pairs of reports for bad lists and dictionaries.
        std::vector<std::string> reports;
        bool yieldsValue = false;
    };
    // The short headers differ by version. Version 2 needs all 14 bytes, so 8 or 13 are an
    // unsupported format. A version 1 body starts right after the version byte, so an 8-byte file
    // passes the header test and leaves 3 bytes, too few for the four-byte class count: unexpected
    // end of data. Where packed data is added by hand, window size -15 gives raw deflate for
    // compression 2, and 15 gives a zlib stream for compression 1.
    std::vector<Case> cases = {
        {"empty", {}, {"unsupported format"}},
        {"7 bytes", {'T', 'B', 'S', 'D', 2, 0, 0}, {"unsupported format"}},
        {"bad magic", {'T', 'B', 'S', 'X', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"unsupported format"}},
        {"8-byte version 2 header", {'T', 'B', 'S', 'D', 2, 0, 0, 0}, {"unsupported format"}},
        {"13-byte version 2 header", Truncated(Header(2, 0, 0), 1), {"unsupported format"}},
        {"8 bytes pass the magic test", {'T', 'B', 'S', 'D', 3, 0, 0, 0}, {"unsupported version 3"}},
        {"8-byte version 1 file", {'T', 'B', 'S', 'D', 1, 0, 0, 0}, {"unexpected end of data"}},
        {"version 0", Header(0, 0, 0), {"unsupported version 0"}},
        {"version 3", Header(3, 0, 0), {"unsupported version 3"}},
        {"compression 3", Header(2, 3, 0), {"unsupported compression 3"}},
        {"broken deflate", WithPacked(Header(2, 2, 100), {0xFF, 0xFF, 0xFF, 0xFF}), {"unable to decompress data"}},
        {"truncated zlib stream", Truncated(Container(KindsWith(Bytes().Str("ok")), 1), 3),
         {"unable to decompress data"}},
        {"bomb beyond the declared length", WithPacked(Header(2, 2, 1000), Compress(zeros, -15, 1)),
         {"unable to decompress data"}},
        {"declared length smaller than the body", WithPacked(Header(2, 2, 10), Compress(KindsWith(Bytes().Str("ok")), -15)),
         {"unable to decompress data"}},
        {"128 classes", Container(ManyClasses(128)), {"unimplemented extended types 128 > 127\n"}},
        {"negative class count", Container(Bytes().i32(-1).b), {"invalid count -1"}},
        {"huge class count", Container(Bytes().i32(100).b), {"unexpected end of data"}},
        {"huge pool count", Container(Bytes().i32(0).i32(0x7FFFFFFF).b), {"unexpected end of data"}},
        {"string longer than the body", Container(KindsWith(Bytes().u8(250).u8(0x7F))), {"unexpected end of data"}},
        {"string length of six bytes", Container(KindsWith(Bytes().u8(250).raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}))),
         {"invalid string length"}},
        {"huge list count", Container(KindsWith(Bytes().List(0x7FFFFFFF))),
         {"Array deserialisation failed: String is not an array nor list", "unexpected end of data"}},
        {"negative list count", Container(KindsWith(Bytes().List(-5))),
         {"Array deserialisation failed: String is not an array nor list", "invalid count -5"}},
        {"huge dictionary count", Container(KindsWith(Bytes().Dict(1 << 30))),
         {"Dictionary deserialisation failed: String is not a dictionary", "unexpected end of data"}},
        {"list nested too deeply", Container(Nested(300)),
         {"Array deserialisation failed: Kinds is not an array nor list", "data nested too deeply"}},
        {"truncated record", Truncated(valid, 3), {"unexpected end of data"}},
        {"pool index out of range", Container(KindsWith(Bytes().Pooled(3), 1)),
         {"string pool index 3 out of range"}, true},
        {"wrong checksum still reads", [&] {
             auto b = valid;
             // Offset 10 is the first checksum byte, after magic (4), version (1), compression (1)
             // and length (4).
             b[10] ^= 0xFF;
             return b;
         }(), {}, true},
        {"larger declared length still reads", WithPacked(Header(2, 1, 5000), Compress(KindsWith(Bytes().Str("ok")), 15)),
         {}, true},
        {"version 1 body after the version byte", [] {
             Bytes b;
             b.u8('T').u8('B').u8('S').u8('D').u8(1).raw(KindsWith(Bytes().Str("v1")));
             return b.b;
         }(), {}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reports;
        BinaryReadOptions options;
        options.onError = [&](const std::string& t) { reports.push_back(t); };
        auto value = BinarySerializer::Deserialize<Kinds>(c.bytes, options);
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(value != nullptr, c.yieldsValue) << c.name;
        if (value) {
            // This holds because each case that yields a value gets its body from KindsWith; a new
            // one must store 9 in "i" too.
            EXPECT_EQ(value->i, 9) << c.name << ": the member after it";
        }
        // The untyped read never crashes on the same bytes.
        (void)BinarySerializer::Deserialize(c.bytes);
    }
}

TEST(BinaryReaderHostile, TruncationAtEveryOffsetNeverCrashes) {
    RegisterTestRecords();
    Kinds k;
    k.texts = std::vector<Text>{"a", "a", "b"};
    k.map = {{"x", "1"}};
    k.circle = std::make_shared<Circle>();
    k.next = std::make_shared<Kinds>();
    // Uncompressed, a cut lands in the header or in the middle of a record; with Deflate it lands
    // in the header or in the packed stream, so both ways of running out of data are covered.
    for (BinaryCompression c : {BinaryCompression::None, BinaryCompression::Deflate}) {
        auto bytes = *BinarySerializer::Serialize(k, BinaryWriteOptions{false, c});
        // `n` stops one short of the full size, so each input is a proper prefix. Losing even the
        // last byte must give no value and at least one report; how many depends on where the cut
        // falls.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            int reports = 0;
            BinaryReadOptions options;
            options.onError = [&](const std::string&) { ++reports; };
            EXPECT_FALSE(BinarySerializer::Deserialize<Kinds>(cut, options)) << n;
            EXPECT_GE(reports, 1) << n;
        }
    }
}

TEST(BinaryReaderHostile, CorruptedBytesNeverCrash) {
    RegisterTestRecords();
    Kinds k;
    k.texts = std::vector<Text>{"a", "a", "b"};
    k.map = {{"x", "1"}};
    k.circle = std::make_shared<Circle>();
    auto bytes = *BinarySerializer::Serialize(k, BinaryWriteOptions{false, BinaryCompression::None});
    // Starting at 14 leaves the header intact, and without compression each changed byte reaches
    // the body parser directly. Nothing is expected of the results, since a changed byte can still
    // form a valid container, for example one with another number in it.
    for (size_t i = 14; i < bytes.size(); ++i) {
        for (uint8_t v : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFC}, uint8_t{0xFF}}) {
            auto bad = bytes;
            bad[i] = v;
            BinaryReadOptions options;
            options.onError = [](const std::string&) {};
            (void)BinarySerializer::Deserialize<Kinds>(bad, options);
            (void)BinarySerializer::Deserialize(bad, options);
        }
    }
}

// A small file whose body would build gigabytes of records is refused before they are built.
TEST(BinaryReaderHostile, RecordBombIsRefused) {
    RegisterTestRecords();
    Bytes body;
    // The list announces 16 << 20 = 16,777,216 elements, and that many bytes really follow, so the
    // refusal cannot come from a count that runs past the end of the data.
    body.i32(1).Class("Test.Empty", {}).i32(0).List(16 << 20);
    // Test.Empty has no members, so a single zero byte, the class index, is a whole record.
    body.b.resize(body.b.size() + (16u << 20), 0);  // 16 Mi records of class 0
    auto file = Container(body.b, 2);
    EXPECT_LT(file.size(), 100000u);
    std::vector<std::string> reports;
    BinaryReadOptions options;
    options.onError = [&](const std::string& t) { reports.push_back(t); };
    EXPECT_FALSE(BinarySerializer::DeserializeValue<std::vector<std::shared_ptr<Empty>>>(file, options));
    EXPECT_EQ(reports, std::vector<std::string>{"data too large"});
    // Both reads append to the same vector, so it must be emptied before the untyped read is
    // checked for its own single report.
    reports.clear();
    EXPECT_FALSE(BinarySerializer::Deserialize(file, options));
    EXPECT_EQ(reports, std::vector<std::string>{"data too large"});
}
