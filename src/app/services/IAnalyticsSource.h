#pragma once
// The queue of analytics events as the API client reaches it (through the game service's adapter,
// app/services/GameServiceAnalytics.h): events ride along with the login and user-status requests, and leave
// the queue only when the server acknowledged their ids. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace plotwave::app {

class IAnalyticsSource {
public:
    virtual ~IAnalyticsSource() = default;
    // Events wait and analytics is on.
    virtual bool HasPending() = 0;
    // The waiting events as one JSON text ({"list":[...]}); taking it changes nothing.
    virtual std::string TakePayload() = 0;
    // Removes the events of these ids.
    virtual void Acknowledge(const std::set<std::string>& ids) = 0;
    // The server takes no analytics: no new events and nothing pending for the rest of the run; what is queued
    // stays queued.
    virtual void Disable() = 0;
    // The chapter now played (1-based positions) and the drama's choice metrics for it; none when absent.
    virtual void SetChapterContext(std::int32_t episode, std::int32_t chapter,
                                   std::optional<std::map<std::string, std::string, std::less<>>> choiceMap) = 0;
};

}  // namespace plotwave::app
