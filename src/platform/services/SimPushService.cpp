/*
 * Runs one worker thread that takes tasks from a queue and answers callers from there. Public
 * calls record themselves, then change state directly or post a task; token and message tasks fan
 * out to the weakly held listeners. One mutex guards the queue, its flags and the recorded lists,
 * and one condition variable serves both the worker and WaitIdle. The mutex is not recursive, so
 * it is released before a task, listener or completion is called.
 */
#include "platform/services/SimPushService.h"

#include "platform/core/Log.h"

namespace plotwave::platform {

std::string_view PushDependencyStatusName(PushDependencyStatus status) {
    switch (status) {
        case PushDependencyStatus::Available: return "Available";
        case PushDependencyStatus::Missing: return "Missing";
        case PushDependencyStatus::Disabled: return "Disabled";
        case PushDependencyStatus::UpdateRequired: return "UpdateRequired";
    }
    return "Unknown";
}

SimPushService::SimPushService(SimPushPolicy policy) : policy_(std::move(policy)), worker_([this] { Run(); }) {}

// Tasks capture a raw this, so the join must finish before the members go away. The flag is set
// under the mutex so that the worker cannot miss it between testing its condition and going to
// sleep.
SimPushService::~SimPushService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void SimPushService::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, and everything posted has run
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        // An exception leaving the thread function would terminate the process; caught here, the
        // loop goes on to the next task.
        try {
            task();
        } catch (...) {
            Log::Exception("Push service: a notice failed");
        }
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

void SimPushService::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

// An empty queue is not enough, because a task is popped before it runs; running_ covers that one.
// It stays true for the whole task, so a call from inside a task would never return.
void SimPushService::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SimPushService::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// The list is copied under the lock and walked without it, so a listener may call back into the
// service. The shared_ptr keeps each listener alive during its notice.
void SimPushService::Notify(const std::function<void(IPushListener&)>& notice) {
    std::vector<std::weak_ptr<IPushListener>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_;
    }
    for (const auto& weak : listeners)
        if (std::shared_ptr<IPushListener> listener = weak.lock()) notice(*listener);
}

void SimPushService::CheckAndFixDependencies(std::function<void(PushDependencyStatus)> onAnswer) {
    Record("CheckAndFixDependencies");
    // Thrown before anything is posted, so onAnswer never runs in this case, though the call is
    // already recorded.
    if (policy_.checkThrows) throw PushServiceUnavailable("the push service is not installed");
    Post([status = policy_.dependencies, onAnswer = std::move(onAnswer)] {
        if (onAnswer) onAnswer(status);
    });
}

void SimPushService::SetAnalyticsCollectionEnabled(bool enabled) {
    Record(std::string("SetAnalyticsCollectionEnabled ") + (enabled ? "1" : "0"));
    std::lock_guard lock(mutex_);
    collection_ = enabled;
}

void SimPushService::SubscribeNotices(std::weak_ptr<IPushListener> listener) {
    Record("SubscribeNotices");
    {
        std::lock_guard lock(mutex_);
        listeners_.push_back(listener);
    }
    // Sent after the listener is added, so it hears this token; so does any earlier listener that
    // is still alive.
    if (policy_.sendToken) SendToken(policy_.token);
}

void SimPushService::SubscribeToTopic(const std::string& topic, std::function<void()> onCompleted) {
    Record("SubscribeToTopic " + topic);
    Post([this, topic, onCompleted = std::move(onCompleted)] {
        {
            std::lock_guard lock(mutex_);
            topics_.push_back(topic);
        }
        // The topic is stored first, so the completion already finds it in SubscribedTopics.
        if (onCompleted) onCompleted();
    });
}

void SimPushService::LogPurchaseEvent(const PushPurchaseEvent& event) {
    Record("LogPurchaseEvent");
    if (policy_.purchaseEventFails) throw std::runtime_error("the analytics service refused the event");
    std::lock_guard lock(mutex_);
    purchases_.push_back(event);
}

void SimPushService::SendToken(const std::string& token) {
    Post([this, token] { Notify([this, &token](IPushListener& listener) { listener.OnTokenReceived(*this, token); }); });
}

void SimPushService::SendMessage(const std::string& from) {
    Post([this, from] { Notify([this, &from](IPushListener& listener) { listener.OnMessageReceived(*this, from); }); });
}

std::vector<std::string> SimPushService::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> SimPushService::SubscribedTopics() const {
    std::lock_guard lock(mutex_);
    return topics_;
}

std::vector<PushPurchaseEvent> SimPushService::PurchaseEvents() const {
    std::lock_guard lock(mutex_);
    return purchases_;
}

bool SimPushService::CollectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collection_;
}

}  // namespace plotwave::platform
