/*
 * Records sign-in calls and answers an authentication request through the main-thread queue,
 * updating the stored state just before the callback hears the result.
 */
#include "platform/services/SimSignIn.h"

#include <stdexcept>

#include "platform/core/World.h"

namespace plotwave::platform {

SimSignIn::SimSignIn(SimSignInPolicy policy) : policy_(std::move(policy)), authenticated_(policy_.authenticated) {}

void SimSignIn::Activate() {
    calls_.push_back("Activate");
    activated_ = true;
}

void SimSignIn::Authenticate(std::function<void(bool success)> done) {
    calls_.push_back("Authenticate");
    // Thrown before the post, so done never runs.
    if (policy_.outcome == SignInOutcome::Error) throw std::runtime_error("sign-in service unavailable");
    World::Current().MainThread().Post([weak = weak_from_this(), done = std::move(done)] {
        std::shared_ptr<SimSignIn> self = weak.lock();
        if (!self) return;
        // Read when the post runs, so a policy changed after the request still decides the answer.
        const SignInOutcome outcome = self->policy_.outcome;
        self->authenticated_ = outcome == SignInOutcome::SignedIn && self->policy_.localUser;
        if (outcome == SignInOutcome::NoUser) self->policy_.localUser = false;
        if (done) done(self->authenticated_);
    });
}

}  // namespace plotwave::platform
