/*
 * Lets a pointer drag bones of an armature and lets released bones swing back. Build pairs records
 * with bones, InputPass grabs, drags and frees them, and Spring moves the free ones. All of them
 * work on the bone's own offset, and pointerId_ decides who may write it: TouchMove acts on held
 * bones alone, Spring on free ones alone.
 */
#include "scene2d/nodes/BoneInteraction.h"

#include <algorithm>
#include <cmath>

namespace plotwave::scene2d {

using platform::Vector2;
using platform::dragonbones::Bone;
using platform::dragonbones::OffsetMode;

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kStep = 1.0f / 60;

// r brought into [−π, π).
float Wrap(float r) {
    // fmod keeps the sign of its input, so a negative remainder is lifted by one turn: 1.5π gives
    // 0.5π and then -0.5π, while -1.5π gives -0.5π, lifted to 1.5π, and then 0.5π.
    float m = std::fmod(r + kPi, 2 * kPi);
    if (m < 0) m += 2 * kPi;
    return m - kPi;
}

}  // namespace

// The bone is held by a bare pointer, so the armature must outlive this object; the record is
// shared.
BoneInteraction::BoneInteraction(Bone& bone, std::shared_ptr<const Record> record)
    : bone_(&bone), record_(std::move(record)) {}

std::vector<BoneInteraction> BoneInteraction::Build(platform::dragonbones::Armature& armature,
                                                    const std::vector<std::shared_ptr<Record>>& records) {
    std::vector<BoneInteraction> list;
    for (const std::shared_ptr<Record>& r : records) {
        if (!r || !r->bone) continue;
        Bone* bone = armature.GetBone(*r->bone);
        if (!bone) continue;
        bone->offsetMode = OffsetMode::Additive;
        list.emplace_back(*bone, r);
    }
    std::reverse(list.begin(), list.end());
    return list;
}

void BoneInteraction::InputPass(std::vector<BoneInteraction>& list, const platform::Input& input, bool useTouches,
                                const ToArmature& toArmature) {
    using platform::TouchPhase;
    if (useTouches) {
        for (const platform::Touch& touch : input.Touches()) {
            if (touch.phase == TouchPhase::Stationary) continue;
            // A touch that has just begun goes on to TouchMove below, where its step is zero
            // because TouchStart has set last_ to the same point.
            if (touch.phase == TouchPhase::Began) TouchStart(list, touch.fingerId, toArmature(touch.position));
            auto held = std::find_if(list.begin(), list.end(),
                                     [&](const BoneInteraction& i) { return i.pointerId_ == touch.fingerId; });
            if (held == list.end()) continue;
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) held->Free();
            else held->TouchMove(toArmature(touch.position));
        }
        return;
    }
    // The mouse uses pointer id 0, which counts as held because free is -1. The press is handled
    // before the release, so a click that starts and ends in one frame leaves nothing held.
    if (input.ButtonDown() && input.PointerWithinScreen()) TouchStart(list, 0, toArmature(input.PointerPosition()));
    if (input.ButtonUp())
        for (BoneInteraction& i : list) i.Free();
    bool anyHeld = false;
    for (const BoneInteraction& i : list) anyHeld = anyHeld || i.Held();
    if (!anyHeld) return;
    const Vector2 p = toArmature(input.PointerPosition());
    for (BoneInteraction& i : list) i.TouchMove(p);
}

void BoneInteraction::TouchStart(std::vector<BoneInteraction>& list, int64_t pointer, Vector2 p) {
    for (BoneInteraction& i : list) {
        if (i.Held()) continue;
        if (Bone* parent = i.bone_->Parent()) parent->UpdateGlobalTransform();
        const Record& r = *i.record_;
        const auto& g = i.bone_->Global();
        bool grabbed = false;
        if (const auto& area = r.interactArea) {
            const float left = g.x + area->x - area->w / 2, bottom = g.y + area->y - area->h / 2;
            // The left and bottom edges are inside, the right and top ones outside. With the bone
            // at x = 100, area x = 5 and w = 20, the grab range is 95 up to but not including 115.
            grabbed = left <= p.x && p.x < left + area->w && bottom <= p.y && p.y < bottom + area->h;
        }
        // The circle is a second chance after the rectangle has missed, so a record may use either
        // or both.
        if (!grabbed && r.interactRadius > 0.01f) {
            const float dx = p.x - g.x, dy = p.y - g.y;
            grabbed = dx * dx + dy * dy < r.interactRadius * r.interactRadius;
        }
        if (grabbed) {
            i.pointerId_ = pointer;
            i.last_ = p;
            return;
        }
    }
}

void BoneInteraction::TouchMove(Vector2 p) {
    if (!Held()) return;
    if (Bone* parent = bone_->Parent()) parent->UpdateGlobalTransform();
    const Record& r = *record_;
    platform::dragonbones::BoneOffset& offset = bone_->offset;
    if (r.limitX > 0.01f || r.limitY > 0.01f) {
        const float rotation = bone_->Parent() ? bone_->Parent()->Global().rotation : 0;
        const float s = std::sin(rotation), c = std::cos(rotation);
        // u and v are the offset turned back by the parent's rotation, so that each limit applies
        // along a parent axis; the opposite turn after the clamps restores offset.x and offset.y.
        float u = c * offset.x + s * offset.y;
        float v = c * offset.y - s * offset.x;
        const float g = r.weight * 0.3f;
        // Steps shrink as the offset nears its limit: with limitX 100, u 50 and weight 1, a 10
        // unit drag adds 0.5 * 10 * 0.3 = 1.5. An axis whose limit is 0 gets no step and is
        // clamped to 0.
        u += (r.limitX > 0 ? 1 - std::fabs(u / r.limitX) : 0) * (p.x - last_.x) * g;
        u = std::clamp(u, -std::max(r.limitX, 0.0f), std::max(r.limitX, 0.0f));
        v -= (p.y - last_.y) * (r.limitY > 0 ? 1 - std::fabs(v / r.limitY) : 0) * g;
        v = std::clamp(v, -std::max(r.limitY, 0.0f), std::max(r.limitY, 0.0f));
        offset.x = c * u - s * v;
        offset.y = s * u + c * v;
    }
    if (r.limitR > 0.01f) {
        const auto& b = bone_->Global();
        // Angles count from straight below the bone, with π/2 to its right, so atan2 jumps
        // straight above it. Going from 3.0 to -3.0 is a raw change of -6.0, which Wrap turns into
        // about 0.28.
        const float a1 = std::atan2(p.x - b.x, b.y - p.y);
        const float a0 = std::atan2(last_.x - b.x, b.y - last_.y);
        // The angle change is unwound before the weight scales it, so crossing the line behind the bone is smooth.
        const float r1 = Wrap(offset.rotation - r.weight * Wrap(a1 - a0));
        const float cap = r.limitR * kPi / 180;
        offset.rotation = std::clamp(r1, -cap, cap);
    }
    last_ = p;
}

void BoneInteraction::Spring(float dt) {
    if (Held()) return;
    // Written as a negation so that NaN becomes 0 too, as negative times do.
    if (!(dt > 0)) dt = 0;
    accumulator_ += std::min(dt, 1.0f);
    const float f = record_->wobbleFactor, k = record_->wobbleSpeed;
    platform::dragonbones::BoneOffset& o = bone_->offset;
    // Time short of a full step stays for the next frame: a 0.02 s frame runs one step and keeps
    // about 0.0033 s.
    while (accumulator_ > kStep) {
        // Velocity is in units per step. From rest at offset 10 with factors 0.91 and 0.06, the
        // first step gives velocity -0.6 and offset 9.4, the second -1.11 and 8.29.
        velocity_.x = velocity_.x * f - o.x * k;
        velocity_.y = velocity_.y * f - o.y * k;
        velocity_.z = f * velocity_.z - o.rotation * k;
        o.x += velocity_.x;
        o.y += velocity_.y;
        o.rotation += velocity_.z;
        accumulator_ -= kStep;
    }
}

}  // namespace plotwave::scene2d
