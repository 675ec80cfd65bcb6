#pragma once
// The platform's online services (the purchase front relies on them), simulated: uninitialised until someone
// starts their initialisation, then initialising for a number of frames, then initialised or failed as the
// policy says. One instance is current for the process (platform/core/ProcessWide.h). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/FrameLoop.h"
#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

class World;

enum class OnlineServicesState { Uninitialized, Initializing, Initialized, Failed };

struct OnlineServicesPolicy {
    int initFrames = 3;        // frames from the start of the initialisation to its outcome (at least 1)
    bool fail = false;         // the initialisation fails instead
    std::string failure = "the online services are not reachable";  // the failure's text
    bool stuck = false;        // the initialisation never begins: the state stays Uninitialized
};

class OnlineServices {
public:
    explicit OnlineServices(OnlineServicesPolicy policy = {});
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    static OnlineServices& Current() { return ProcessWide<OnlineServices>::Get(); }
    static std::shared_ptr<OnlineServices> Replace(std::shared_ptr<OnlineServices> next) {
        return ProcessWide<OnlineServices>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<OnlineServices>;

    OnlineServicesState State() const { return state_; }
    // The failure's text once the state is Failed, else empty.
    const std::string& Failure() const { return failure_; }

    // Starts the initialisation in the current world's frame loop; harmless (nothing new starts) unless the
    // state is Uninitialized, so two starters share one initialisation.
    void StartInitialization();

private:
    friend class ProcessWide<OnlineServices>;
    static std::shared_ptr<OnlineServices> MakeCurrent() { return std::make_shared<OnlineServices>(); }
    void Advance();

    OnlineServicesPolicy policy_;
    OnlineServicesState state_ = OnlineServicesState::Uninitialized;
    std::string failure_;
    int framesLeft_ = 0;
    std::weak_ptr<World> world_;  // whose frame loop counts the frames
    PollerId poller_;
};

}  // namespace plotwave::platform
