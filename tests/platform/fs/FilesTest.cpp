#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace plotwave::platform;
using plotwave::testing::TempDir;

namespace {

// Removes the test hook however the test ends.
struct HookGuard {
    ~HookGuard() { Files::SetBeforeRenameHookForTests({}); }
};

size_t CountEntries(const std::filesystem::path& folder) {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

}  // namespace

TEST(Files, AtomicWriteReplacesAndCreatesParents) {
    TempDir dir;
    auto file = dir.Path() / "usrdata" / "deep" / "save.data";
    ASSERT_TRUE(Files::WriteAtomic(file, std::string_view("first")));
    ASSERT_TRUE(Files::WriteAtomic(file, std::string_view("second, longer")));
    EXPECT_EQ(Files::ReadText(file).value_or("<none>"), "second, longer");
    const std::vector<uint8_t> binary = {0, 1, 2, 255, 0};
    ASSERT_TRUE(Files::WriteAtomic(file, binary));
    EXPECT_EQ(Files::Read(file).value(), binary);
    ASSERT_TRUE(Files::WriteAtomic(file, std::string_view("")));
    EXPECT_EQ(Files::Read(file).value().size(), 0u);
    EXPECT_EQ(CountEntries(file.parent_path()), 1u);  // no temporary files left behind
    auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(Files, FailureBetweenWriteAndRenameKeepsTheOldContent) {
    TempDir dir;
    HookGuard guard;
    LogCapture log;
    auto file = dir.Path() / "cfg.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, std::string_view("old content")));

    std::filesystem::path seenTarget;
    Files::SetBeforeRenameHookForTests([&](const std::filesystem::path& target) {
        seenTarget = target;
        // At this point the new bytes are on disk under a temporary name, and the target is untouched.
        EXPECT_EQ(Files::ReadText(target).value_or(""), "old content");
        EXPECT_EQ(CountEntries(target.parent_path()), 2u);
        return false;
    });
    EXPECT_FALSE(Files::WriteAtomic(file, std::string_view("new content that never lands")));
    EXPECT_EQ(seenTarget, file);
    EXPECT_EQ(Files::ReadText(file).value_or(""), "old content");
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "interrupted before the rename"), 1u);

    Files::SetBeforeRenameHookForTests({});
    EXPECT_TRUE(Files::WriteAtomic(file, std::string_view("new")));
    EXPECT_EQ(Files::ReadText(file).value_or(""), "new");
}

TEST(Files, UnwritableTargetFailsWithoutTouchingIt) {
    TempDir dir;
    LogCapture log;
    auto folderInTheWay = dir.Path() / "taken";
    std::filesystem::create_directories(folderInTheWay / "inside");
    EXPECT_FALSE(Files::WriteAtomic(folderInTheWay, std::string_view("x")));  // cannot rename over a folder
    EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay / "inside"));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
    EXPECT_GE(log.Count(LogLevel::Error, "Files:"), 1u);
}

TEST(Files, ReadMissingIsQuietReadFolderIsAnError) {
    TempDir dir;
    LogCapture log;
    EXPECT_FALSE(Files::Read(dir.Path() / "missing").has_value());
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_FALSE(Files::Read(dir.Path()).has_value());
    EXPECT_EQ(log.Count(LogLevel::Error, "it is a folder"), 1u);
}

TEST(Files, FreeSpaceIsKnownEvenForAFolderNotYetMade) {
    TempDir dir;
    auto space = Files::FreeSpace(dir.Path() / "not" / "yet");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(*space, 0u);
}

TEST(Folders, RootedAndFromTheEnvironment) {
    Folders rooted = Folders::RootedIn("/srv/pw");
    EXPECT_EQ(rooted.persistentData, "/srv/pw/data");
    EXPECT_EQ(rooted.applicationData, "/srv/pw/app");
    EXPECT_EQ(rooted.temporaryCache, "/srv/pw/cache");

    std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/test", 1);
    Folders env = Folders::FromEnvironment();
    EXPECT_EQ(env.persistentData, "/x/data/plotwave");
    EXPECT_EQ(env.temporaryCache, std::filesystem::path(std::getenv("HOME")) / ".cache" / "plotwave");
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    oldCache.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);

    Folders::Scoped scoped(rooted);
    EXPECT_EQ(Folders::Current().persistentData, "/srv/pw/data");
}
