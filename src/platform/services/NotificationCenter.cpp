#include "platform/services/NotificationCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace plotwave::platform {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxPending = 1000;  // a stored set beyond this is not ours

std::optional<Notification> FromJson(const json& item) {
    if (!item.is_object()) return std::nullopt;
    Notification n;
    auto text = [&](const char* key, std::string& target) {
        auto it = item.find(key);
        if (it == item.end() || !it->is_string()) return false;
        target = it->get<std::string>();
        return true;
    };
    auto id = item.find("id");
    auto fire = item.find("fireTime");
    auto color = item.find("color");
    if (id == item.end() || !id->is_number_integer() || fire == item.end() || !fire->is_number_integer())
        return std::nullopt;
    if (!text("channel", n.channel) || !text("title", n.title) || !text("text", n.text) ||
        !text("smallIcon", n.smallIcon) || !text("largeIcon", n.largeIcon))
        return std::nullopt;
    if (color == item.end() || !color->is_array() || color->size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*color)[i].is_number()) return std::nullopt;
        n.color[i] = (*color)[i].get<float>();
    }
    long long rawId = id->get<long long>();
    if (rawId < INT32_MIN || rawId > INT32_MAX) return std::nullopt;
    n.id = static_cast<int>(rawId);
    n.fireTime = fire->get<std::int64_t>();
    return n;
}

json ToJson(const Notification& n) {
    return json{{"id", n.id},
                {"channel", n.channel},
                {"title", n.title},
                {"text", n.text},
                {"smallIcon", n.smallIcon},
                {"largeIcon", n.largeIcon},
                {"color", {n.color[0], n.color[1], n.color[2], n.color[3]}},
                {"fireTime", n.fireTime}};
}

}  // namespace

std::shared_ptr<NotificationCenter> NotificationCenter::MakeCurrent() {
    return std::make_shared<NotificationCenter>(Folders::Current().persistentData / kFileName);
}

NotificationCenter::NotificationCenter(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return;
    std::optional<std::string> text = Files::ReadText(file_);
    json document = text ? json::parse(*text, nullptr, /*allow_exceptions=*/false) : json();
    auto list = document.is_object() ? document.find("pending") : document.end();
    if (!text || !document.is_object() || list == document.end() || !list->is_array() ||
        list->size() > kMaxPending) {
        Log::Error("Notifications: " + file_.filename().string() + " is unreadable, no notification pending");
        return;
    }
    for (const json& item : *list) {
        std::optional<Notification> n = FromJson(item);
        if (!n) {
            Log::Warning("Notifications: a malformed pending notification in " + file_.filename().string() +
                         " was dropped");
            continue;
        }
        std::erase_if(pending_, [&](const Notification& p) { return p.id == n->id; });
        pending_.push_back(std::move(*n));
    }
}

std::optional<std::string> NotificationCenter::RegisterChannel(const NotificationChannel& channel) {
    if (!registrationFailure_.empty()) return registrationFailure_;
    if (channel.id.empty()) return std::string("a notification channel needs an id");
    ++registrations_;
    std::erase_if(channels_, [&](const NotificationChannel& c) { return c.id == channel.id; });
    channels_.push_back(channel);
    return std::nullopt;
}

std::optional<std::string> NotificationCenter::Send(const Notification& notification) {
    bool known = std::any_of(channels_.begin(), channels_.end(),
                             [&](const NotificationChannel& c) { return c.id == notification.channel; });
    if (!known) return "no notification channel '" + notification.channel + "'";
    std::vector<Notification> previous = pending_;
    std::erase_if(pending_, [&](const Notification& p) { return p.id == notification.id; });
    pending_.push_back(notification);
    if (std::optional<std::string> failure = Store()) {
        pending_ = std::move(previous);
        return failure;
    }
    return std::nullopt;
}

std::optional<std::string> NotificationCenter::Cancel(int id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Notification& p) { return p.id == id; });
    if (it == pending_.end()) return std::nullopt;
    Notification removed = *it;
    pending_.erase(it);
    if (std::optional<std::string> failure = Store()) {
        pending_.push_back(std::move(removed));
        return failure;
    }
    return std::nullopt;
}

std::optional<std::string> NotificationCenter::Store() const {
    json list = json::array();
    for (const Notification& n : pending_) list.push_back(ToJson(n));
    std::string text = json{{"pending", list}}.dump(2, ' ', false, json::error_handler_t::replace);
    if (!Files::WriteAtomic(file_, std::string_view(text)))
        return "could not store the pending notifications in " + file_.filename().string();
    return std::nullopt;
}

}  // namespace plotwave::platform
