#pragma once
// Runs frame-stepped routines for code that lives on no scene object (transports, service fronts, the app
// controller). The host is one component on an unnamed scene object of the current world, created on first use and
// created again on the next use when it has been destroyed (or the world replaced).

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace plotwave::platform {

class RoutineHostComponent final : public Component {};

class RoutineHost {
public:
    // Creates the host object when there is none.
    static void EnsureCreated();
    // Starts `routine` on the host and returns its handle.
    static RoutineHandle Run(Routine routine);
    // Stops the routine of `handle` when it runs on the host; creates the host first, like every call here.
    static void Stop(RoutineHandle handle);
    static bool IsRunning(RoutineHandle handle);
    // The host component (created when needed).
    static RoutineHostComponent& Host();
};

}  // namespace plotwave::platform
