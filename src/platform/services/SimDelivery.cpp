/*
 * Counts down by posting itself again: 3 becomes 2, then 1, and the third drain runs the task; 0
 * or less counts as 1.
 */
#include "platform/services/SimDelivery.h"

#include "platform/core/World.h"

namespace plotwave::platform {

void PostAfterFrames(int frames, std::function<void()> task) {
    if (frames <= 1) {
        World::Current().MainThread().Post(std::move(task));
        return;
    }
    World::Current().MainThread().Post(
        [frames, task = std::move(task)]() mutable { PostAfterFrames(frames - 1, std::move(task)); });
}

}  // namespace plotwave::platform
