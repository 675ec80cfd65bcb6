#pragma once
// A rewarded-video ad network, simulated: whether it supports this platform, initialisation with a game id, loading
// a placement with a fill policy (always, never, or once a number of frames have passed since the load) and showing
// it with an outcome (watched, skipped, failed). A shown ad stays on screen for the policy's frames (`OnScreen`
// tells the UI what to draw) unless a test ends it with `FinishShow`. Notices go through the main-thread queue to
// a listener held weakly, so a listener that is gone hears nothing. Calls are recorded for tests.
// One instance is current for the process; make it with std::make_shared. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

enum class AdShowOutcome { Watched, Skipped, Failed };
// How a shown ad ended (the show-complete notice).
enum class AdCompletion { Completed, Skipped };

class IAdListener {
public:
    virtual ~IAdListener() = default;
    virtual void OnInitializationComplete() {}
    virtual void OnInitializationFailed(const std::string& /*message*/) {}
    virtual void OnAdLoaded(const std::string& /*placement*/) {}
    virtual void OnAdFailedToLoad(const std::string& /*placement*/, const std::string& /*message*/) {}
    virtual void OnShowStart(const std::string& /*placement*/) {}
    virtual void OnShowClick(const std::string& /*placement*/) {}
    virtual void OnShowFailure(const std::string& /*placement*/, const std::string& /*message*/) {}
    virtual void OnShowComplete(const std::string& /*placement*/, AdCompletion /*completion*/) {}
};

struct SimAdPolicy {
    enum class Fill { Always, Never, AfterFrames };
    bool supported = true;
    bool initFails = false;
    Fill fill = Fill::Always;
    int fillFrames = 1;  // AfterFrames: frames from the load to the fill (at least 1)
    AdShowOutcome showOutcome = AdShowOutcome::Watched;
    int showFrames = 2;  // frames on screen before the outcome (at least 1)
};

class SimAdNetwork : public std::enable_shared_from_this<SimAdNetwork> {
public:
    explicit SimAdNetwork(SimAdPolicy policy = {});

    static SimAdNetwork& Current() { return ProcessWide<SimAdNetwork>::Get(); }
    static std::shared_ptr<SimAdNetwork> Replace(std::shared_ptr<SimAdNetwork> next) {
        return ProcessWide<SimAdNetwork>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<SimAdNetwork>;

    bool IsSupported() const { return policy_.supported; }
    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<IAdListener> listener);
    void Load(const std::string& placement, std::weak_ptr<IAdListener> listener);
    // Shows a loaded placement; one that is not loaded fails to show.
    void Show(const std::string& placement, std::weak_ptr<IAdListener> listener);

    bool Initialized() const { return initialized_; }
    // The placement on screen, if any.
    const std::optional<std::string>& OnScreen() const { return onScreen_; }

    // Test controls.
    SimAdPolicy& Policy() { return policy_; }
    // Ends the ad on screen now with `outcome`.
    void FinishShow(AdShowOutcome outcome);
    // "Initialize id test=0", "Load p", "Show p".
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    friend class ProcessWide<SimAdNetwork>;
    static std::shared_ptr<SimAdNetwork> MakeCurrent() { return std::make_shared<SimAdNetwork>(); }
    template <class Notice>
    void Notify(int frames, std::weak_ptr<IAdListener> listener, Notice notice);
    void EndShow(AdShowOutcome outcome);

    SimAdPolicy policy_;
    bool initialized_ = false;
    std::vector<std::string> loaded_;
    std::optional<std::string> onScreen_;
    std::weak_ptr<IAdListener> showListener_;
    uint64_t showSerial_ = 0;  // tells a scheduled end from a show that was already finished
    std::vector<std::string> calls_;
};

}  // namespace plotwave::platform
