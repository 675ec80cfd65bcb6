#pragma once
// The social network's SDK, simulated: initialisation with the app id, app activation, the deferred app link (the
// address the player's install came through, from the policy: the build configuration or the launcher's
// --deeplink) and purchase reports. Its answers come through the current world's main-thread queue at the next
// frame, never inside the call. Calls are recorded for tests.
// One instance is current for the process; make it with std::make_shared. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

struct SimSocialPolicy {
    bool alreadyInitialized = false;            // initialised before the app asks (another part of the app did)
    bool initFails = false;                     // after Init the SDK is still not initialised
    std::optional<std::string> deferredAppLink;  // the deferred app link's target address; none: no link
    bool purchaseFails = false;                  // LogPurchase throws std::runtime_error
};

struct SocialPurchase {
    float amount = 0;
    std::string currency;
};

class SimSocialSdk : public std::enable_shared_from_this<SimSocialSdk> {
public:
    explicit SimSocialSdk(SimSocialPolicy policy = {});

    static SimSocialSdk& Current() { return ProcessWide<SimSocialSdk>::Get(); }
    static std::shared_ptr<SimSocialSdk> Replace(std::shared_ptr<SimSocialSdk> next) {
        return ProcessWide<SimSocialSdk>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<SimSocialSdk>;

    bool IsInitialized() const { return initialized_; }
    // onInitialized runs at the next frame, whatever the outcome (ask IsInitialized).
    void Init(const std::string& appId, std::function<void()> onInitialized);
    void ActivateApp();
    // The link's target address at the next frame; none when there is no deferred link.
    void FetchDeferredAppLink(std::function<void(std::optional<std::string> targetUrl)> onResult);
    void LogPurchase(float amount, const std::string& currency);

    // ---- test controls ----
    SimSocialPolicy& Policy() { return policy_; }
    // "Init id", "ActivateApp", "FetchDeferredAppLink", "LogPurchase".
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::vector<SocialPurchase>& Purchases() const { return purchases_; }

private:
    friend class ProcessWide<SimSocialSdk>;
    static std::shared_ptr<SimSocialSdk> MakeCurrent() { return std::make_shared<SimSocialSdk>(); }

    SimSocialPolicy policy_;
    bool initialized_ = false;
    std::vector<std::string> calls_;
    std::vector<SocialPurchase> purchases_;
};

}  // namespace plotwave::platform
