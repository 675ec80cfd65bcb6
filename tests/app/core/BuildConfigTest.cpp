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

// Feeds JSON to BuildConfig, from a file through Load or as text through FromJson, and checks the
// fields and log lines that come out. Keys left out or rejected keep the built-in defaults, so the
// tests compare against the same default values throughout. Code elsewhere reads the process-wide
// configuration through Current; the test that changes it first opens a BuildConfig::Scoped.
// Nested settings for the simulated services come from flat keys and take effect once
// InstallSimulatedServices is called.
TEST(BuildConfig, MissingFileGivesTheBuiltInDefaults) {
    plotwave::testing::TempDir dir;
    LogCapture log;
    BuildConfig config = BuildConfig::Load(dir.Path() / BuildConfig::kFileName);
    EXPECT_EQ(config.clientId, "2");
    EXPECT_EQ(config.apiUrl, "http://127.0.0.1:8787/api");
    EXPECT_EQ(config.tokenUrl, "http://127.0.0.1:8787/oauth/token");
    EXPECT_EQ(config.clientSecret, HiddenStrings::ApiSettingC());
    // Checked for being non-empty rather than for a value: an empty ad or social id means that
    // service is not started, so the defaults must carry some text.
    EXPECT_FALSE(config.signInConfig.empty());
    EXPECT_FALSE(config.adGameId.empty());
    EXPECT_FALSE(config.socialAppId.empty());
    EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(config.timeout, std::chrono::milliseconds(60000));
    // A missing file is a warning and not an error, because Load still returns a complete
    // configuration.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Config: no build-config.json"), 1u);
}

// The file gives "client_id" no value, so its default "2" must survive while its neighbours
// change; this shows that overriding works key by key.
TEST(BuildConfig, FileOverridesTheDefaults) {
    plotwave::testing::TempDir dir;
    auto file = dir.Path() / BuildConfig::kFileName;
    // Asserted because without the file Load would take the missing-file path, and the checks
    // below would fail for a misleading reason.
    ASSERT_TRUE(platform::Files::WriteAtomic(file, std::string_view(R"({
        "api_url": "https://api.example.test/api", "token_url": "https://api.example.test/oauth/token",
        "client_secret": "top-secret", "ad_game_id": "", "sign_in_config": "gpg", "social_app_id": "fb-1",
        "package_name": "com.example.drama", "store_details_host": "store.test", "social_page_url": "https://s.test/p",
        "social_app_page_prefix": "s://p/", "photo_page_url": "https://i.test/p", "push_topic_prefix": "dev",
        "device_name": "Desk", "country_code": "JP", "connect_timeout_ms": 2500, "timeout_ms": 9000,
        "online_services_init_frames": 7, "online_services_fail": true
    })")));
    // Opened after the write, so the empty-log check at the end covers just the load.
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
    // The flat "online_services_" keys land in the nested onlineServices policy.
    EXPECT_EQ(config.onlineServices.initFrames, 7);
    EXPECT_TRUE(config.onlineServices.fail);
    EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(2500));
    // Read through SenderOptions to show that "timeout_ms" also reaches the options derived from
    // the configuration: 9000 becomes 9 seconds.
    EXPECT_EQ(config.SenderOptions().timeout, std::chrono::milliseconds(9000));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(BuildConfig, LoadDefaultReadsTheApplicationDataFolder) {
    plotwave::testing::TempDir dir;
    // The folders are redirected before anything asks for the configuration; a first use before
    // this point would read another folder.
    platform::Folders::Scoped folders(platform::Folders::RootedIn(dir.Path()));
    ASSERT_TRUE(platform::Files::WriteAtomic(platform::Folders::Current().applicationData / BuildConfig::kFileName,
                                             std::string_view(R"({"api_url": "https://a.test/api"})")));
    BuildConfig::Scoped config;  // loaded from the folders on first use
    EXPECT_EQ(BuildConfig::Current().apiUrl, "https://a.test/api");
    // A default-built configuration with one changed field; after Replace the value that came from
    // the file is no longer visible through Current.
    BuildConfig replaced;
    replaced.apiUrl = "https://b.test/api";
    BuildConfig::Replace(std::make_shared<BuildConfig>(replaced));
    EXPECT_EQ(BuildConfig::Current().apiUrl, "https://b.test/api");
}

// "top-secret" is placed where a careless message would echo it: as the wrongly typed value
// itself, beside a bad key, or inside broken JSON.
TEST(BuildConfig, BadValuesKeepTheirDefaultsAndNeverLogValues) {
    struct Case {
        const char* text;
        // Part of the expected error line; the "test" in it is the source name passed to FromJson.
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
        {R"({"store_products": {"id": "top-secret"}})", "'store_products' in test is not a list"},
        {R"({"store_products": [{"id": "a", "price": "top-secret"}]})", "an entry of 'store_products' in test"},
        {R"({"store_purchase_outcome": "top-secret"})", "'store_purchase_outcome' in test is no known choice"},
        {R"({"ads_fill": 1})", "'ads_fill' in test is no known choice"},
        {R"({"sign_in_outcome": "top-secret"})", "'sign_in_outcome' in test is no known choice"},
    };
    // No row holds a usable client id or timeout, so the same three defaults can be checked for
    // each one. For example "timeout_ms": -1 is refused and 60000 stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture per row keeps one row's error out of the next row's count.
        LogCapture log;
        BuildConfig config = BuildConfig::FromJson(c.text, "test");
        EXPECT_EQ(config.clientId, "2");
        EXPECT_EQ(config.timeout, std::chrono::milliseconds(60000));
        EXPECT_EQ(config.connectTimeout, std::chrono::milliseconds(10000));
        EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1u);
        // Looks through entries of all levels, not just the error counted above.
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("top-secret"), std::string::npos);
    }
}

// Flat "store_", "ads_" and "sign_in_" keys are sorted into three policies, which are then handed
// to the simulated services.
TEST(BuildConfig, SimulatedServicesTakeTheirPolicies) {
    BuildConfig config = BuildConfig::FromJson(R"({
        "store_products": [{"id": "gems_10", "price_text": "¥120", "price": 120, "currency": "JPY", "title": "10 gems"},
                           {"id": "old", "purchasable": false}, 5],
        "store_connect_fails": true, "store_purchase_outcome": "duplicate",
        "ads_supported": false, "ads_fill": "after_frames", "ads_fill_frames": 4, "ads_show_outcome": "skipped",
        "sign_in_local_user": false, "sign_in_authenticated": true, "sign_in_user_id": "g42", "sign_in_outcome": "error"
    })", "test");
    // Three entries are listed and two kept: the bare 5 is not an object and is dropped without
    // losing its neighbours. Asserted because the next lines index both entries.
    ASSERT_EQ(config.store.catalogue.size(), 2u);
    EXPECT_EQ(config.store.catalogue[0].localizedPrice, "¥120");
    EXPECT_EQ(config.store.catalogue[0].price, 120);
    EXPECT_EQ(config.store.catalogue[0].currencyCode, "JPY");
    // The first product has no "purchasable" key, so it counts as available; the second turns it
    // off explicitly.
    EXPECT_TRUE(config.store.catalogue[0].availableToPurchase);
    EXPECT_FALSE(config.store.catalogue[1].availableToPurchase);
    EXPECT_TRUE(config.store.connectFaults);
    EXPECT_EQ(config.store.purchaseOutcome, platform::PurchaseOutcome::Duplicate);
    EXPECT_FALSE(config.ads.supported);
    EXPECT_EQ(config.ads.fill, platform::SimAdPolicy::Fill::AfterFrames);
    EXPECT_EQ(config.ads.fillFrames, 4);
    EXPECT_EQ(config.ads.showOutcome, platform::AdShowOutcome::Skipped);
    EXPECT_FALSE(config.signIn.localUser);
    EXPECT_TRUE(config.signIn.authenticated);
    EXPECT_EQ(config.signIn.userId, "g42");
    EXPECT_EQ(config.signIn.outcome, platform::SignInOutcome::Error);

    // The scopes are opened before the install call, since that call changes process-wide services
    // and the change should stay inside this test.
    platform::SimSignIn::Scoped signIn;
    platform::SimAdNetwork::Scoped ads;
    platform::SimStore::Scoped store;
    platform::OnlineServices::Scoped services;
    config.InstallSimulatedServices();
    // Asking the current services, not the configuration, proves that the policies were passed on.
    EXPECT_FALSE(platform::SimSignIn::Current().HasLocalUser());
    EXPECT_FALSE(platform::SimAdNetwork::Current().IsSupported());
}

}  // namespace
}  // namespace plotwave::app
