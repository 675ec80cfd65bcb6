#pragma once
// A listener list. Invoke walks a copy, so a listener may add or remove listeners, or destroy the widget that
// owns the list, while it runs.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace plotwave::platform::ui {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    // Returns an id for RemoveListener.
    uint32_t AddListener(Listener listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    void RemoveListener(uint32_t id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        const std::vector<Entry> copy = listeners_;
        for (const Entry& e : copy) e.listener(args...);
    }

private:
    struct Entry {
        uint32_t id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    uint32_t lastId_ = 0;
};

}  // namespace plotwave::platform::ui
