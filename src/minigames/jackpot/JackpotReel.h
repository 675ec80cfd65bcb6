#pragma once
// One reel of the slot machine: every symbol image stacked in a vertical loop inside the reel's rectangle, spun
// freely at a speed in loops per second or rolled onto one symbol.
//
// Position runs 0..1 around the loop; the symbol with index position × n sits at the centre, the others are
// 0.8 × W apart above and below it (W the rectangle's width, n the symbol count) and wrap around. The symbol near
// the centre is scaled by `pulse`.
//
// RollTo(index) takes 1.6 s: 1 s springing (OutElastic) from position 0 over more than one loop onto the symbol,
// 0.2 s pulsing up (InQuad), then onSet, then 0.4 s pulsing back down (OutQuad).

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "story/Timeline.h"

namespace plotwave::minigames::jackpot {

class JackpotReel {
public:
    // One child image per texture under `rect` (named after the texture, pivot at its centre, 100 pixels per unit,
    // native size, not a tap target), then one Update(0). The caller checks that there are textures and that each
    // is wider than 0.
    JackpotReel(platform::ui::RectTransform& rect, const std::vector<std::shared_ptr<platform::Texture>>& textures);
    JackpotReel(const JackpotReel&) = delete;
    JackpotReel& operator=(const JackpotReel&) = delete;

    // Advances the reel's own schedule and its free spin by `dt` seconds and places the symbols.
    void Update(float dt);
    // Clears the schedule; position 0, speed 0, no target, pulse 1; places the symbols.
    void Reset();
    // Spins freely at `loopsPerSecond`; forgets the target.
    void SetSpeed(float loopsPerSecond);
    // Stops the free spin and rolls onto symbol `index`; `onSet` runs 1.2 s in, when the symbol has landed.
    void RollTo(int index, std::function<void()> onSet);
    // True until the roll's schedule has reached its end.
    bool IsRolling() const;

    float Position() const { return position_; }
    int Target() const { return target_; }
    float Speed() const { return speed_; }
    float Pulse() const { return pulse_; }
    size_t SymbolCount() const { return images_.size(); }
    // The symbol image of index i (null once destroyed).
    platform::ui::Image* Symbol(size_t i) const { return images_[i].Get(); }

private:
    float pulse_ = 1;
    std::vector<platform::Ref<platform::ui::Image>> images_;
    platform::Ref<platform::ui::RectTransform> rect_;
    float position_ = 0;
    float speed_ = 0;
    int target_ = -1;
    story::Timeline timeline_;
};

// x − floor(x), kept below 1 where rounding would give 1.
float LoopFraction(float x);

}  // namespace plotwave::minigames::jackpot
