#pragma once
// Gives a plain object (the app controller) the app's per-frame notice and its pause and resume notices, through
// a hook component on a hidden, unnamed scene object of the current world. The object is created inactive and
// activated only once all four callbacks are stored, so the first enabled notice finds them in place. Any
// callback may be empty; an empty one is skipped. Main thread only.
//
// Destroying this handle leaves the hidden object (and its callbacks) in place, as long as the world lives;
// `Dispose` removes it.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace plotwave::app {

class AppLifecycleHookComponent final : public platform::Component {
public:
    std::function<void()> onStart;
    std::function<void()> onFrame;
    std::function<void(bool enabled)> onEnabledChanged;
    std::function<void(bool paused)> onPause;  // true: the app went to the background

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
};

class AppLifecycleHooks {
public:
    AppLifecycleHooks(std::function<void()> onStart, std::function<void()> onFrame,
                      std::function<void(bool)> onEnabledChanged, std::function<void(bool)> onPause);

    void SetOnStart(std::function<void()> callback);
    void SetOnFrame(std::function<void()> callback);
    void SetOnEnabledChanged(std::function<void(bool)> callback);
    void SetOnPause(std::function<void(bool)> callback);

    // Destroys the hidden object when it still exists and forgets it; harmless when repeated.
    void Dispose();

    // The hook component while its object lives.
    AppLifecycleHookComponent* Hook() const { return hook_.Get(); }

private:
    platform::Ref<AppLifecycleHookComponent> hook_;
};

}  // namespace plotwave::app
