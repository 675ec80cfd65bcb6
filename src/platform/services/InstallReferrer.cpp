#include "platform/services/InstallReferrer.h"

#include <stdexcept>

namespace plotwave::platform {

std::optional<std::string> InstallReferrer::GetReferrer() {
    ++calls_;
    if (policy_.fails) throw std::runtime_error("the install referrer service is not connected");
    return policy_.referrer;
}

}  // namespace plotwave::platform
