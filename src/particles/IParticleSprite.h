#pragma once
// What a particle draws: one quad cut from the bundle's atlas image. One sprite is shared by every particle of an
// emitter (and outlives the emitter while its particles live), so it holds no per-particle state: an animated
// sprite is asked with the particle's age.

#include <array>

#include "platform/core/Math.h"

namespace plotwave::particles {

class IParticleSprite {
public:
    virtual ~IParticleSprite() = default;

    // The quad's corners, in the order top-left, top-right, bottom-right, bottom-left, in atlas pixels.
    virtual std::array<platform::Vector2, 4> GetVertices() const = 0;
    // The texture points matching the corners at `time` (the particle's age), in atlas pixels.
    virtual std::array<platform::Vector2, 4> GetUVs(float time) const = 0;
    // Half width, half height, and the x and y offset of the quad's centre from the particle's position.
    virtual platform::Vector4 GetQuad() const = 0;
    // The frame rectangle (w, h, x, y) in atlas pixels at `time`; `rotated` tells whether the atlas stores the
    // frame turned by a quarter turn.
    virtual platform::Vector4 GetFrameRect(float time, bool& rotated) const = 0;
};

}  // namespace plotwave::particles
