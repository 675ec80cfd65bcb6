// The analytics front through the game service's adapter and the real API client, against the stand-in server:
// events ride with the login and leave the queue when the server acknowledges them, and a deep-link referrer
// with line breaks reaches the server as one header value.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BuildConfig.h"
#include "app/services/AnalyticsService.h"
#include "app/services/GameServiceAnalytics.h"
#include "platform/fs/Folders.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/InstallReferrer.h"
#include "platform/services/SimPushService.h"
#include "platform/services/SimSocialSdk.h"
#include "storage/UserDataStore.h"
#include "support/TempDir.h"
#include "tools/sim-server/SimWorld.h"

namespace plotwave::app {
namespace {

using tools::sim::SimCall;
using namespace tools::sim::testing;

struct AnalyticsServerTest : ::testing::Test {
    ~AnalyticsServerTest() override { platform::CrashReporter::Process().Clear(); }

    std::unique_ptr<server::ApiClient> NewClient(std::shared_ptr<AnalyticsService> analytics) {
        return std::make_unique<server::ApiClient>(
            kPackage, sim.Server().ApiUrl(), sim.Server().TokenUrl(), "2", kSecret, kUuid, kGuid, "1.0.0",
            server::MakeAnalyticsQueue(MakeGameServiceAnalytics(std::move(analytics))), server::ClientAppKind{0});
    }
    // The last call whose envelope starts with `operation`.
    std::optional<SimCall> LastCall(const std::string& operation) {
        std::optional<SimCall> found;
        for (const SimCall& call : sim.Server().Calls())
            if (!call.operations.empty() && call.operations[0] == operation) found = call;
        return found;
    }

    plotwave::testing::TempDir dir;
    platform::Folders::Scoped scopedFolders{platform::Folders::RootedIn(dir.Path())};
    storage::UserDataStore::Scoped scopedUserData{std::make_shared<storage::UserDataStore>(dir.Path())};
    BuildConfig::Scoped scopedConfig{std::make_shared<BuildConfig>()};
    platform::SimPushService::Scoped scopedPush{std::make_shared<platform::SimPushService>()};
    platform::SimSocialSdk::Scoped scopedSocial{std::make_shared<platform::SimSocialSdk>()};
    platform::InstallReferrer::Scoped scopedReferrer{std::make_shared<platform::InstallReferrer>()};
    SimWorld sim;  // its world is the current one from here on
};

TEST_F(AnalyticsServerTest, EventsRideWithTheLoginAndLeaveWhenAcknowledged) {
    auto analytics = std::make_shared<AnalyticsService>();
    analytics->TrackMetric("click", {"menu"});
    analytics->TrackReview(5);
    const std::string payload = analytics->TakePayload();
    auto client = NewClient(analytics);
    auto outcome = sim.Call<server::LoginResponse>([&](auto ok, auto fail) {
        client->SendLogin(std::nullopt, kPackage, analytics->GetReferrer(), "0", "Pixel", "JP", ok, fail);
    });
    ASSERT_TRUE(outcome.answer) << outcome.failure.value_or("");
    ASSERT_EQ(sim.Server().AnalyticsPayloads(), (std::vector<std::string>{payload}));
    EXPECT_TRUE(analytics->Events().empty()) << "acknowledged by id";
    EXPECT_FALSE(analytics->HasPending());

    // A user-status answer carries no ids; its "X-analytics" "0" switches analytics off and keeps the event.
    analytics->TrackMetric("click", {"shop"});
    auto status = sim.Call<server::UserStatusResponse>([&](auto ok, auto fail) { client->SendUserStatus(ok, fail); });
    ASSERT_TRUE(status.answer) << status.failure.value_or("");
    EXPECT_EQ(sim.Server().AnalyticsPayloads().size(), 2u);
    EXPECT_FALSE(analytics->Enabled());
    EXPECT_EQ(analytics->Events().size(), 1u);
}

TEST_F(AnalyticsServerTest, ALineBreakInTheDeepLinkReferrerCannotAddAHeader) {
    auto analytics = std::make_shared<AnalyticsService>();
    analytics->ParseLink("plotwave://referrer?referrer=utm%0D%0AX-Evil:1");
    ASSERT_EQ(analytics->GetReferrer(), "utm\r\nX-Evil:1");
    auto client = NewClient(analytics);
    auto outcome = sim.Call<server::LoginResponse>([&](auto ok, auto fail) {
        client->SendLogin(std::nullopt, kPackage, analytics->GetReferrer(), "0", "Pixel", "JP", ok, fail);
    });
    ASSERT_TRUE(outcome.answer) << outcome.failure.value_or("");
    std::optional<SimCall> login = LastCall("010001");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->headers.count("X-Evil"), 0u);
    ASSERT_EQ(login->headers.count("X-referrer"), 1u);
    // The transport sends the value percent-escaped; the stand-in server decodes it back into one value.
    EXPECT_EQ(login->headers.at("X-referrer"), "utm\r\nX-Evil:1");
}

}  // namespace
}  // namespace plotwave::app
