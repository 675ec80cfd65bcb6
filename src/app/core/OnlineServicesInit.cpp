/*
 * Starts the online services from a routine and waits there until they leave the Initializing
 * state, logging a failure or an exception.
 */
#include "app/core/OnlineServicesInit.h"

#include <exception>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/OnlineServices.h"

namespace plotwave::app {
namespace {

using platform::OnlineServices;
using platform::OnlineServicesState;

// Taking the pointer by value makes the coroutine own the services across its waits, even if the
// process-wide instance is replaced meanwhile.
platform::Routine InitializeServices(std::shared_ptr<OnlineServices> services) {
    try {
        services->StartInitialization();
        const OnlineServices* watched = services.get();  // kept alive by `services`
        co_await platform::WaitUntil{[watched] { return watched->State() != OnlineServicesState::Initializing; }};
        if (services->State() == OnlineServicesState::Failed)
            platform::Log::Error("Online services: " + services->Failure());
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Online services: ") + e.what());
    }
}

}  // namespace

void OnlineServicesInit::Start() {
    std::shared_ptr<OnlineServices> services = platform::ProcessWide<OnlineServices>::Shared();
    // Any state but Uninitialized ends the call, Failed included, so calling again does not retry
    // a failed start.
    if (services->State() != OnlineServicesState::Uninitialized) return;
    StartRoutine(InitializeServices(std::move(services)));
}

}  // namespace plotwave::app
