// The simulated platform services: the crash reporter's files, the stored notifications and the device facts.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/NotificationCenter.h"

namespace plotwave::platform {
namespace {

TEST(CrashReporter, FatalSignalWritesTheMetadataFile) {
    plotwave::testing::TempDir dir;
    const std::filesystem::path file = dir.Path() / CrashReporter::kFileName;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReporter& reporter = CrashReporter::Process();
        reporter.SetFile(file);
        reporter.InstallFatalSignalHandlers();
        reporter.Set("ui", "ss");
        reporter.Set("buildID", "b \"7\"");
        ::raise(SIGSEGV);
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(platform::Files::ReadText(file), R"({"buildID":"b \"7\"","ui":"ss"})");
}

TEST(CrashReporter, WriteAtExitGoesToTheDataFolder) {
    plotwave::testing::TempDir dir;
    platform::Folders::Scoped folders(platform::Folders::RootedIn(dir.Path()));
    CrashReporter reporter;
    reporter.Set("suspend", "pn");
    ASSERT_TRUE(reporter.WriteFile());
    EXPECT_EQ(platform::Files::ReadText(platform::Folders::Current().persistentData / CrashReporter::kFileName),
              R"({"suspend":"pn"})");
}

TEST(NotificationCenter, UnreadableStoredSetIsLoggedAndStartsEmpty) {
    plotwave::testing::TempDir dir;
    std::filesystem::path file = dir.Path() / NotificationCenter::kFileName;
    const char* texts[] = {"{", "[]", R"({"pending": [{"id": "x"}]})", R"({"pending": 3})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(platform::Files::WriteAtomic(file, std::string_view(text)));
        LogCapture log;
        NotificationCenter loaded(file);
        EXPECT_TRUE(loaded.Pending().empty());
        EXPECT_EQ(log.Entries().size(), 1u);
    }
}

TEST(DeviceInfo, RegionOfTheLocale) {
    struct Case {
        const char* locale;
        const char* region;
    };
    for (Case c : {Case{"de_AT.UTF-8", "AT"}, Case{"ja_JP", "JP"}, Case{"C", ""}, Case{"en_us@euro", "US"},
                   Case{"POSIX", ""}, Case{"x_\n1", ""}})
        EXPECT_EQ(platform::DeviceInfo::RegionOfLocale(c.locale), c.region) << c.locale;
}

TEST(NotificationCenter, SendNeedsARegisteredChannel) {
    plotwave::testing::TempDir dir;
    NotificationCenter center(dir.Path() / NotificationCenter::kFileName);
    Notification n;
    n.id = 1;
    n.channel = "default";
    EXPECT_EQ(center.Send(n), "no notification channel 'default'");
    EXPECT_FALSE(center.RegisterChannel({"default", "Game", " ", 3}));
    EXPECT_FALSE(center.Send(n));
    EXPECT_EQ(center.Pending().size(), 1u);
}

}  // namespace
}  // namespace plotwave::platform
