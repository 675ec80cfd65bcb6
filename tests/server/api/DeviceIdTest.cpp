// Device identifiers in the settings store: created once, saved at once, kept across restarts.

#include "server/api/DeviceId.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/TempDir.h"
#include "platform/prefs/Settings.h"

namespace plotwave::server {
namespace {

using platform::Settings;

bool IsDeviceId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

class DeviceIdTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir_.Path() / Settings::kFileName; }
    // A new process: the store is opened again from its file.
    void Restart() { Settings::Replace(std::make_shared<Settings>(File())); }

    plotwave::testing::TempDir dir_;
    Settings::Scoped settings_{std::make_shared<Settings>(File())};
};

TEST_F(DeviceIdTest, CreatedOnceAndKeptAcrossRestartsAndReloads) {
    EXPECT_EQ(DeviceId::GetUuid(), "");
    EXPECT_EQ(DeviceId::GetGuid(), "");
    EXPECT_FALSE(Settings::Current().HasKey("uuid"));  // the plain getters create nothing

    std::string uuid = DeviceId::GetOrCreateUuid();
    std::string guid = DeviceId::GetOrCreateGuid();
    EXPECT_TRUE(IsDeviceId(uuid)) << uuid;
    EXPECT_TRUE(IsDeviceId(guid)) << guid;
    EXPECT_NE(uuid, guid);
    EXPECT_FALSE(Settings::Current().HasUnsavedChanges());  // saved at once
    EXPECT_EQ(DeviceId::GetOrCreateUuid(), uuid);

    Restart();  // the unsaved-changes check above means an abrupt end would have kept them too
    EXPECT_EQ(DeviceId::GetUuid(), uuid);
    EXPECT_EQ(DeviceId::GetOrCreateGuid(), guid);

    Settings::Current().SetString("guid", "changed-but-not-saved");
    Settings::Current().Reload();
    EXPECT_EQ(DeviceId::GetOrCreateGuid(), guid);
    EXPECT_EQ(DeviceId::GetOrCreateUuid(), uuid);
}

TEST_F(DeviceIdTest, EmptyTextCountsAsAbsent) {
    Settings::Current().SetString("uuid", "");
    Settings::Current().SetString("guid", "kept-as-it-is");
    std::string uuid = DeviceId::GetOrCreateUuid();
    EXPECT_TRUE(IsDeviceId(uuid)) << uuid;
    EXPECT_EQ(DeviceId::GetOrCreateGuid(), "kept-as-it-is");
    Restart();
    EXPECT_EQ(DeviceId::GetUuid(), uuid);
}

}  // namespace
}  // namespace plotwave::server
