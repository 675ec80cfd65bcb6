#pragma once
// The app's local notifications (the ticket refill and the weekly reminder) on the platform's notification
// service. The channel "default" is registered at the first `Schedule` of the run; a failed registration logs its
// message and ends that call, and no later call registers again. Main thread only.

#include <string_view>

namespace plotwave::app {

class LocalNotifications {
public:
    // Note the order: the second argument is the body, the third the title. The notification fires `delaySeconds`
    // from now; a later `Schedule` with the same id replaces it. A failure logs its message.
    static void Schedule(int id, std::string_view text, std::string_view title, int delaySeconds);
    // Cancels the notification with `id`; an unknown id does nothing. A failure logs its message.
    static void Cancel(int id);

    // Forgets that the channel was registered (a new run, for tests).
    static void ResetForTests();
};

}  // namespace plotwave::app
