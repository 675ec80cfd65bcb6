#pragma once
// What draws an effect's particles, once per frame. The effect always uses ShaderUniformRendrer; the others draw
// the same particles another way (a rebuilt mesh, one point each) and serve as references.

#include <span>

#include "platform/render/RenderMath.h"

namespace plotwave::particles {

class Particle;

class IParticleRenderer {
public:
    virtual ~IParticleRenderer() = default;

    // Draws the living particles for this frame only; a frame without the call shows nothing of them.
    virtual void UpdateParticles(std::span<const Particle> particles) = 0;
    // Turns the renderer's object on or off.
    virtual void SetVisible(bool visible) = 0;
    // The material tint and the saturation (1 leaves colours as they are).
    virtual void SetColor(platform::Color colour, float saturation) = 0;
    // Destroys the renderer's object.
    virtual void Release() = 0;
};

}  // namespace plotwave::particles
