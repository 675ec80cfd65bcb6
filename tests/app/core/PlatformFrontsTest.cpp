// Crash-report metadata, local notifications and the device facts of the Android bridge.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/core/AndroidBridge.h"
#include "app/core/BuildConfig.h"
#include "app/core/CrashReportMetadata.h"
#include "app/core/LocalNotifications.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/NotificationCenter.h"

namespace plotwave::app {
namespace {

using platform::CrashReporter;
using platform::LogCapture;
using platform::LogLevel;
using platform::NotificationCenter;

// Checks three thin fronts by looking at the platform objects behind them. Crash metadata ends up
// in the process-wide CrashReporter, notifications in the current NotificationCenter and its file,
// and device facts come from BuildConfig or DeviceInfo. Since these objects are shared, the tests
// clear them or swap in scoped ones.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that are not of the form 10xxxxxx, the continuation bytes of UTF-8. "あ" is
    // E3 81 82 and so counts once.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(CrashReportMetadata, ValuesAreCutToValidUtf8AndMissingOnesAreEmpty) {
    std::string ascii(2000, 'x');
    std::string kana;
    for (int i = 0; i < 2000; ++i) kana += "あ";
    std::string mixed = "a" + kana;  // the cut falls inside no character
    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::size_t bytes;
    };
    // The limit is 1024 characters, not bytes: 2000 kana are cut to 1024 × 3 = 3072 bytes, and "a"
    // plus kana to 1 + 1023 × 3 = 3070. A lone \xC3 becomes U+FFFD, three bytes.
    const Case cases[] = {
        {"ascii 2000", ascii, 1024},  {"kana 2000", kana, 1024 * 3},   {"mixed", mixed, 1 + 1023 * 3},
        {"missing", std::nullopt, 0}, {"short", std::string("mm"), 2}, {"malformed", std::string("\xC3"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string_view> value;
        if (c.value) value = *c.value;
        CrashReportMetadata::SetUi(value);
        std::optional<std::string> stored = CrashReporter::Process().Get("ui");
        // A missing value is stored as empty text, so the key must still exist.
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), c.bytes);
        EXPECT_LE(CodePoints(*stored), 1024u);
    }
    CrashReportMetadata::SetAd("ua");
    CrashReportMetadata::SetGpg("1");
    CrashReportMetadata::SetUserId("42");
    CrashReportMetadata::SetSuspend("ps");
    CrashReportMetadata::SetFirebase("token");
    for (const char* key : {"ad", "gpg", "userID", "suspend", "firebase"})
        EXPECT_TRUE(CrashReporter::Process().Get(key)) << key;
    CrashReporter::Process().Clear();
}

TEST(CrashReportMetadata, AnotherThreadSetsWhileTheMainThreadDoes) {
    std::thread push([] {
        for (int i = 0; i < 2000; ++i) CrashReportMetadata::SetFirebase("token " + std::to_string(i));
    });
    // The last round has i = 1999, which is odd, so "mm" is the value that must remain.
    for (int i = 0; i < 2000; ++i) CrashReportMetadata::SetUi(i % 2 ? "mm" : "sh");
    // The join comes before the reads, so that the other thread's last token is certain to be
    // stored.
    push.join();
    EXPECT_EQ(CrashReporter::Process().Get("firebase"), "token 1999");
    EXPECT_EQ(CrashReporter::Process().Get("ui"), "mm");
    CrashReporter::Process().Clear();
}

// The members are built before the constructor body runs and destroyed after the destructor body,
// so both resets happen while the test's own center is current. The order of dir, file and center
// matters, as each needs the one before it.
struct NotificationsTest : ::testing::Test {
    NotificationsTest() { LocalNotifications::ResetForTests(); }
    ~NotificationsTest() override { LocalNotifications::ResetForTests(); }
    plotwave::testing::TempDir dir;
    std::filesystem::path file = dir.Path() / NotificationCenter::kFileName;
    NotificationCenter::Scoped center{std::make_shared<NotificationCenter>(file)};
};

TEST_F(NotificationsTest, SameIdReplacesAndThePendingSetSurvivesARestart) {
    LocalNotifications::Schedule(10001, "Tickets are full", "Tickets", 600);
    LocalNotifications::Schedule(10002, "Come back", "We miss you", 604800);
    LocalNotifications::Schedule(10001, "Tickets are full again", "Tickets!", 300);
    ASSERT_EQ(center->Pending().size(), 2u);
    // Rescheduling 10001 moved it behind 10002, so the replaced notification is the last one.
    const platform::Notification& n = center->Pending().back();
    EXPECT_EQ(n.id, 10001);
    EXPECT_EQ(n.text, "Tickets are full again");  // the second argument is the body
    EXPECT_EQ(n.title, "Tickets!");
    EXPECT_EQ(n.channel, "default");
    EXPECT_EQ(n.smallIcon, "notification_small");
    EXPECT_EQ(n.largeIcon, "notification");
    EXPECT_FLOAT_EQ(n.color[1], 0.86f);
    ASSERT_EQ(center->Channels().size(), 1u);
    EXPECT_EQ(center->Channels()[0].name, "Game");
    EXPECT_EQ(center->Channels()[0].description, " ");
    // Three schedules share a single channel registration.
    EXPECT_EQ(center->RegistrationCount(), 1);

    // Read while the first center is still alive, which shows that the file is written as
    // notifications are scheduled and not at shutdown.
    NotificationCenter reloaded(file);
    ASSERT_EQ(reloaded.Pending().size(), 2u);
    EXPECT_EQ(reloaded.Pending()[1].title, "Tickets!");
    EXPECT_EQ(reloaded.Pending()[1].fireTime, n.fireTime);
}

TEST_F(NotificationsTest, CancelRemovesAndAnUnknownIdDoesNothing) {
    LocalNotifications::Schedule(10002, "Come back", "We miss you", 604800);
    LogCapture log;
    LocalNotifications::Cancel(777);
    EXPECT_EQ(center->Pending().size(), 1u);
    LocalNotifications::Cancel(10002);
    EXPECT_TRUE(center->Pending().empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(NotificationsTest, FailedChannelRegistrationEndsThatCallAndIsNotRetried) {
    center->SetRegistrationFailureForTests("channel refused");
    LogCapture log;
    LocalNotifications::Schedule(10001, "a", "b", 10);
    EXPECT_EQ(log.Count(LogLevel::Error, "channel refused"), 1u);
    EXPECT_TRUE(center->Pending().empty());
    // With the failure lifted a retry would succeed, so the count of 0 below proves that none was
    // made.
    center->SetRegistrationFailureForTests("");
    LocalNotifications::Schedule(10001, "a", "b", 10);  // no second registration: the send fails and is logged
    EXPECT_EQ(center->RegistrationCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "no notification channel 'default'"), 1u);
}

TEST(AndroidBridge, DeviceFactsComeFromTheConfigurationOrTheHost) {
    BuildConfig configured;
    configured.deviceName = "Desk";
    configured.countryCode = "JP";
    {
        BuildConfig::Scoped config(configured);
        EXPECT_EQ(AndroidBridge::GetDeviceName(), "Desk");
        EXPECT_EQ(AndroidBridge::GetCountryCode(), "JP");
        EXPECT_EQ(AndroidBridge::GetVersionName(), platform::DeviceInfo::VersionName());
    }
    // An unset device name falls back to what the host reports.
    BuildConfig::Scoped config(BuildConfig{});
    EXPECT_EQ(AndroidBridge::GetDeviceName(), platform::DeviceInfo::DeviceName());
    EXPECT_FALSE(AndroidBridge::GetVersionName().empty());
}

}  // namespace
}  // namespace plotwave::app
