/*
 * Lays out a looping strip of symbols from one number, `position_`, which either the free spin or
 * the roll's schedule moves. Both feed Update, so nothing moves unless it is called each frame.
 * RollTo and Reset clear the schedule before reusing it, which also drops an `onSet` that has not
 * run yet.
 */
#include "minigames/jackpot/JackpotReel.h"

#include <cmath>
#include <utility>

#include "platform/core/World.h"
#include "platform/render/Sprite.h"

namespace plotwave::minigames::jackpot {

using platform::ui::Image;
using platform::ui::RectOf;
using platform::ui::RectTransform;

float LoopFraction(float x) {
    // A NaN or infinity becomes 0, so it cannot stay in a position that is fed back each frame.
    if (!std::isfinite(x)) return 0;
    const float f = x - std::floor(x);
    // For a tiny negative x such as -1e-9, x + 1 rounds to exactly 1.0f, which belongs at 0.
    return f < 1.0f ? f : 0.0f;
}

JackpotReel::JackpotReel(RectTransform& rect, const std::vector<std::shared_ptr<platform::Texture>>& textures)
    : rect_(&rect) {
    images_.reserve(textures.size());
    for (const auto& texture : textures) {
        platform::SceneObject* object = rect.GetWorld().CreateObject(texture->Name(), &rect.Owner());
        RectTransform& symbolRect = RectOf(*object);
        symbolRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        symbolRect.SetPivot({0.5f, 0.5f});
        Image* image = object->AddComponent<Image>();
        image->SetSprite(platform::Sprite::Whole(texture, {0.5f, 0.5f}, 100));
        image->raycastTarget = false;
        image->SetNativeSize();
        images_.emplace_back(image);
    }
    Update(0);
}

void JackpotReel::Update(float dt) {
    timeline_.Advance(dt);
    // Runs after the schedule, so a roll's new position is placed in the same frame; RollTo zeroes
    // the speed so that nothing is added to it here.
    position_ = LoopFraction(position_ + speed_ * dt);
    RectTransform* rect = rect_.Get();
    if (!rect || images_.empty()) return;
    const float width = rect->GetRect().width;
    const float n = static_cast<float>(images_.size());
    const float span = width * n * 0.8f;
    for (size_t i = 0; i < images_.size(); ++i) {
        Image* image = images_[i].Get();
        if (!image) continue;
        // Adding and removing 0.5 gives the shorter way round, in [-0.5, 0.5). With 8 symbols at
        // position 0.25, symbol 2 gets 0 and symbol 7 gets -0.375, three places below.
        const float offset = LoopFraction(static_cast<float>(i) / n - position_ + 0.5f) - 0.5f;
        const float y = span * offset;
        RectTransform& symbolRect = image->Rect();
        const float own = symbolRect.GetRect().width;
        float scale = own > 0 ? 0.7f * width / own : 0.0f;
        // The limit is 0.24 of the reel's width against a spacing of 0.8, so at most one symbol
        // pulses.
        if (std::fabs(y) < span * 0.3f / n) scale *= pulse_;
        symbolRect.SetAnchoredPosition({0, y});
        symbolRect.SetLocalScale({scale, scale, 1});
    }
}

void JackpotReel::Reset() {
    timeline_.Clear();
    position_ = 0;
    speed_ = 0;
    target_ = -1;
    pulse_ = 1;
    Update(0);
}

void JackpotReel::SetSpeed(float loopsPerSecond) {
    target_ = -1;
    speed_ = loopsPerSecond;
}

void JackpotReel::RollTo(int index, std::function<void()> onSet) {
    speed_ = 0;
    target_ = index;
    const float p = static_cast<float>(index) / static_cast<float>(images_.size());
    timeline_.Clear();
    timeline_.AddEasedLerp(std::nullopt, 0, 1, story::EaseType::OutElastic,
                           [this, p](float k) { position_ = LoopFraction((p + 1) * k); });
    timeline_.AddEasedLerp(std::nullopt, 1, 0.2f, story::EaseType::InQuad,
                           [this](float k) { pulse_ = 1 + 0.1f * k; });
    timeline_.AddEvent(std::nullopt, 1.2f, [onSet = std::move(onSet)](float) {
        if (onSet) onSet();
    });
    timeline_.AddEasedLerp(std::nullopt, 1.2f, 0.4f, story::EaseType::OutQuad,
                           [this](float k) { pulse_ = 1 + 0.1f * (1 - k); });
}

// Stays true for 0.4 s after `onSet`, and a free spin alone does not count.
bool JackpotReel::IsRolling() const { return timeline_.GetRemaining() > 0; }

}  // namespace plotwave::minigames::jackpot
