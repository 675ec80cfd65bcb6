#pragma once
// The queue of pending analytics events that rides along with the login request. The game service adapts the
// analytics service to it; the API client only reads the payload and reports what the server acknowledged.

#include <optional>
#include <string>
#include <vector>

namespace plotwave::server {

class IAnalyticsQueue {
public:
    virtual ~IAnalyticsQueue() = default;

    // True while events wait to be sent.
    virtual bool HasPending() = 0;
    // The pending events as one JSON text. Taking the payload leaves the queue unchanged: events leave it only
    // through Acknowledge.
    virtual std::string TakePayload() = 0;
    // The ids the server accepted, as its answer listed them (nil entries left out); none when the answer held no
    // list.
    virtual void Acknowledge(std::optional<std::vector<std::string>> ids) = 0;
    // The server answered that it takes no analytics ("X-analytics" "0").
    virtual void Reset() = 0;
};

}  // namespace plotwave::server
