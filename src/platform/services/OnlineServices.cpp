#include "platform/services/OnlineServices.h"

#include <algorithm>

#include "platform/core/World.h"

namespace plotwave::platform {

OnlineServices::OnlineServices(OnlineServicesPolicy policy) : policy_(std::move(policy)) {}

OnlineServices::~OnlineServices() {
    // The poller dies with its world; while the world lives, it is removed here.
    if (std::shared_ptr<World> world = world_.lock(); world && poller_) world->Loop().RemovePoller(poller_);
}

void OnlineServices::StartInitialization() {
    if (state_ != OnlineServicesState::Uninitialized || policy_.stuck) return;
    state_ = OnlineServicesState::Initializing;
    framesLeft_ = std::max(1, policy_.initFrames);
    World& world = World::Current();
    world_ = ProcessWide<World>::Installed();
    poller_ = world.Loop().AddPoller([this] { Advance(); });
}

void OnlineServices::Advance() {
    if (state_ != OnlineServicesState::Initializing || --framesLeft_ > 0) return;
    if (policy_.fail) {
        state_ = OnlineServicesState::Failed;
        failure_ = policy_.failure;
    } else {
        state_ = OnlineServicesState::Initialized;
    }
    if (std::shared_ptr<World> world = world_.lock()) world->Loop().RemovePoller(poller_);
    poller_ = {};
}

}  // namespace plotwave::platform
