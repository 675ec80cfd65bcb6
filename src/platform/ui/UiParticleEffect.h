#pragma once
// A one-shot UI particle burst (a celebration over a button, a sparkle on a reward).
#include "platform/ui/Graphic.h"

namespace plotwave::platform::ui {

// A burst of UI particles: plays for `duration` seconds (unscaled when asked), stops on request, and destroys its
// object after the duration when destroyOnFinish holds. Particles are squares spreading from the rectangle's
// centre, fading out over their life.
class UiParticleEffect : public Graphic {
public:
    float duration = 1;
    bool destroyOnFinish = true;
    bool playOnStart = true;
    int particleCount = 12;
    float speed = 100;  // canvas units per second
    float particleSize = 8;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    float Elapsed() const { return elapsed_; }
    void PopulateMesh(DrawList& list) const override;

protected:
    void Start() override {
        if (playOnStart) Play();
    }
    void Update() override;

private:
    bool playing_ = false;
    float elapsed_ = 0;
};

}  // namespace plotwave::platform::ui
