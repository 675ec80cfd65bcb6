#include "storage/StoredRecords.h"

#include <gtest/gtest.h>

#include <set>

#include "DataFolder.h"
#include "platform/core/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/LocalUserSettings.h"
#include "storage/SaveData.h"
#include "storage/UserDataStore.h"

using namespace plotwave::storage;
using namespace plotwave::storage::testing;
using plotwave::platform::LogCapture;
using plotwave::platform::LogLevel;

namespace {

std::vector<std::string> Members(const RecordType& type) {
    std::vector<std::string> names;
    for (const MemberInfo& m : type.WriteOrder()) names.emplace_back(m.name);
    return names;
}

}  // namespace

// Stored names and member orders are the file format.
TEST(StoredRecords, NamesAndMemberOrders) {
    struct Case {
        const RecordType& type;
        std::string name;
        std::vector<std::string> members;
    };
    std::vector<Case> cases = {
        {SaveData::StaticType(), "Plotwave.Player.StoryHost.SaveData",
         {"chapterId", "commandId", "episodeId", "nickName", "variables", "variablesInit"}},
        {LocalSaveData::StaticType(), "Data.LocalSaveData", {"data", "userId"}},
        {LocalUserSettings::StaticType(), "Plotwave.Player.StoryHost.LocalUserSettings",
         {"autoModeSpeed", "language", "lastAskedForReviewTime", "mainVolume", "textAnimation", "textBackgroundAlpha",
          "userReviewedAsPerfect"}},
        {MetricsAnalyticsData::StaticType(), "Data.MetricsAnalyticsData", {"chapter_id", "episode_id", "id", "key", "value"}},
        {AssetDownloadAnalyticsData::StaticType(), "Data.AssetDownloadAnalyticsData",
         {"asset_num", "chapter_id", "episode_id", "id", "ms"}},
        {ReviewAnalyticsData::StaticType(), "Data.ReviewAnalyticsData", {"id", "star"}},
        {UG::StaticType(), "Data.UG", {"g", "u"}},
        {I18NData::StaticType(), "Data.I18NData", {"data", "languageId", "version"}},
        {LegacyVarsData::StaticType(), "Data.LegacyVarsData", {"fvar", "svar"}},
    };
    RegisterStorageRecords();
    for (const Case& c : cases) {
        EXPECT_EQ(c.type.FullName(), c.name);
        EXPECT_EQ(Members(c.type), c.members) << c.name;
        EXPECT_EQ(RecordRegistry::Find(c.name), &c.type) << c.name;
    }
}

TEST(StoredRecords, EveryRecordRoundTripsThroughTheContainer) {
    RegisterStorageRecords();
    auto metrics = std::make_shared<MetricsAnalyticsData>();
    metrics->episode_id = 3;
    metrics->chapter_id = 4;
    metrics->key = "choice";
    metrics->value = "left";
    auto download = std::make_shared<AssetDownloadAnalyticsData>();
    download->asset_num = 12;
    download->ms = 3400;
    auto review = std::make_shared<ReviewAnalyticsData>();
    review->star = 5;
    auto ug = std::make_shared<UG>();
    ug->u = "uuid";
    ug->g = "guid";
    auto texts = std::make_shared<I18NData>();
    texts->languageId = 2;
    texts->version = "v9";
    texts->data = {{"OK", "Ok"}, {"CANCEL", "Cancel"}};
    auto legacy = std::make_shared<LegacyVarsData>();
    legacy->fvar = {{"trust", 1.5f}};
    legacy->svar = {{"name", "Mia"}};
    auto settings = std::make_shared<LocalUserSettings>();
    settings->language = "English";
    settings->mainVolume = 0.25f;
    settings->userReviewedAsPerfect = true;
    auto local = std::make_shared<LocalSaveData>();
    local->userId = "u";
    local->data = std::make_shared<SaveData>();
    local->data->variables = VariableMap{{"a", "1"}};

    std::vector<std::shared_ptr<Record>> records = {metrics, download, review, ug, texts, legacy, settings, local,
                                                    std::make_shared<SaveData>(), std::make_shared<PlaybackSettings>()};
    for (const auto& record : records) {
        for (BinaryCompression c : {BinaryCompression::None, BinaryCompression::Deflate}) {
            auto bytes = BinarySerializer::Serialize(*record, BinaryWriteOptions{false, c});
            ASSERT_TRUE(bytes) << record->Type().FullName();
            std::vector<std::string> reports;
            BinaryReadOptions options;
            options.onError = [&](const std::string& t) { reports.push_back(t); };
            auto back = BinarySerializer::Deserialize<Record>(*bytes, options);
            ASSERT_TRUE(back) << record->Type().FullName();
            EXPECT_EQ(&back->Type(), &record->Type());
            EXPECT_TRUE(reports.empty()) << record->Type().FullName();
            EXPECT_EQ(*BinarySerializer::Serialize(*back, BinaryWriteOptions{false, c}), *bytes)
                << record->Type().FullName();
        }
    }
}

TEST(StoredRecords, AnalyticsQueueKeepsDerivedTypesInOrder) {
    RegisterStorageRecords();
    std::vector<std::shared_ptr<AnalyticsData>> queue = {std::make_shared<MetricsAnalyticsData>(),
                                                         std::make_shared<ReviewAnalyticsData>()};
    auto bytes = BinarySerializer::Serialize(queue, BinaryWriteOptions{false, BinaryCompression::Deflate});
    auto back = BinarySerializer::DeserializeValue<std::vector<std::shared_ptr<AnalyticsData>>>(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0]->TypeName(), "metrics");
    EXPECT_EQ((*back)[1]->TypeName(), "review");
    EXPECT_EQ((*back)[0]->id, queue[0]->id);
}

TEST(StoredRecords, AnalyticsIdsAreEightDistinctCharacters) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        MetricsAnalyticsData event;
        ASSERT_TRUE(event.id);
        EXPECT_EQ(event.id->size(), 8u);
        EXPECT_EQ(event.id->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
        seen.insert(*event.id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

class SettingsTest : public ::testing::Test {
protected:
    TempDataFolder folder;
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    auto s = LocalUserSettings::Read("cfg.dat");
    EXPECT_EQ(s->mainVolume, 1.0f);
    EXPECT_EQ(s->textBackgroundAlpha, 0.6f);
    EXPECT_EQ(s->autoModeSpeed, 0.5f);
    EXPECT_TRUE(s->textAnimation);
    EXPECT_FALSE(s->language);
    EXPECT_EQ(s->lastAskedForReviewTime, 0);
    EXPECT_FALSE(s->userReviewedAsPerfect);
    EXPECT_EQ(s->FileName(), "cfg.dat");
}

TEST_F(SettingsTest, WrittenSettingsReadBackAndTheFileNameIsNotStored) {
    auto s = LocalUserSettings::Read("cfg.dat");
    s->mainVolume = 0.3f;
    s->textAnimation = false;
    s->language = "日本語";
    s->lastAskedForReviewTime = 1700000000;
    ASSERT_TRUE(s->Write());
    auto back = LocalUserSettings::Read("cfg.dat");
    EXPECT_EQ(back->mainVolume, 0.3f);
    EXPECT_FALSE(back->textAnimation);
    EXPECT_EQ(back->language, "日本語");
    EXPECT_EQ(back->lastAskedForReviewTime, 1700000000);
    auto classes = BinarySerializer::ReadClassTable(*UserDataStore::Read("cfg.dat"));
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 1u);
    for (const std::string& m : (*classes)[0].members) EXPECT_NE(m, "fileName");
    EXPECT_FALSE(LocalUserSettings().Write());  // no name to write to
}

TEST_F(SettingsTest, OlderFileKeepsDefaultsOfNewerMembers) {
    // A file from before "userReviewedAsPerfect" and "language" existed.
    std::vector<uint8_t> body = {1, 0, 0, 0};
    auto str = [&](std::string_view s) {
        body.push_back(static_cast<uint8_t>(s.size()));
        body.insert(body.end(), s.begin(), s.end());
    };
    str("Plotwave.Player.StoryHost.LocalUserSettings");
    body.push_back(1);
    str("mainVolume");
    body.insert(body.end(), {0, 0, 0, 0, 0, 249, 0, 0, 0, 0x3F});  // pool 0, root class 0, 0.5f
    std::vector<uint8_t> file = {'T', 'B', 'S', 'D', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    file.insert(file.end(), body.begin(), body.end());
    ASSERT_TRUE(UserDataStore::Write("cfg.dat", file));
    auto s = LocalUserSettings::Read("cfg.dat");
    EXPECT_EQ(s->mainVolume, 0.5f);
    EXPECT_EQ(s->textBackgroundAlpha, 0.6f);
    EXPECT_FALSE(s->userReviewedAsPerfect);
}

TEST_F(SettingsTest, MalformedFileGivesDefaultsAndOneError) {
    for (std::vector<uint8_t> bad : {std::vector<uint8_t>{'T', 'B', 'S', 'D', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                                     std::vector<uint8_t>{'n', 'o', 'p', 'e'},
                                     *BinarySerializer::Serialize(UG{})}) {
        ASSERT_TRUE(UserDataStore::Write("cfg.dat", bad));
        std::filesystem::remove(UserDataStore::GetPath("cfg.dat").string() + ".backup");
        LogCapture log;
        auto s = LocalUserSettings::Read("cfg.dat");
        EXPECT_EQ(s->mainVolume, 1.0f);
        EXPECT_EQ(s->FileName(), "cfg.dat");
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "Settings: could not read 'cfg.dat'"), 1u);
    }
}
