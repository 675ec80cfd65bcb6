#pragma once
// A scene component that initialises the platform's online services once, when the engine starts it: when they
// are still uninitialised it starts their initialisation and waits for it frame by frame; a failure is logged
// ("Online services: " and the failure's text) and nobody is told. The purchase front relies on the services.

#include "platform/core/Component.h"

namespace plotwave::app {

class OnlineServicesInit final : public platform::Component {
protected:
    void Start() override;
};

}  // namespace plotwave::app
