#pragma once
// The phone's local notification service, simulated: registered channels and the pending notifications, the
// pending set kept as JSON in the data folder ("notifications.json") so that it survives a restart and a desktop
// user or a test can read it. A notification sent again under the same id replaces the pending one.
// One instance is current for the process (platform/core/ProcessWide.h). Main thread only.
//
//   {"pending": [{"id": 10001, "channel": "default", "title": "...", "text": "...", "smallIcon": "...",
//                 "largeIcon": "...", "color": [0, 0.86, 1, 1], "fireTime": 1767093600}]}

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // the platform's "default" importance
};

struct Notification {
    int id = 0;
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::array<float, 4> color{1, 1, 1, 1};  // red, green, blue, alpha
    std::int64_t fireTime = 0;               // seconds since the epoch
};

class NotificationCenter {
public:
    static constexpr const char* kFileName = "notifications.json";

    // Reads the pending set from `file` (none, logged, when it is not ours to read).
    explicit NotificationCenter(std::filesystem::path file);

    static NotificationCenter& Current() { return ProcessWide<NotificationCenter>::Get(); }
    static std::shared_ptr<NotificationCenter> Replace(std::shared_ptr<NotificationCenter> next) {
        return ProcessWide<NotificationCenter>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<NotificationCenter>;

    // Each returns the failure's message, or nothing on success.
    std::optional<std::string> RegisterChannel(const NotificationChannel& channel);
    // Fails for a channel that is not registered, or when the pending set cannot be stored.
    std::optional<std::string> Send(const Notification& notification);
    // Removes the pending notification with `id`; an unknown id is no failure.
    std::optional<std::string> Cancel(int id);

    const std::vector<Notification>& Pending() const { return pending_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }
    int RegistrationCount() const { return registrations_; }

    // Test control: the next registrations fail with `message` while set (empty: they succeed again).
    void SetRegistrationFailureForTests(std::string message) { registrationFailure_ = std::move(message); }

private:
    friend class ProcessWide<NotificationCenter>;
    static std::shared_ptr<NotificationCenter> MakeCurrent();
    std::optional<std::string> Store() const;

    std::filesystem::path file_;
    std::vector<NotificationChannel> channels_;
    std::vector<Notification> pending_;
    int registrations_ = 0;
    std::string registrationFailure_;
};

}  // namespace plotwave::platform
