#pragma once
// How the simulated services answer: through the current world's main-thread queue, a number of frames later.

#include <functional>

namespace plotwave::platform {

// Runs `task` at the `frames`-th drain of the main-thread queue from now (one drain a frame; at least the next).
void PostAfterFrames(int frames, std::function<void()> task);

}  // namespace plotwave::platform
