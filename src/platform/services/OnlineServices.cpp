#include "platform/services/OnlineServices.h"

#include <algorithm>

#include "platform/core/World.h"

namespace plotwave::platform {

OnlineServices::OnlineServices(OnlineServicesPolicy policy) : policy_(std::move(policy)) {}

OnlineServices::~OnlineServices() {
    *alive_ = false;
    // The loop may already be gone with its world; a poller of a dead world never runs again anyway.
    if (poller_ && loop_ && ProcessWide<World>::Installed() && &World::Current().Loop() == loop_)
        loop_->RemovePoller(poller_);
}

void OnlineServices::StartInitialization() {
    if (state_ != OnlineServicesState::Uninitialized) return;
    state_ = OnlineServicesState::Initializing;
    framesLeft_ = std::max(1, policy_.initFrames);
    loop_ = &World::Current().Loop();
    std::weak_ptr<bool> alive = alive_;
    poller_ = loop_->AddPoller([this, alive] {
        if (alive.lock()) Advance();
    });
}

void OnlineServices::Advance() {
    if (state_ != OnlineServicesState::Initializing || --framesLeft_ > 0) return;
    if (policy_.fail) {
        state_ = OnlineServicesState::Failed;
        failure_ = policy_.failure;
    } else {
        state_ = OnlineServicesState::Initialized;
    }
    loop_->RemovePoller(poller_);
    poller_ = {};
}

}  // namespace plotwave::platform
