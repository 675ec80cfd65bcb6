// The identity backup in "ug" and the game services sign-in with its "gpg" crash key.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/services/PlayGamesAuth.h"
#include "app/services/ServicesFixture.h"
#include "platform/fs/Files.h"
#include "server/api/DeviceId.h"
#include "storage/BinarySerializer.h"
#include "storage/StoredRecords.h"

namespace plotwave::app {
namespace {

using platform::Settings;
using platform::SignInOutcome;
using platform::SimSignIn;
using platform::SimSignInPolicy;
using server::DeviceId;
using storage::UserDataStore;

struct PlayGamesAuthTest : testing::ServicesFixture {
    std::optional<storage::UG> Backup() {
        storage::RegisterStorageRecords();
        auto kept = storage::BinarySerializer::Deserialize<storage::UG>(UserDataStore::Read(PlayGamesAuth::kBackupFile));
        if (!kept) return std::nullopt;
        return *kept;
    }
    // Settings lost, as after the app's data was partly cleared: a fresh store over the same data folder.
    void ClearSettings() {
        Settings::Current().DeleteAll();
        ASSERT_TRUE(Settings::Current().Save());
        Settings::Replace(std::make_shared<Settings>(dir.Path() / "settings.json"));
    }
};

TEST_F(PlayGamesAuthTest, AFirstStartWritesTheBackupAndLaterStartsNeverRewriteIt) {
    PlayGamesAuth first;
    const std::string uuid = DeviceId::GetUuid();
    const std::string guid = DeviceId::GetGuid();
    ASSERT_EQ(uuid.size(), 32u);
    EXPECT_EQ(first.Uuid(), uuid);
    std::optional<storage::UG> kept = Backup();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->u, uuid);
    EXPECT_EQ(kept->g, guid);
    // The container inside the store file is the raw DEFLATE form (compression byte 2).
    std::optional<std::vector<uint8_t>> bytes = UserDataStore::Read(PlayGamesAuth::kBackupFile);
    ASSERT_TRUE(bytes && bytes->size() > 5);
    EXPECT_EQ((*bytes)[5], 2);

    Settings::Current().SetString(DeviceId::kUuidKey, "other-uuid");
    Settings::Current().SetString(DeviceId::kGuidKey, "other-guid");
    PlayGamesAuth later;
    EXPECT_EQ(later.Uuid(), "other-uuid");
    EXPECT_EQ(Backup()->u, uuid) << "never rewritten";
    EXPECT_EQ(Backup()->g, guid);
}

TEST_F(PlayGamesAuthTest, ClearedSettingsComeBackFromTheBackup) {
    { PlayGamesAuth first; }
    const std::string uuid = DeviceId::GetUuid();
    const std::string guid = DeviceId::GetGuid();
    struct Case {
        const char* name;
        std::vector<const char*> cleared;
    };
    const Case cases[] = {{"both", {"uuid", "guid"}}, {"uuid only", {"uuid"}}, {"guid only", {"guid"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : c.cleared) Settings::Current().DeleteKey(key);
        ASSERT_TRUE(Settings::Current().Save());
        Settings::Replace(std::make_shared<Settings>(dir.Path() / "settings.json"));
        PlayGamesAuth next;
        EXPECT_EQ(next.Uuid(), uuid);
        // Saved at once: the token request of a later run reads the same pair.
        Settings reopened(dir.Path() / "settings.json");
        EXPECT_EQ(reopened.GetString(DeviceId::kUuidKey), uuid);
        EXPECT_EQ(reopened.GetString(DeviceId::kGuidKey), guid);
        EXPECT_EQ(DeviceId::GetOrCreateGuid(), guid);
    }
}

TEST_F(PlayGamesAuthTest, ADamagedBackupIsIgnoredAndKept) {
    const std::vector<std::vector<uint8_t>> damaged = {{}, {'T', 'B', 'S', 'D', 2, 2, 0xFF}, std::vector<uint8_t>(64, 0xAB)};
    for (const std::vector<uint8_t>& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        ClearSettings();
        ASSERT_TRUE(UserDataStore::Write(PlayGamesAuth::kBackupFile, bytes));
        PlayGamesAuth auth;
        EXPECT_EQ(auth.Uuid().size(), 32u) << "new identifiers made";
        EXPECT_EQ(UserDataStore::Read(PlayGamesAuth::kBackupFile), bytes) << "never rewritten";
    }
}

TEST_F(PlayGamesAuthTest, SignInRecordsEachStepInTheGpgKey) {
    struct Case {
        const char* name;
        std::string signInConfig;
        SimSignInPolicy policy;
        std::optional<std::string> id;
        std::string gpg;
    };
    auto policy = [](bool localUser, bool authenticated, std::string id, SignInOutcome outcome) {
        return SimSignInPolicy{localUser, authenticated, std::move(id), outcome};
    };
    const Case cases[] = {
        {"no sign-in in the build", "", policy(true, true, "g123456", SignInOutcome::SignedIn), std::nullopt,
         "<unset>"},
        {"no local user", "cfg", policy(false, false, "g123456", SignInOutcome::SignedIn), std::nullopt, "ln"},
        {"already signed in", "cfg", policy(true, true, "g123456", SignInOutcome::Refused), "g123456", "g123"},
        {"signs in", "cfg", policy(true, false, "g987654", SignInOutcome::SignedIn), "g987654", "g987"},
        {"refused", "cfg", policy(true, false, "g987654", SignInOutcome::Refused), std::nullopt, "an"},
        {"no user after all", "cfg", policy(true, false, "g987654", SignInOutcome::NoUser), std::nullopt, "an"},
        {"signed in without an id", "cfg", policy(true, false, "", SignInOutcome::SignedIn), std::nullopt, "an"},
        {"request throws", "cfg", policy(true, false, "g987654", SignInOutcome::Error), std::nullopt, "ex"},
        {"short id kept whole", "cfg", policy(true, false, "ab", SignInOutcome::SignedIn), "ab", "ab"},
        {"id cut by characters", "cfg", policy(true, false, "プレイヤー", SignInOutcome::SignedIn), "プレイヤー",
         "プレイヤ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::CrashReporter::Process().Clear();
        BuildConfig::Replace(std::make_shared<BuildConfig>(testing::ConfigWith("ad-game", c.signInConfig)));
        SimSignIn::Replace(std::make_shared<SimSignIn>(c.policy));
        PlayGamesAuth auth;
        if (!c.signInConfig.empty()) {
            EXPECT_EQ(CrashKey("gpg"), "pr");
            EXPECT_TRUE(SimSignIn::Current().Activated());
        }
        std::vector<std::optional<std::string>> finished;
        auth.AuthGPG([&](const std::optional<std::string>& id) { finished.push_back(id); });
        Step(3);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished.front(), c.id);
        EXPECT_EQ(CrashKey("gpg"), c.gpg);
    }
}

TEST(PlayGamesAuthClamp, FirstFourCodePoints) {
    EXPECT_EQ(PlayGamesAuth::ClampStr(""), "");
    EXPECT_EQ(PlayGamesAuth::ClampStr("abcdef"), "abcd");
    EXPECT_EQ(PlayGamesAuth::ClampStr("a😀bcd"), "a😀bc");
}

}  // namespace
}  // namespace plotwave::app
