#pragma once
// Where the app was installed from, as the store's install-referrer service reports it. On the desktop the value
// comes from the build configuration ("install_referrer"); none when it names none. `Fails` makes the call throw,
// as the phone's bridge call can. Calls are counted for tests.
// One instance is current for the process. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

struct InstallReferrerPolicy {
    std::optional<std::string> referrer;
    bool fails = false;  // GetReferrer throws std::runtime_error
};

class InstallReferrer {
public:
    explicit InstallReferrer(InstallReferrerPolicy policy = {}) : policy_(std::move(policy)) {}

    static InstallReferrer& Current() { return ProcessWide<InstallReferrer>::Get(); }
    static std::shared_ptr<InstallReferrer> Replace(std::shared_ptr<InstallReferrer> next) {
        return ProcessWide<InstallReferrer>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<InstallReferrer>;

    // The referrer text, or none when the install came without one.
    std::optional<std::string> GetReferrer();

    InstallReferrerPolicy& Policy() { return policy_; }
    int Calls() const { return calls_; }

private:
    friend class ProcessWide<InstallReferrer>;
    static std::shared_ptr<InstallReferrer> MakeCurrent() { return std::make_shared<InstallReferrer>(); }

    InstallReferrerPolicy policy_;
    int calls_ = 0;
};

}  // namespace plotwave::platform
