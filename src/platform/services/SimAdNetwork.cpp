#include "platform/services/SimAdNetwork.h"

#include <algorithm>
#include <functional>

#include "platform/core/World.h"
#include "platform/services/SimDelivery.h"

namespace plotwave::platform {
SimAdNetwork::SimAdNetwork(SimAdPolicy policy) : policy_(policy) {}

template <class Notice>
void SimAdNetwork::Notify(int frames, std::weak_ptr<IAdListener> listener, Notice notice) {
    PostAfterFrames(frames, [weak = weak_from_this(), listener = std::move(listener), notice = std::move(notice)] {
        std::shared_ptr<SimAdNetwork> self = weak.lock();
        if (!self) return;
        notice(*self, listener.lock().get());
    });
}

void SimAdNetwork::Initialize(const std::string& gameId, bool testMode, std::weak_ptr<IAdListener> listener) {
    calls_.push_back("Initialize " + gameId + " test=" + (testMode ? "1" : "0"));
    const bool fails = !policy_.supported || policy_.initFails || gameId.empty();
    Notify(1, std::move(listener), [fails](SimAdNetwork& self, IAdListener* to) {
        self.initialized_ = !fails;
        if (!to) return;
        if (fails) to->OnInitializationFailed("initialisation failed");
        else to->OnInitializationComplete();
    });
}

void SimAdNetwork::Load(const std::string& placement, std::weak_ptr<IAdListener> listener) {
    calls_.push_back("Load " + placement);
    const bool fills = initialized_ && policy_.fill != SimAdPolicy::Fill::Never;
    const int frames = policy_.fill == SimAdPolicy::Fill::AfterFrames ? std::max(1, policy_.fillFrames) : 1;
    Notify(frames, std::move(listener), [fills, placement](SimAdNetwork& self, IAdListener* to) {
        if (fills && std::find(self.loaded_.begin(), self.loaded_.end(), placement) == self.loaded_.end())
            self.loaded_.push_back(placement);
        if (!to) return;
        if (fills) to->OnAdLoaded(placement);
        else to->OnAdFailedToLoad(placement, "no fill");
    });
}

void SimAdNetwork::Show(const std::string& placement, std::weak_ptr<IAdListener> listener) {
    calls_.push_back("Show " + placement);
    auto it = std::find(loaded_.begin(), loaded_.end(), placement);
    if (it == loaded_.end() || onScreen_) {
        Notify(1, std::move(listener), [placement](SimAdNetwork&, IAdListener* to) {
            if (to) to->OnShowFailure(placement, "not ready");
        });
        return;
    }
    loaded_.erase(it);
    onScreen_ = placement;
    showListener_ = listener;
    const uint64_t serial = ++showSerial_;
    const AdShowOutcome outcome = policy_.showOutcome;
    Notify(1, listener, [placement](SimAdNetwork&, IAdListener* to) {
        if (to) to->OnShowStart(placement);
    });
    Notify(1 + std::max(1, policy_.showFrames), std::move(listener),
           [serial, outcome](SimAdNetwork& self, IAdListener*) {
               if (self.showSerial_ == serial && self.onScreen_) self.EndShow(outcome);
           });
}

void SimAdNetwork::FinishShow(AdShowOutcome outcome) {
    if (onScreen_) EndShow(outcome);
}

void SimAdNetwork::EndShow(AdShowOutcome outcome) {
    const std::string placement = *onScreen_;
    onScreen_.reset();
    ++showSerial_;
    Notify(1, showListener_, [placement, outcome](SimAdNetwork&, IAdListener* to) {
        if (!to) return;
        if (outcome == AdShowOutcome::Failed) to->OnShowFailure(placement, "playback failed");
        else
            to->OnShowComplete(placement,
                               outcome == AdShowOutcome::Watched ? AdCompletion::Completed : AdCompletion::Skipped);
    });
}

}  // namespace plotwave::platform
