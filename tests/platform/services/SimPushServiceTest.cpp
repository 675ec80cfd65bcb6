// The simulated push service's own thread, the social SDK's frame-later answers and the install referrer.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/services/InstallReferrer.h"
#include "platform/services/SimPushService.h"
#include "platform/services/SimSocialSdk.h"

namespace plotwave::platform {
namespace {

// Records each notice with whether it came on the calling test's thread.
struct NoticeLog final : IPushListener {
    void OnTokenReceived(SimPushService& service, const std::string& token) override {
        Add("token " + token);
        service.SubscribeToTopic("prod.t", [this] { Add("subscribed"); });
    }
    void OnMessageReceived(SimPushService&, const std::string& from) override { Add("message " + from); }
    void Add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        if (std::this_thread::get_id() == mainThread) onMainThread = true;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = false;
};

TEST(SimPushService, AnswersAndNoticesComeInOrderFromItsOwnThread) {
    SimPushService push;
    auto log = std::make_shared<NoticeLog>();
    push.CheckAndFixDependencies([&](PushDependencyStatus status) {
        log->Add(std::string("answer ") + std::string(PushDependencyStatusName(status)));
    });
    push.SubscribeNotices(log);
    push.SendMessage("sender-1");
    push.WaitIdle();
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"answer Available", "token sim-push-token", "message sender-1",
                                                      "subscribed"}));
    EXPECT_FALSE(log->onMainThread);
    EXPECT_EQ(push.SubscribedTopics(), (std::vector<std::string>{"prod.t"}));
    EXPECT_EQ(push.Calls(), (std::vector<std::string>{"CheckAndFixDependencies", "SubscribeNotices",
                                                      "SubscribeToTopic prod.t"}));
}

TEST(SimPushService, PolicyFailuresAndAListenerThatIsGone) {
    SimPushPolicy policy;
    policy.checkThrows = true;
    policy.purchaseEventFails = true;
    policy.sendToken = false;
    SimPushService push(policy);
    EXPECT_THROW(push.CheckAndFixDependencies(nullptr), PushServiceUnavailable);
    EXPECT_THROW(push.LogPurchaseEvent({}), std::runtime_error);
    EXPECT_TRUE(push.PurchaseEvents().empty());

    auto log = std::make_shared<NoticeLog>();
    push.SubscribeNotices(log);
    push.WaitIdle();
    EXPECT_TRUE(log->Lines().empty()) << "no token unless the policy sends one";
    log.reset();
    push.SendToken("late");  // to a listener that is gone: nothing, no crash
    push.WaitIdle();
}

TEST(SimSocialSdk, AnswersAtTheNextFrame) {
    ScopedWorld world(std::make_shared<World>());
    SimSocialPolicy policy;
    policy.deferredAppLink = "plotwave://referrer?referrer=x";
    auto sdk = std::make_shared<SimSocialSdk>(policy);
    bool initialised = false;
    std::optional<std::string> link;
    sdk->Init("app", [&] { initialised = sdk->IsInitialized(); });
    sdk->FetchDeferredAppLink([&](std::optional<std::string> target) { link = std::move(target); });
    EXPECT_FALSE(sdk->IsInitialized()) << "never inside the call";
    World::Current().Loop().Step(1.0 / 30);
    EXPECT_TRUE(initialised);
    EXPECT_EQ(link, "plotwave://referrer?referrer=x");

    sdk->Policy().purchaseFails = true;
    EXPECT_THROW(sdk->LogPurchase(1.5f, "JPY"), std::runtime_error);
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"Init app", "FetchDeferredAppLink", "LogPurchase"}));
}

TEST(InstallReferrer, AnswersThePolicyOrThrows) {
    InstallReferrer referrer({"utm_source=store", false});
    EXPECT_EQ(referrer.GetReferrer(), "utm_source=store");
    referrer.Policy().fails = true;
    EXPECT_THROW(referrer.GetReferrer(), std::runtime_error);
    EXPECT_EQ(referrer.Calls(), 2);
}

}  // namespace
}  // namespace plotwave::platform
