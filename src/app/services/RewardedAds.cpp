/*
 * Keeps a rewarded video ready and turns each show into one queued callback. The constructor
 * schedules the network's initialisation, whose completion makes the listener ask for the first
 * load. Show either starts the video or goes straight to OnVideoResult, where the listener's show
 * results also end up. The flag loaded_ links the two sides: the listener sets it, and starting a
 * show clears it.
 */
#include "app/services/RewardedAds.h"

#include "app/core/BuildConfig.h"
#include "app/core/CrashReportMetadata.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"

namespace plotwave::app {

class RewardedAds::Listener final : public platform::IAdListener {
public:
    explicit Listener(RewardedAds& owner) : owner_(owner) {}
    void OnInitializationComplete() override { owner_.network_->Load(kPlacement, owner_.listener_); }
    void OnAdLoaded(const std::string& placement) override {
        // Only an ad of this placement makes Show possible; others are ignored.
        if (placement == kPlacement) owner_.loaded_ = true;
    }
    void OnShowStart(const std::string& /*placement*/) override { owner_.loaded_ = false; }
    void OnShowFailure(const std::string& /*placement*/, const std::string& /*message*/) override {
        owner_.OnVideoResult(false);
    }
    void OnShowComplete(const std::string& /*placement*/, platform::AdCompletion completion) override {
        owner_.OnVideoResult(completion == platform::AdCompletion::Completed);
        owner_.network_->Load(kPlacement, owner_.listener_);
    }

private:
    RewardedAds& owner_;  // the listener dies with its owner
};

namespace {

// Owns its callback and touches no RewardedAds member, so a queued answer does not depend on the
// object still existing. An empty callback just ends the routine.
platform::Routine RunAtEndOfFrame(std::function<void()> callback) {
    co_await platform::EndOfFrame{};
    if (callback) callback();
}

}  // namespace

RewardedAds::RewardedAds()
    : network_(platform::ProcessWide<platform::SimAdNetwork>::Shared()),
      listener_(std::make_shared<Listener>(*this)),
      enabled_(!BuildConfig::Current().adGameId.empty()) {
    // enabled_ depends on the game id alone. On an unsupported platform the network is never
    // initialised from here, so no load is requested and Show takes the skip path.
    if (enabled_ && network_->IsSupported()) setUp_ = platform::RoutineHost::Run(ExecuteNextFrame());
}

RewardedAds::~RewardedAds() {
    // The set-up routine uses this object, so it must not resume after destruction; without an
    // installed World there is no host to stop it on.
    if (setUp_ && platform::ProcessWide<platform::World>::Installed()) platform::RoutineHost::Stop(setUp_);
}

platform::Routine RewardedAds::ExecuteNextFrame() {
    co_await platform::NextFrame{};
    network_->Initialize(BuildConfig::Current().adGameId, /*testMode=*/false, listener_);
}

AdMediator RewardedAds::GetAvailableMediator() const {
    for (AdMediator preferred : {AdMediator::RewardedVideo, AdMediator::Offerwall})
        if (preferred == AdMediator::RewardedVideo && enabled_ && loaded_) return preferred;
    return AdMediator::None;
}

void RewardedAds::Show(AdMediator mediator, std::function<void()> onReward, std::function<void()> onSkip) {
    // Stored before the check because both outcomes, shown or not, take their callback from these
    // members.
    onReward_ = std::move(onReward);
    onSkip_ = std::move(onSkip);
    if (mediator == AdMediator::RewardedVideo && enabled_ && loaded_) {
        CrashReportMetadata::SetAd("ua");
        // Cleared before the network is called, so a further Show cannot use the same ad again.
        loaded_ = false;
        network_->Show(kPlacement, listener_);
        return;
    }
    OnVideoResult(false);
}

void RewardedAds::OnVideoResult(bool completed) {
    // A refused second Show leaves the first video on screen, and the key with it.
    if (!network_->OnScreen()) CrashReportMetadata::SetAd("");
    // Both members are emptied before the answer is queued, so a later result without a new Show
    // finds no callback and runs nothing.
    std::function<void()> callback = completed ? std::move(onReward_) : std::move(onSkip_);
    onReward_ = nullptr;
    onSkip_ = nullptr;
    platform::RoutineHost::Run(RunAtEndOfFrame(std::move(callback)));
}

void RewardedAds::ShowEarnPoints(const std::function<void()>& /*onClosed*/, const std::function<void()>& onCancelled) {
    if (onCancelled) onCancelled();
}

void RewardedAds::TrackPurchase(const std::string& /*productId*/, const std::string& /*currencyCode*/,
                                double /*price*/) {}

}  // namespace plotwave::app
