#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/codec/ZipArchive.h"
#include "platform/codec/ZipFixture.h"
#include "support/TempDir.h"

using namespace plotwave::platform;
using plotwave::testing::ReadAll;
using plotwave::testing::WriteZip;

namespace {

std::string TempPath(const std::string& name) {
    static const plotwave::testing::TempDir dir("zip");
    return (dir / name).string();
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

const ZipArchive::Entry* Find(const ZipArchive& zip, const std::string& name) {
    for (const auto& e : zip.Entries())
        if (e.name == name) return &e;
    return nullptr;
}

// Offset of the central-directory record of the only file entry.
size_t CentralRecord(const std::vector<std::uint8_t>& bytes) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "PK\x01\x02", 4) == 0) return i;
    return std::string::npos;
}

void PutLe32(std::vector<std::uint8_t>& bytes, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(ZipArchiveTest, ListsAndExtractsFromFileAndMemory) {
    std::string path = TempPath("basic.zip");
    ASSERT_TRUE(WriteZip(path, {{"Pics/", ""}, {"Pics/A.png", "picture bytes"}, {"notes.txt", std::string(3000, 'n')},
                                {"日本.txt", "nihon", true}}));
    auto fromFile = ZipArchive::Open(path);
    auto fromMemory = ZipArchive::OpenMemory(ReadAll(path));
    for (ZipArchive* zip : {fromFile.get(), fromMemory.get()}) {
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(zip->Entries().size(), 4u);
        ASSERT_NE(Find(*zip, "Pics/"), nullptr);
        EXPECT_TRUE(Find(*zip, "Pics/")->isFolder);
        const auto* a = Find(*zip, "Pics/A.png");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->size, 13u);
        EXPECT_EQ(Text(*zip->Extract(*a)), "picture bytes");
        EXPECT_EQ(zip->Extract(*Find(*zip, "notes.txt"))->size(), 3000u);
        ASSERT_NE(Find(*zip, "日本.txt"), nullptr);
        EXPECT_EQ(Text(*zip->Extract(*Find(*zip, "日本.txt"))), "nihon");
    }
}

TEST(ZipArchiveTest, UnreadableArchivesReportTheLibraryMessage) {
    std::string error;
    EXPECT_EQ(ZipArchive::Open(TempPath("does-not-exist.zip"), &error), nullptr);
    EXPECT_FALSE(error.empty());
    std::vector<std::vector<std::uint8_t>> hostile = {
        {}, {'P', 'K'}, std::vector<std::uint8_t>(100, 0xAB), {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0}};
    std::string path = TempPath("cut.zip");
    ASSERT_TRUE(WriteZip(path, {{"a.txt", "hello"}}));
    auto whole = ReadAll(path);
    hostile.emplace_back(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    for (size_t i = 0; i < hostile.size(); ++i) {
        error.clear();
        EXPECT_EQ(ZipArchive::OpenMemory(hostile[i], &error), nullptr) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

TEST(ZipArchiveTest, DeclaredSizesAreCheckedBeforeAllocatingAndAgainstTheData) {
    std::string path = TempPath("sizes.zip");
    ASSERT_TRUE(WriteZip(path, {{"a.bin", "0123456789", true}}));
    auto original = ReadAll(path);
    size_t central = CentralRecord(original);
    ASSERT_NE(central, std::string::npos);

    struct Case {
        const char* name;
        std::uint32_t declared;  // 0: leave the header as written
        int flipDataByte;        // -1: none
        std::uint64_t ceiling;
        bool ok;
    } cases[] = {
        {"intact", 0, -1, ZipArchive::kDefaultMaxEntryBytes, true},
        {"above the ceiling", 0, -1, 9, false},
        {"header claims 2 GiB", 0x7fffffffu, -1, ZipArchive::kDefaultMaxEntryBytes, false},
        {"header claims fewer bytes", 4, -1, ZipArchive::kDefaultMaxEntryBytes, false},
        {"header claims more bytes", 20, -1, ZipArchive::kDefaultMaxEntryBytes, false},
        {"damaged data fails the checksum", 0, 3, ZipArchive::kDefaultMaxEntryBytes, false},
    };
    for (const auto& c : cases) {
        auto bytes = original;
        if (c.declared) PutLe32(bytes, central + 24, c.declared);
        if (c.flipDataByte >= 0) bytes[30 + 5 + static_cast<size_t>(c.flipDataByte)] ^= 0xFF;  // after "a.bin"
        auto zip = ZipArchive::OpenMemory(bytes);
        ASSERT_NE(zip, nullptr) << c.name;
        ASSERT_EQ(zip->Entries().size(), 1u) << c.name;
        std::string error;
        auto data = zip->Extract(zip->Entries()[0], &error, c.ceiling);
        EXPECT_EQ(data.has_value(), c.ok) << c.name << ": " << error;
        if (c.ok) {
            EXPECT_EQ(Text(*data), "0123456789");
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

}  // namespace
