/*
 * Animates a burst from a single clock: Play resets it, Update advances it and marks the mesh
 * stale, and PopulateMesh computes every particle from the elapsed time, so no per-particle state
 * is kept.
 */
#include "platform/ui/UiParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace plotwave::platform::ui {

void UiParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
    SetVerticesDirty();
}

// Update returns early once this has run, so a stopped burst does not destroy its object.
void UiParticleEffect::Stop() {
    playing_ = false;
    SetVerticesDirty();
}

void UiParticleEffect::Update() {
    if (!playing_) return;
    elapsed_ += GetWorld().GetTime().UnscaledDeltaTime();
    SetVerticesDirty();
    if (elapsed_ < duration) return;
    playing_ = false;
    if (destroyOnFinish) Owner().Destroy();
}

void UiParticleEffect::PopulateMesh(DrawList& list) const {
    if (!playing_ || duration <= 0 || particleCount <= 0) return;
    const platform::Rect box = Rect().WorldRect();
    const Vector2 scale = Rect().WorldScale();
    const Vector2 centre{box.x + box.width / 2, box.y + box.height / 2};
    const float t = std::clamp(elapsed_ / duration, 0.0f, 1.0f);
    Color color = GetColor();
    color.a *= 1 - t;
    for (int i = 0; i < particleCount; ++i) {
        // Even spacing round a circle: 12 particles sit 30 degrees apart. At speed 100, after 0.5
        // s, each is 50 units out before scaling.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(particleCount);
        const float distance = speed * elapsed_;
        const Vector2 at{centre.x + std::cos(angle) * distance * scale.x, centre.y + std::sin(angle) * distance * scale.y};
        const float half = particleSize / 2;
        list.AddQuad({at.x - half * scale.x, at.y - half * scale.y, particleSize * scale.x, particleSize * scale.y},
                     {0, 0, 1, 1}, color);
    }
}

}  // namespace plotwave::platform::ui
