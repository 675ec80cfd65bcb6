#pragma once
// The push-messaging and analytics service, simulated. Like the real one it answers on a thread of its own: the
// dependency check's answer, the token and message notices and the topic subscriptions' completions all run on
// the service's worker thread, in the order they were caused, never inside the call that caused them. Callers hand
// what must reach app state over to the main thread themselves.
//
//   CheckAndFixDependencies(answer)   answer(Available or the policy's status); throws PushServiceUnavailable
//                                     instead when the policy says so
//   SubscribeNotices(listener)        then a token notice (policy token), unless the policy holds it back
//   SubscribeToTopic(topic, done)     done() once subscribed
//   SendMessage(from)                 a message notice (tests)
//   LogPurchaseEvent(event)           the standard purchase event; throws when the policy says so
//
// Every call is recorded (`Calls`); `WaitIdle` blocks until the worker has run everything posted so far, so a test
// reads a settled state. One instance is current for the process; make it with std::make_shared. Every member is
// safe from any thread; listeners and completions must not call `WaitIdle`.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace plotwave::platform {

enum class PushDependencyStatus { Available, Missing, Disabled, UpdateRequired };
// "Available", "Missing", "Disabled", "UpdateRequired".
std::string_view PushDependencyStatusName(PushDependencyStatus status);

// What the dependency check throws when the service cannot even be asked.
class PushServiceUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SimPushService;

class IPushListener {
public:
    virtual ~IPushListener() = default;
    // Both run on the service's thread, which hands itself in: a listener needs no reference of its own to the
    // service (the worker never holds the service's last reference, so it is never ended on its own thread).
    virtual void OnTokenReceived(SimPushService& service, const std::string& token) = 0;
    virtual void OnMessageReceived(SimPushService& service, const std::string& from) = 0;
};

struct SimPushPolicy {
    PushDependencyStatus dependencies = PushDependencyStatus::Available;
    bool checkThrows = false;         // the dependency check throws PushServiceUnavailable
    bool sendToken = true;            // a token notice follows the notice subscription
    std::string token = "sim-push-token";
    bool purchaseEventFails = false;  // LogPurchaseEvent throws std::runtime_error
};

struct PushPurchaseEvent {
    std::string affiliation;
    std::string itemName;
    std::string currency;
    std::string transactionId;
    double value = 0;
};

class SimPushService {
public:
    explicit SimPushService(SimPushPolicy policy = {});
    // Runs what is still posted, then stops the worker. Never call it from a listener or a completion.
    ~SimPushService();
    SimPushService(const SimPushService&) = delete;
    SimPushService& operator=(const SimPushService&) = delete;

    static SimPushService& Current() { return ProcessWide<SimPushService>::Get(); }
    static std::shared_ptr<SimPushService> Replace(std::shared_ptr<SimPushService> next) {
        return ProcessWide<SimPushService>::Replace(std::move(next));
    }
    using Scoped = ScopedCurrent<SimPushService>;

    void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> onAnswer);
    void SetAnalyticsCollectionEnabled(bool enabled);
    // The listener is held weakly: one that is gone hears nothing.
    void SubscribeNotices(std::weak_ptr<IPushListener> listener);
    void SubscribeToTopic(const std::string& topic, std::function<void()> onCompleted);
    void LogPurchaseEvent(const PushPurchaseEvent& event);

    // ---- test controls ----
    // A token or message notice to the subscribed listeners, from the service's thread.
    void SendToken(const std::string& token);
    void SendMessage(const std::string& from);
    void WaitIdle();
    // "CheckAndFixDependencies", "SetAnalyticsCollectionEnabled 1", "SubscribeNotices", "SubscribeToTopic t",
    // "LogPurchaseEvent".
    std::vector<std::string> Calls() const;
    std::vector<std::string> SubscribedTopics() const;  // completed subscriptions, in order
    std::vector<PushPurchaseEvent> PurchaseEvents() const;
    bool CollectionEnabled() const;

private:
    friend class ProcessWide<SimPushService>;
    static std::shared_ptr<SimPushService> MakeCurrent() { return std::make_shared<SimPushService>(); }
    void Post(std::function<void()> task);
    void Record(std::string call);
    void Notify(const std::function<void(IPushListener&)>& notice);
    void Run();

    const SimPushPolicy policy_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;  // the worker is inside a task
    bool stopping_ = false;
    std::vector<std::weak_ptr<IPushListener>> listeners_;
    std::vector<std::string> calls_;
    std::vector<std::string> topics_;
    std::vector<PushPurchaseEvent> purchases_;
    bool collection_ = false;
    std::thread worker_;  // last: starts after everything above exists
};

}  // namespace plotwave::platform
