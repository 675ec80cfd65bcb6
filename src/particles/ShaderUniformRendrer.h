#pragma once
// The effect's renderer: up to 170 particles per draw, handed to the shader "Player/Particles ShaderUniform" as
// three uniform arrays of vec4 over one fixed template mesh of 170 quads (a vertex's z is its quad's slot):
//   _BufferA[q] = half width, half height (scaled by the particle's size; swapped for a quarter-turned frame),
//                 centre x, centre y in the effect's local space
//   _BufferB[q] = the frame rectangle w, h, x, y in atlas pixels
//   _BufferC[q] = rotation in radians (+ pi/2 for a quarter-turned frame), blend factor, packed RGB, alpha
// The three arrays take 8,160 bytes, inside the 16 KB of one GLES 3 uniform block, which is why a batch is 170.
//
// Per frame nothing is allocated once the particle count has been reached before: every batch has its own
// property block (a queued draw reads its block when the cameras render), kept and rewritten in place; the last,
// partial batch draws the same template with a shorter index range. Full batches of a frame are drawn 0.001
// nearer each (world z decreasing), the partial batch last.

#include <memory>
#include <vector>

#include "particles/IParticleRenderer.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace plotwave::particles {

// The particle colour's red, green and blue, each clamped to [0, 1], scaled by 255 and rounded half to even, as
// r + 256 g + 65536 b (exact in a float).
float PackColour(const platform::Color& colour);
// Sets the material's "_Color" and "_Saturation"; a saturation other than 1 enables "SATURATION" once, for good
// (`keywordOn` remembers it).
void ApplyParticleColour(platform::Material& material, platform::Color colour, float saturation, bool& keywordOn);

class ShaderUniformRendrer final : public platform::Component, public IParticleRenderer {
public:
    static constexpr int kBatchSize = 170;

    // Makes the material (shader "Player/Particles ShaderUniform", main texture `texture`) and the template mesh.
    void Initialize(std::shared_ptr<platform::Texture> texture);

    void UpdateParticles(std::span<const Particle> particles) override;
    void SetVisible(bool visible) override;
    // Sets "_Color" and "_Saturation"; a saturation other than 1 turns the keyword "SATURATION" on, for good.
    void SetColor(platform::Color colour, float saturation) override;
    void Release() override;

    const std::shared_ptr<platform::Material>& GetMaterial() const { return material_; }
    const std::shared_ptr<platform::Mesh>& TemplateMesh() const { return mesh_; }

private:
    // The block of batch `batch`, made on first use with its three arrays at full length.
    platform::PropertySheet& Block(size_t batch);
    void Draw(size_t batch, int quads, float z);

    std::shared_ptr<platform::Material> material_;
    std::shared_ptr<platform::Mesh> mesh_;
    std::vector<std::shared_ptr<platform::PropertySheet>> blocks_;
    bool saturationOn_ = false;
    platform::Matrix4x4 matrix_;
};

}  // namespace plotwave::particles
