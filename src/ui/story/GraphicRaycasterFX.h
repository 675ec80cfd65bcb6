#pragma once
// The canvas's raycaster with a tap effect: hit testing is the toolkit's, and every new click spawns a copy of the
// tap effect at the pointer, as a child of the raycaster's object on its layer.
//
// A click is a press of the pointer seen by a raycast; its click time is the frame's unscaled time. The toolkit
// raycasts several times per click (the press, the pointer-over-UI test, ...), so an effect plays only for a click
// time later than the last one seen. With the effect switched off clicks are still remembered. Each copy destroys
// itself when its effect ends.

#include <vector>

#include "platform/render/RenderMath.h"
#include "platform/ui/EventSystem.h"

namespace plotwave::ui {

// What a copy of the tap effect is made from (set on the component in the scene).
struct TapEffectTemplate {
    float duration = 0.5f;  // seconds
    int particleCount = 8;
    float speed = 160;       // canvas units per second
    float particleSize = 10;
    platform::Color color{1, 1, 1, 0.8f};
};

class GraphicRaycasterFX : public platform::ui::GraphicRaycaster {
public:
    TapEffectTemplate tapEffect;
    bool effectEnabled = true;

    void Raycast(platform::Vector2 screenPoint, std::vector<platform::ui::RaycastHit>& hits) const override;
    // Effects spawned so far.
    int EffectCount() const { return effects_; }

private:
    void SpawnEffect(platform::Vector2 screenPoint) const;
    mutable double lastClickTime_ = -1;
    mutable int effects_ = 0;
};

}  // namespace plotwave::ui
