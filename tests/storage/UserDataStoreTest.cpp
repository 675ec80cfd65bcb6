/*
 * Exercises the user data store against real files: the payload layout, the backup kept beside a
 * file, the rules for names, and recovery from damaged or interrupted writes. The fixture owns a
 * temporary folder whose store is the current one during a test, so the static UserDataStore calls
 * work inside it. Put and Get bypass the store to plant or inspect raw bytes, while Payload builds
 * headers by hand for Unpack to accept or refuse. Many tests first write twice, because the second
 * write is what creates a backup.
 */
#include "storage/UserDataStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>

#include "ContainerBuilder.h"
#include "platform/fs/ExitedProcess.h"
#include "platform/fs/Folders.h"
#include "DataFolder.h"

using namespace plotwave::storage;
using namespace plotwave::storage::testing;

namespace {

std::vector<uint8_t> Of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Creates the parent folders first, since an ofstream does not. The stream is a temporary, so it
// is flushed and closed at the end of the statement and the store can read the bytes straight
// after.
void Put(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> Get(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A payload with chosen header fields over raw DEFLATE data.
std::vector<uint8_t> Payload(int32_t compressedLength, int32_t rawLength, uint32_t crc, const std::vector<uint8_t>& packed) {
    // Three 32-bit fields make a 12-byte header, followed by the packed bytes. The lengths are
    // taken as given, so a test can pass values that disagree with the data; the cast of the
    // checksum keeps its bits.
    Bytes b;
    b.i32(compressedLength).i32(rawLength).i32(static_cast<int32_t>(crc)).raw(packed);
    return b.b;
}

class UserDataStoreTest : public ::testing::Test {
public:
    TempDataFolder folder;
    // Public because the crash lambdas further down call it through a UserDataStoreTest reference.
    std::filesystem::path Path(std::string_view name) { return UserDataStore::GetPath(name); }
};

}  // namespace

TEST_F(UserDataStoreTest, PayloadIsHeaderAndRawDeflate) {
    auto data = Of("hello hello hello");
    auto packedPayload = UserDataStore::Pack(data);
    ASSERT_TRUE(packedPayload);
    const std::vector<uint8_t>& payload = *packedPayload;
    // In zlib's convention negative window bits mean raw DEFLATE, with no zlib header or trailing
    // checksum.
    auto packed = Compress(data, -15);
    ASSERT_GE(payload.size(), 12u);
    Bytes header;
    // The compressed length is derived from the payload itself, not from `packed`, so Pack need
    // not produce the same bytes as the test's compressor. The raw length here is 17, the size of
    // the text.
    header.i32(static_cast<int32_t>(payload.size() - 12)).i32(static_cast<int32_t>(data.size()));
    header.i32(static_cast<int32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 12), header.b);
    EXPECT_EQ(*UserDataStore::Unpack(payload), data);
    // The reverse direction: a payload assembled by hand must unpack as well as one the store
    // packed.
    EXPECT_EQ(*UserDataStore::Unpack(Payload(static_cast<int32_t>(packed.size()), static_cast<int32_t>(data.size()),
                                             static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))),
                                             packed)),
              data);
}

TEST_F(UserDataStoreTest, WritingKeepsThePreviousVersionAsBackup) {
    ASSERT_TRUE(UserDataStore::Write("cfg.dat", Of("first")));
    ASSERT_TRUE(UserDataStore::Write("cfg.dat", Of("second")));
    EXPECT_EQ(*UserDataStore::Read("cfg.dat"), Of("second"));
    EXPECT_EQ(*UserDataStore::Unpack(Get(Path("cfg.dat").string() + ".backup")), Of("first"));
    // With the current file gone, Read falls back to the backup, while ReadFile with false looks
    // at the file alone and finds nothing.
    std::filesystem::remove(Path("cfg.dat"));
    EXPECT_EQ(*UserDataStore::Read("cfg.dat"), Of("first"));
    EXPECT_FALSE(UserDataStore::ReadFile("cfg.dat", false));
    // Succeeds although just the backup is left, and has to remove it, or the next Read would
    // bring "first" back.
    EXPECT_TRUE(UserDataStore::Delete("cfg.dat"));
    EXPECT_FALSE(UserDataStore::Read("cfg.dat"));
    EXPECT_FALSE(std::filesystem::exists(Path("cfg.dat").string() + ".backup"));
}

TEST_F(UserDataStoreTest, EmptyAndNestedFiles) {
    // Writing no value stores an empty file: the read below yields a present but empty vector,
    // which differs from the absent result for a missing file.
    EXPECT_TRUE(UserDataStore::Write("empty", std::optional<std::vector<uint8_t>>{}));
    auto empty = UserDataStore::Read("empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(UserDataStore::WriteText("text", std::string()));
    EXPECT_EQ(UserDataStore::ReadText("text"), "");
    EXPECT_TRUE(UserDataStore::WriteText("en/backlog2", std::string("line one\nline two")));
    EXPECT_EQ(UserDataStore::ReadText("en/backlog2"), "line one\nline two");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Root() / "en"));
    // Files may hold device credentials: only the user can read them.
    struct stat st{};
    ASSERT_EQ(stat(Path("text").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDataStoreTest, DamagedPayloadsReadAsAbsentAndTheBackupIsUsed) {
    auto data = Of("the saved data, long enough to compress");
    auto packed = Compress(data, -15);
    // These are the correct header values; most cases below spoil one of them, so a refusal points
    // to that one check. With 39 bytes of text, the two near misses on raw length claim 38 and 40.
    uint32_t crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    int32_t n = static_cast<int32_t>(packed.size());
    int32_t raw = static_cast<int32_t>(data.size());
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
    };
    std::vector<Case> cases = {
        {"shorter than the header", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"checksum mismatch", Payload(n, raw, crc ^ 1, packed)},
        {"compressed length beyond the end", Payload(n + 1, raw, crc, packed)},
        {"negative compressed length", Payload(-1, raw, crc, packed)},
        {"negative raw length", Payload(n, -1, crc, packed)},
        {"inflates past the raw length", Payload(n, raw - 1, crc, packed)},
        {"inflates short of the raw length", Payload(n, raw + 1, crc, packed)},
        {"huge raw length", Payload(n, 0x7FFFFFFF, crc, packed)},
        {"broken deflate", Payload(4, raw, crc, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    // The second write turns "good backup" into the backup. Put then overwrites just the current
    // file, so the same backup serves the whole loop, and reading must leave it untouched.
    ASSERT_TRUE(UserDataStore::Write("f", Of("good backup")));
    ASSERT_TRUE(UserDataStore::Write("f", Of("current")));
    for (const Case& c : cases) {
        EXPECT_FALSE(UserDataStore::Unpack(c.payload)) << c.name;
        Put(Path("f"), c.payload);
        EXPECT_FALSE(UserDataStore::ReadFile("f", false)) << c.name;
        EXPECT_EQ(UserDataStore::Read("f"), Of("good backup")) << c.name;
    }
}

TEST_F(UserDataStoreTest, NamesCannotLeaveTheStore) {
    // The last name is given with its length, because a string_view made from the bare literal
    // would stop at the NUL and become the valid name "a".
    for (std::string_view name : {std::string_view(""), std::string_view("/etc/passwd"), std::string_view("../x"),
                                  std::string_view("a/../../x"), std::string_view("a\\..\\x"), std::string_view("a//b"),
                                  std::string_view("./x"), std::string_view("x/"), std::string_view(".."),
                                  std::string_view("a\0b", 3)}) {
        EXPECT_FALSE(UserDataStore::IsValidName(name)) << name;
        EXPECT_FALSE(UserDataStore::Write(name, Of("x"))) << name;
        EXPECT_FALSE(UserDataStore::Read(name)) << name;
        EXPECT_FALSE(UserDataStore::Delete(name)) << name;
    }
    // The store's root is the "data" folder, so "./x" would land here if it were accepted, and
    // "../x" or "a/../../x" one level up, which the next line checks.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data" / "x"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x"));
    EXPECT_TRUE(UserDataStore::IsValidName("en/save.data"));
    // Two leading dots are fine within a longer name; what is refused is a path part that is
    // exactly "..".
    EXPECT_TRUE(UserDataStore::IsValidName("..data"));
}

// States an interrupted write can leave behind, and what reads and the next write make of them.
TEST_F(UserDataStoreTest, SurvivesInterruptedWrites) {
    struct Case {
        const char* name;
        std::function<void(UserDataStoreTest&)> crash;  // from "backup = v1, file = v2"
        std::optional<std::vector<uint8_t>> readAfterCrash;
        std::vector<uint8_t> backupAfterNextWrite;
    };
    // Ten bytes is less than the 12-byte header, so the cut file cannot be unpacked.
    auto truncate = [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 10); };
    std::vector<Case> cases = {
        {"temporary file left behind",
         [](UserDataStoreTest& t) { Put(t.Path("s").string() + ".tmp", Of("half a wri")); }, Of("v2"), Of("v2")},
        {"crash between the renames: no current file",
         [](UserDataStoreTest& t) {
             std::filesystem::rename(t.Path("s"), t.Path("s").string() + ".tmp");
         },
         Of("v1"), Of("v1")},
        {"truncated current file, good backup", [&](UserDataStoreTest& t) { truncate(t.Path("s")); }, Of("v1"), Of("v1")},
        {"both damaged",
         [&](UserDataStoreTest& t) {
             truncate(t.Path("s"));
             truncate(t.Path("s").string() + ".backup");
         },
         std::nullopt, std::vector<uint8_t>{}},
    };
    for (const Case& c : cases) {
        // Clears the file and backup left by the previous case; the result is ignored because the
        // first round has nothing to delete.
        UserDataStore::Delete("s");
        ASSERT_TRUE(UserDataStore::Write("s", Of("v1")));
        ASSERT_TRUE(UserDataStore::Write("s", Of("v2")));
        c.crash(*this);
        EXPECT_EQ(UserDataStore::Read("s"), c.readAfterCrash) << c.name;
        ASSERT_TRUE(UserDataStore::Write("s", Of("v3"))) << c.name;
        EXPECT_EQ(UserDataStore::ReadFile("s", false), Of("v3")) << c.name;
        // The write must not replace a good backup with a damaged file: after the truncated case
        // v1 is still kept, whereas an intact v2 becomes the backup. An absent or unreadable
        // backup counts as empty here, which is what the case with both damaged expects.
        auto backup = UserDataStore::Unpack(Get(Path("s").string() + ".backup"));
        EXPECT_EQ(backup.value_or(std::vector<uint8_t>{}), c.backupAfterNextWrite) << c.name;
        EXPECT_FALSE(std::filesystem::exists(Path("s").string() + ".tmp")) << c.name;
    }
}

// Without a folder of its own the store lives in the platform's persistent data folder.
TEST_F(UserDataStoreTest, DefaultsToThePlatformDataFolder) {
    // Must be in place before the store below is first used, since that is when its folder is
    // chosen. Both scopes end before the fixture's own store does.
    plotwave::platform::Folders::Scoped folders(plotwave::platform::Folders::RootedIn(folder.Path() / "platform"));
    UserDataStore::Scoped store;  // made in those folders on first use
    EXPECT_EQ(UserDataStore::GetRoot(), folder.Path() / "platform" / "data" / "usrdata");
    EXPECT_TRUE(UserDataStore::Write("cfg.dat", Of("x")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "platform" / "data" / "usrdata" / "cfg.dat"));
}

// Temporaries of interrupted writes go with the next write, unless their writer may still be running: those of
// the file itself and those of its backup (a write killed while it kept the previous version); the backup is
// owner-only like the file itself.
TEST_F(UserDataStoreTest, NextWriteRemovesTemporariesOfGoneWriters) {
    // The id of a process that has already ended, so temporaries carrying it have no living
    // writer.
    const pid_t gone = plotwave::testing::ExitedProcessId();
    ASSERT_GT(gone, 0);
    ASSERT_TRUE(UserDataStore::Write("s", Of("v1")));
    const std::string file = Path("s").string();
    const std::string backup = file + ".backup";
    // Builds the name of a write's temporary: the target, ".tmp.", the writer's process id and a
    // number, as in "s.tmp.123.0" for process 123.
    auto temp = [](const std::string& of, pid_t pid, int n) {
        return of + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
    };
    // What decides is the process id in the name: an ended process loses its files, this running
    // one keeps them. The ".tmp.other" names carry no id, so they cannot be tied to a writer and
    // stay.
    const struct {
        std::string name;
        bool remains;
    } leftovers[] = {
        {temp(file, gone, 0), false},
        {temp(backup, gone, 3), false},
        {temp(file, getpid(), 900000), true},  // numbers this process's own writes will not reach
        {temp(backup, getpid(), 900001), true},
        {file + ".tmp.other", true},
        {backup + ".tmp.other", true},
    };
    // Planted after the first write, so the second one is the write that meets them.
    for (const auto& l : leftovers) Put(l.name, Of("half"));
    ASSERT_TRUE(UserDataStore::Write("s", Of("v2")));
    for (const auto& l : leftovers) EXPECT_EQ(std::filesystem::exists(l.name), l.remains) << l.name;
    EXPECT_EQ(UserDataStore::ReadFile("s", false), Of("v2"));
    struct stat st{};
    ASSERT_EQ(stat((Path("s").string() + ".backup").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
