// The build configuration file: defaults, overrides, and bad values that are logged by key name only.

#include "app/core/BuildConfig.h"
#include "app/core/HiddenStrings.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"

namespace plotwave::app {
namespace {

using platform::LogCapture;
using platform::LogLevel;

TEST(BuildConfig, MissingFileGivesTheBuiltInDefaults) {
    plotwave::testing::TempDir dir;
    LogCapture log;
    BuildConfig config = BuildConfig::Load(dir.Path() / BuildConfig::kFileName);
    EXPECT_EQ(config.clientId, "2");
    EXPECT_EQ(config.apiUrl, "http://127.0.0.1:8787/api");
    EXPECT_EQ(config.tokenUrl, "http://127.0.0.1:8787/oauth/token");
    EXPECT_EQ(config.clientSecret, HiddenStrings::ApiSettingC());
    EXPECT_FALSE(config.signInConfig.empty());
    EXPECT_FALSE(config.adGameId.empty());
    EXPECT_FALSE(config.socialAppId.empty());
    EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(config.timeout, std::chrono::milliseconds(60000));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Config: no build-config.json"), 1u);
}

TEST(BuildConfig, FileOverridesTheDefaults) {
    plotwave::testing::TempDir dir;
    auto file = dir.Path() / BuildConfig::kFileName;
    ASSERT_TRUE(platform::Files::WriteAtomic(file, std::string_view(R"({
        "api_url": "https://api.example.test/api", "token_url": "https://api.example.test/oauth/token",
        "client_secret": "top-secret", "ad_game_id": "", "sign_in_config": "gpg", "social_app_id": "fb-1",
        "package_name": "com.example.drama", "store_details_host": "store.test", "social_page_url": "https://s.test/p",
        "social_app_page_prefix": "s://p/", "photo_page_url": "https://i.test/p", "push_topic_prefix": "dev",
        "device_name": "Desk", "country_code": "JP", "connect_timeout_ms": 2500, "timeout_ms": 9000,
        "online_services_init_frames": 7, "online_services_fail": true
    })")));
    LogCapture log;
    BuildConfig config = BuildConfig::Load(file);
    EXPECT_EQ(config.apiUrl, "https://api.example.test/api");
    EXPECT_EQ(config.tokenUrl, "https://api.example.test/oauth/token");
    EXPECT_EQ(config.clientId, "2");
    EXPECT_EQ(config.clientSecret, "top-secret");
    EXPECT_EQ(config.adGameId, "");  // empty: the ads front stays off
    EXPECT_EQ(config.signInConfig, "gpg");
    EXPECT_EQ(config.socialAppId, "fb-1");
    EXPECT_EQ(config.packageName, "com.example.drama");
    EXPECT_EQ(config.storeDetailsHost, "store.test");
    EXPECT_EQ(config.socialPageUrl, "https://s.test/p");
    EXPECT_EQ(config.socialAppPagePrefix, "s://p/");
    EXPECT_EQ(config.photoPageUrl, "https://i.test/p");
    EXPECT_EQ(config.pushTopicPrefix, "dev");
    EXPECT_EQ(config.deviceName, "Desk");
    EXPECT_EQ(config.countryCode, "JP");
    EXPECT_EQ(config.onlineServices.initFrames, 7);
    EXPECT_TRUE(config.onlineServices.fail);
    EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(2500));
    EXPECT_EQ(config.SenderOptions().timeout, std::chrono::milliseconds(9000));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(BuildConfig, LoadDefaultReadsTheApplicationDataFolder) {
    plotwave::testing::TempDir dir;
    platform::Folders::Scoped folders(platform::Folders::RootedIn(dir.Path()));
    ASSERT_TRUE(platform::Files::WriteAtomic(platform::Folders::Current().applicationData / BuildConfig::kFileName,
                                             std::string_view(R"({"api_url": "https://a.test/api"})")));
    BuildConfig::Scoped config;  // loaded from the folders on first use
    EXPECT_EQ(BuildConfig::Current().apiUrl, "https://a.test/api");
    BuildConfig replaced;
    replaced.apiUrl = "https://b.test/api";
    BuildConfig::Replace(std::make_shared<BuildConfig>(replaced));
    EXPECT_EQ(BuildConfig::Current().apiUrl, "https://b.test/api");
}

TEST(BuildConfig, BadValuesKeepTheirDefaultsAndNeverLogValues) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"client_secret": ["top-secret"]})", "'client_secret' in test is not text"},
        {R"({"client_id": 7, "api_url": "x", "token_url": "y"})", "'client_id' in test is not text"},
        {R"({"timeout_ms": -1, "client_secret": "top-secret"})", "'timeout_ms' in test is not a positive number"},
        {R"({"connect_timeout_ms": "5"})", "'connect_timeout_ms' in test is not a positive number"},
        {R"(["top-secret"])", "Config: test is not a JSON object"},
        {"{\"client_secret\": \"top-secret", "Config: test is not a JSON object"},
        {R"({"online_services_init_frames": 0})", "'online_services_init_frames' in test is not a whole number"},
        {R"({"online_services_fail": "top-secret"})", "'online_services_fail' in test is not true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        BuildConfig config = BuildConfig::FromJson(c.text, "test");
        EXPECT_EQ(config.clientId, "2");
        EXPECT_EQ(config.timeout, std::chrono::milliseconds(60000));
        EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(10000));
        EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1u);
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("top-secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace plotwave::app
