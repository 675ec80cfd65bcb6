/*
 * Records SDK calls and answers initialisation and link requests one frame later through
 * PostAfterFrames, while purchase reports are stored or refused inside the call.
 */
#include "platform/services/SimSocialSdk.h"

#include <stdexcept>

#include "platform/services/SimDelivery.h"

namespace plotwave::platform {

SimSocialSdk::SimSocialSdk(SimSocialPolicy policy)
    : policy_(std::move(policy)), initialized_(policy_.alreadyInitialized) {}

void SimSocialSdk::Init(const std::string& appId, std::function<void()> onInitialized) {
    calls_.push_back("Init " + appId);
    PostAfterFrames(1, [weak = weak_from_this(), onInitialized = std::move(onInitialized)] {
        std::shared_ptr<SimSocialSdk> self = weak.lock();
        if (!self) return;
        // The policy is read at delivery, so a change made after Init still counts.
        if (!self->policy_.initFails) self->initialized_ = true;
        if (onInitialized) onInitialized();
    });
}

void SimSocialSdk::ActivateApp() { calls_.push_back("ActivateApp"); }

void SimSocialSdk::FetchDeferredAppLink(std::function<void(std::optional<std::string>)> onResult) {
    calls_.push_back("FetchDeferredAppLink");
    // The link is copied at the call, so later policy changes do not affect it and the answer
    // arrives even if the SDK object is gone.
    PostAfterFrames(1, [link = policy_.deferredAppLink, onResult = std::move(onResult)] {
        if (onResult) onResult(link);
    });
}

void SimSocialSdk::LogPurchase(float amount, const std::string& currency) {
    calls_.push_back("LogPurchase");
    if (policy_.purchaseFails) throw std::runtime_error("the social network refused the purchase report");
    purchases_.push_back({amount, currency});
}

}  // namespace plotwave::platform
