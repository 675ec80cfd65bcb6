#pragma once
// The two sprites a particle can draw: one atlas frame, or a run of frames played by the particle's age.
// Geometry is in atlas pixels; a frame's corners sit around the particle's position, shifted by the anchors and
// the frame's pivot.

#include <array>
#include <vector>

#include "particles/AtlasData.h"
#include "particles/IParticleSprite.h"

namespace plotwave::particles {

// One atlas frame; every operation returns the same values whatever the time.
class ParticleSpriteFrame final : public IParticleSprite {
public:
    // `anchorX`, `anchorY` shift the quad against the particle, in frame widths and heights.
    ParticleSpriteFrame(const AtlasData::Frame& frame, float anchorX, float anchorY);

    std::array<platform::Vector2, 4> GetVertices() const override { return vertices_; }
    std::array<platform::Vector2, 4> GetUVs(float) const override { return uvs_; }
    platform::Vector4 GetQuad() const override { return quad_; }
    platform::Vector4 GetFrameRect(float, bool& rotated) const override {
        rotated = rotated_;
        return rect_;
    }

private:
    std::array<platform::Vector2, 4> vertices_;
    std::array<platform::Vector2, 4> uvs_;
    platform::Vector4 quad_;
    platform::Vector4 rect_;
    bool rotated_ = false;
};

// A run of frames in animation order, all with the same anchors. Corners and quad are the first frame's; texture
// points and frame rectangle follow the frame at the asked time.
class AnimatedParticleSprite final : public IParticleSprite {
public:
    // `frames` must not be empty. A `secondsPerFrame` of 0 or less holds the first frame.
    AnimatedParticleSprite(const std::vector<const AtlasData::Frame*>& frames, float anchorX, float anchorY,
                           float secondsPerFrame, bool loop);

    // The whole part of rate x time, in single precision (1 / 0.1 x 0.2 gives 2); past the last frame the last one,
    // or with loop the index modulo the count. Negative and huge times are clamped before the conversion.
    size_t FrameIndex(float time) const;

    std::array<platform::Vector2, 4> GetVertices() const override { return frames_.front().GetVertices(); }
    std::array<platform::Vector2, 4> GetUVs(float time) const override { return frames_[FrameIndex(time)].GetUVs(time); }
    platform::Vector4 GetQuad() const override { return frames_.front().GetQuad(); }
    platform::Vector4 GetFrameRect(float time, bool& rotated) const override {
        return frames_[FrameIndex(time)].GetFrameRect(time, rotated);
    }

private:
    std::vector<ParticleSpriteFrame> frames_;
    float rate_ = 0;
    bool loop_ = false;
};

}  // namespace plotwave::particles
