#pragma once
// The platform's game services sign-in, simulated: activation, a local user who is present or not and
// authenticated or not with an id, and an authentication request whose outcome the policy (or a test) sets: signed
// in with an id, refused, an error (the request throws), or no user. The authentication callback arrives through
// the main-thread queue. Calls are recorded for tests. One instance is current for the process. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

enum class SignInOutcome { SignedIn, Refused, Error, NoUser };

struct SimSignInPolicy {
    bool localUser = true;
    bool authenticated = false;  // already signed in at start
    std::string userId = "g0123456789";
    SignInOutcome outcome = SignInOutcome::SignedIn;  // of an authentication request
};

class SimSignIn : public std::enable_shared_from_this<SimSignIn> {
public:
    explicit SimSignIn(SimSignInPolicy policy = {});

    static SimSignIn& Current() { return ProcessWide<SimSignIn>::Get(); }
    static std::shared_ptr<SimSignIn> Replace(std::shared_ptr<SimSignIn> next) {
        return ProcessWide<SimSignIn>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<SimSignIn>;

    void Activate();
    bool Activated() const { return activated_; }
    bool HasLocalUser() const { return policy_.localUser; }
    bool IsAuthenticated() const { return policy_.localUser && authenticated_; }
    // The local user's id; empty until authenticated.
    std::string UserId() const { return IsAuthenticated() ? policy_.userId : std::string(); }
    // Asks to sign the local user in; `done` hears whether it worked. Throws std::runtime_error for the Error
    // outcome.
    void Authenticate(std::function<void(bool success)> done);

    SimSignInPolicy& Policy() { return policy_; }
    // "Activate", "Authenticate".
    const std::vector<std::string>& Calls() const { return calls_; }

private:
    friend class ProcessWide<SimSignIn>;
    static std::shared_ptr<SimSignIn> MakeCurrent() { return std::make_shared<SimSignIn>(); }

    SimSignInPolicy policy_;
    bool activated_ = false;
    bool authenticated_ = false;
    std::vector<std::string> calls_;
};

}  // namespace plotwave::platform
