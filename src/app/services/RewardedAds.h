#pragma once
// The app's contact with the rewarded-video ad network. Enabled when the build carries an ad game id and the
// network supports the platform; it initialises the network the frame after it is made and keeps one ad of the
// placement kPlacement loaded. `Show` answers exactly one of its two callbacks, always at the end of a frame
// through the routine host and never inside the call: onReward when the video was watched to the end, onSkip in
// every other case. While a video is on screen the crash-report key "ad" reads "ua".
// A load is asked for only after the initialisation and after each completed show: after a failed load or a
// failed show no further ad is loaded for the rest of the run. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Routine.h"
#include "platform/services/SimAdNetwork.h"

namespace plotwave::app {

// The ad networks the app can ask for; this front is RewardedVideo, and no other is ever ready.
enum class AdMediator { None = 0, RewardedVideo = 1, Offerwall = 2, Interstitial = 3, Banner = 4 };

class RewardedAds {
public:
    static constexpr const char* kPlacement = "rewardedVideo";

    RewardedAds();
    ~RewardedAds();
    RewardedAds(const RewardedAds&) = delete;
    RewardedAds& operator=(const RewardedAds&) = delete;

    // The first network of the preference list (RewardedVideo, then Offerwall) that is ready, else None.
    AdMediator GetAvailableMediator() const;
    // Shows a video of `mediator` when it is ready; otherwise onSkip at the end of the frame. A second `Show` while
    // a video is on screen replaces the kept callbacks: only the second pair is answered.
    void Show(AdMediator mediator, std::function<void()> onReward, std::function<void()> onSkip);
    // No offer wall here: onCancelled runs at once when set.
    void ShowEarnPoints(const std::function<void()>& onClosed, const std::function<void()>& onCancelled);
    // The ad network takes no purchase reports.
    void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price);

    bool Enabled() const { return enabled_; }

private:
    class Listener;
    friend class Listener;
    platform::Routine ExecuteNextFrame();
    void OnVideoResult(bool completed);

    std::shared_ptr<platform::SimAdNetwork> network_;
    std::shared_ptr<Listener> listener_;  // the network holds it weakly
    std::function<void()> onReward_;
    std::function<void()> onSkip_;
    bool enabled_ = false;
    bool loaded_ = false;
    platform::RoutineHandle setUp_;
};

}  // namespace plotwave::app
