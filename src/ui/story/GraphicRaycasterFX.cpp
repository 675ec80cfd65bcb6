/*
 * Adds a short particle effect at the pointer to the toolkit's hit testing. Raycast lets the base
 * class fill the hits, then uses the frame's time to tell a new press from a repeated raycast, and
 * SpawnEffect builds the object. Raycast is const, so the remembered time and the counter are
 * mutable.
 */
#include "ui/story/GraphicRaycasterFX.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiParticleEffect.h"

namespace plotwave::ui {

void GraphicRaycasterFX::Raycast(platform::Vector2 screenPoint, std::vector<platform::ui::RaycastHit>& hits) const {
    GraphicRaycaster::Raycast(screenPoint, hits);
    if (!platform::Input::Current().ButtonDown()) return;
    const double clickTime = GetWorld().GetTime().UnscaledElapsed();
    // A second raycast in the same frame has the same time, say 12.5 <= 12.5, and stops here. The
    // initial -1 lets a click at time 0 through.
    if (clickTime <= lastClickTime_) return;
    lastClickTime_ = clickTime;
    if (effectEnabled) SpawnEffect(screenPoint);
}

void GraphicRaycasterFX::SpawnEffect(platform::Vector2 screenPoint) const {
    platform::SceneObject& parent = Owner();
    platform::SceneObject* copy = GetWorld().CreateObject("TapEffect", &parent);
    copy->SetLayer(parent.Layer());
    platform::ui::RectTransform& rect = platform::ui::RectOf(*copy);
    rect.SetSizeDelta({0, 0});
    if (const platform::ui::RectTransform* parentRect = platform::ui::RectTransform::Of(parent)) {
        // Anchored at the parent's pivot, so the anchored position is the offset from it in the parent's units.
        rect.SetAnchors(parentRect->Pivot(), parentRect->Pivot());
        const platform::Vector2 origin = parentRect->WorldPivot();
        const platform::Vector2 scale = parentRect->WorldScale();
        // Example: pointer x 300, pivot x 100 and scale 2 give 100 units. A zero scale gives 0
        // instead of a division by zero.
        rect.SetAnchoredPosition({scale.x != 0 ? (screenPoint.x - origin.x) / scale.x : 0,
                                  scale.y != 0 ? (screenPoint.y - origin.y) / scale.y : 0});
    }
    platform::Vector3 position = copy->GetTransform().LocalPosition();
    position.z = 1;
    copy->GetTransform().SetLocalPosition(position);
    auto* effect = copy->AddComponent<platform::ui::UiParticleEffect>();
    effect->raycastTarget = false;
    // Automatic start is off so that Play starts the effect once all its values are set.
    effect->playOnStart = false;
    effect->destroyOnFinish = true;
    effect->duration = tapEffect.duration;
    effect->particleCount = tapEffect.particleCount;
    effect->speed = tapEffect.speed;
    effect->particleSize = tapEffect.particleSize;
    effect->SetColor(tapEffect.color);
    effect->Play();
    ++effects_;
}

}  // namespace plotwave::ui
