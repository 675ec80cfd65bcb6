/*
 * Gives each test fresh instances of the services that app code reaches through global access
 * points, each held by a Scoped member for as long as the fixture lives. Members are built from
 * top to bottom and destroyed in reverse, so the temporary folder exists before the settings and
 * user data that use its path and outlasts them. Nothing here advances the world by itself: a test
 * calls Step to let deferred work run.
 */
#pragma once
// A world stepped on a virtual clock, with the data folder, settings, user-data store, build configuration and
// simulated platform services of one test.

#include <gtest/gtest.h>

#include <memory>

#include "app/core/BuildConfig.h"
#include "platform/core/World.h"
#include "platform/fs/Folders.h"
#include "support/TempDir.h"
#include "platform/prefs/Settings.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/InstallReferrer.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/SimAdNetwork.h"
#include "platform/services/SimPushService.h"
#include "platform/services/SimSignIn.h"
#include "platform/services/SimSocialSdk.h"
#include "platform/services/SimStore.h"
#include "storage/UserDataStore.h"

namespace plotwave::app::testing {

// Fields other than these two keep the defaults of BuildConfig.
inline BuildConfig ConfigWith(std::string adGameId, std::string signInConfig) {
    BuildConfig config;
    config.adGameId = std::move(adGameId);
    config.signInConfig = std::move(signInConfig);
    return config;
}

struct ServicesFixture : ::testing::Test {
    static constexpr double kFrame = 1.0 / 30;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) platform::World::Current().Loop().Step(kFrame);
    }
    std::string CrashKey(const char* key) {
        // The fallback text lets a test tell a key that was never set from one set to an empty
        // string.
        return platform::CrashReporter::Process().Get(key).value_or("<unset>");
    }
    // The crash reporter belongs to the process and has no scoped member here, so its keys would
    // otherwise leak into the next test.
    ~ServicesFixture() override { platform::CrashReporter::Process().Clear(); }

    // Must stay the first member, since later initialisers call dir.Path().
    plotwave::testing::TempDir dir;
    platform::Folders::Scoped scopedFolders{platform::Folders::RootedIn(dir.Path())};
    platform::ScopedWorld scopedWorld{std::make_shared<platform::World>()};
    platform::Settings::Scoped scopedSettings{std::make_shared<platform::Settings>(dir.Path() / "settings.json")};
    storage::UserDataStore::Scoped scopedUserData{std::make_shared<storage::UserDataStore>(dir.Path())};
    // RewardedAdsTest expects this ad game id in the network's initialise call.
    BuildConfig::Scoped scopedConfig{ConfigWith("ad-game", "sign-in")};
    platform::OnlineServices::Scoped scopedServices{std::make_shared<platform::OnlineServices>()};
    platform::SimStore::Scoped scopedStore{std::make_shared<platform::SimStore>()};
    platform::SimAdNetwork::Scoped scopedAds{std::make_shared<platform::SimAdNetwork>()};
    platform::SimSignIn::Scoped scopedSignIn{std::make_shared<platform::SimSignIn>()};
    platform::SimPushService::Scoped scopedPush{std::make_shared<platform::SimPushService>()};
    platform::SimSocialSdk::Scoped scopedSocial{std::make_shared<platform::SimSocialSdk>()};
    platform::InstallReferrer::Scoped scopedReferrer{std::make_shared<platform::InstallReferrer>()};
};

}  // namespace plotwave::app::testing
