/*
 * Precomputes the geometry of atlas frames and picks the frame for a particle's age. An animated
 * sprite holds one ParticleSpriteFrame per frame and forwards to it.
 */
#include "particles/ParticleSprites.h"

#include <cmath>

namespace plotwave::particles {

ParticleSpriteFrame::ParticleSpriteFrame(const AtlasData::Frame& frame, float anchorX, float anchorY) {
    const float w = frame.spriteSourceSize.w;
    const float h = frame.spriteSourceSize.h;
    // Anchor and pivot both at 0.5 centre the quad: a width of 40 gives ox = -20, and the centre
    // offset in quad_ becomes 0.
    const float ox = -(anchorX + frame.pivot.x - 0.5f) * w;
    const float oy = -(anchorY + frame.pivot.y - 0.5f) * h;
    vertices_ = {{{ox, oy + h}, {ox + w, oy + h}, {ox + w, oy}, {ox, oy}}};

    const AtlasData::PosSize& r = frame.frame;
    if (frame.rotated) {
        // The same corners as below, starting one further on, which turns the texture a quarter
        // turn against the vertices.
        uvs_ = {{{r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}, {r.x, r.y + r.h}}};
    } else {
        uvs_ = {{{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}}};
    }
    quad_ = {w / 2, h / 2, w / 2 + ox, h / 2 + oy};
    rect_ = {r.w, r.h, r.x, r.y};
    rotated_ = frame.rotated;
}

AnimatedParticleSprite::AnimatedParticleSprite(const std::vector<const AtlasData::Frame*>& frames, float anchorX,
                                               float anchorY, float secondsPerFrame, bool loop)
    : rate_(secondsPerFrame > 0 ? 1.0f / secondsPerFrame : 0.0f), loop_(loop) {
    frames_.reserve(frames.size());
    for (const AtlasData::Frame* f : frames) frames_.emplace_back(*f, anchorX, anchorY);
}

size_t AnimatedParticleSprite::FrameIndex(float time) const {
    const size_t count = frames_.size();
    // Clamped below 2^31 so the conversion is defined for any age (or a NaN, which fails both tests).
    float steps = rate_ * time;
    if (!(steps > 0)) steps = 0;
    if (steps > 2147483520.0f) steps = 2147483520.0f;
    const auto i = static_cast<size_t>(steps);
    // With 4 frames, step 6 shows frame 2 when looping and frame 3 otherwise.
    if (i < count) return i;
    return loop_ ? i % count : count - 1;
}

}  // namespace plotwave::particles
