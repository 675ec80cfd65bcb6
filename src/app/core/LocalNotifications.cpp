/*
 * Builds notifications and hands them to the current notification center, which reports a failure
 * as an optional message that is logged here and not passed to the caller. The first Schedule also
 * registers the channel that every notification names.
 */
#include "app/core/LocalNotifications.h"

#include <chrono>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/NotificationCenter.h"

namespace plotwave::app {
namespace {

using platform::Log;
using platform::NotificationCenter;

bool channelRegistrationTried = false;

}  // namespace

void LocalNotifications::Schedule(int id, std::string_view text, std::string_view title, int delaySeconds) {
    NotificationCenter& center = NotificationCenter::Current();
    if (!channelRegistrationTried) {
        // Set before the attempt, so a failure is not retried: that call ends without sending,
        // while later calls skip this block and go straight to Send.
        channelRegistrationTried = true;
        platform::NotificationChannel channel{"default", "Game", " ", 3};
        if (std::optional<std::string> failure = center.RegisterChannel(channel)) {
            Log::Error(*failure);
            return;
        }
    }
    platform::Notification notification;
    notification.id = id;
    notification.channel = "default";
    notification.title = std::string(title);
    notification.text = std::string(text);
    notification.smallIcon = "notification_small";
    notification.largeIcon = "notification";
    notification.color = {0.0f, 0.86f, 1.0f, 1.0f};
    auto now = std::chrono::system_clock::now();
    // Whole seconds since the system clock's epoch, with the fraction dropped before the delay is
    // added: at 1000.7 s a delay of 60 gives 1060.
    notification.fireTime =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + delaySeconds;
    if (std::optional<std::string> failure = center.Send(notification)) Log::Error(*failure);
}

void LocalNotifications::Cancel(int id) {
    if (std::optional<std::string> failure = NotificationCenter::Current().Cancel(id)) Log::Error(*failure);
}

void LocalNotifications::ResetForTests() { channelRegistrationTried = false; }

}  // namespace plotwave::app
