/*
 * Passes a scene component's lifecycle notices to plain callbacks, and lets a non-component own
 * that component through a weak-style reference. The constructor builds object and component, the
 * setters swap single callbacks later, and Dispose ends it. Once the component is gone, setters
 * and Dispose do nothing.
 */
#include "app/core/AppLifecycleHooks.h"

#include "platform/core/World.h"

namespace plotwave::app {

void AppLifecycleHookComponent::Start() {
    if (onStart) onStart();
}
void AppLifecycleHookComponent::Update() {
    if (onFrame) onFrame();
}
void AppLifecycleHookComponent::OnEnable() {
    // Enabling and disabling share one callback; the bool tells them apart.
    if (onEnabledChanged) onEnabledChanged(true);
}
void AppLifecycleHookComponent::OnDisable() {
    if (onEnabledChanged) onEnabledChanged(false);
}
void AppLifecycleHookComponent::OnApplicationPause(bool paused) {
    if (onPause) onPause(paused);
}

AppLifecycleHooks::AppLifecycleHooks(std::function<void()> onStart, std::function<void()> onFrame,
                                     std::function<void(bool)> onEnabledChanged, std::function<void(bool)> onPause) {
    platform::SceneObject* object = platform::World::Current().CreateObject("");
    // Must come before AddComponent, or the component could be enabled while its callbacks are
    // still empty and the first notice would be lost.
    object->SetActive(false);
    AppLifecycleHookComponent* hook = object->AddComponent<AppLifecycleHookComponent>();
    hook->onStart = std::move(onStart);
    hook->onFrame = std::move(onFrame);
    hook->onEnabledChanged = std::move(onEnabledChanged);
    hook->onPause = std::move(onPause);
    hook_ = hook;
    object->SetActive(true);
}

void AppLifecycleHooks::SetOnStart(std::function<void()> callback) {
    // The reference is asked each time, since the world may have destroyed the object meanwhile.
    if (auto* hook = hook_.Get()) hook->onStart = std::move(callback);
}
void AppLifecycleHooks::SetOnFrame(std::function<void()> callback) {
    if (auto* hook = hook_.Get()) hook->onFrame = std::move(callback);
}
void AppLifecycleHooks::SetOnEnabledChanged(std::function<void(bool)> callback) {
    if (auto* hook = hook_.Get()) hook->onEnabledChanged = std::move(callback);
}
void AppLifecycleHooks::SetOnPause(std::function<void(bool)> callback) {
    if (auto* hook = hook_.Get()) hook->onPause = std::move(callback);
}

void AppLifecycleHooks::Dispose() {
    // Uses the hook's own world, which need not be the current one by now.
    if (auto* hook = hook_.Get()) hook->GetWorld().Destroy(&hook->Owner());
    hook_ = {};
}

}  // namespace plotwave::app
