#pragma once
// Two plain renderers over the same particle list: MeshUpdateRenderer rebuilds one mesh of quads per frame (the
// reference the batched renderer is checked against), DebugPointRenderer draws one point per particle. Both add a
// MeshRenderer and a MeshFilter to their object; their arrays only grow, so a steady count allocates nothing.

#include <memory>
#include <vector>

#include "particles/IParticleRenderer.h"
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace plotwave::particles {

class MeshUpdateRenderer final : public platform::Component, public IParticleRenderer {
public:
    // Shader "Player/Particles MeshUpdate" with `texture` as the main texture.
    void Initialize(std::shared_ptr<platform::Texture> texture);

    // Per particle four corners (x, y, blend factor), rotated and scaled by the particle's size, with the
    // sprite's texture points at the particle's age (atlas pixels) and its colour; no particles disable the drawing.
    void UpdateParticles(std::span<const Particle> particles) override;
    void SetVisible(bool visible) override;
    void SetColor(platform::Color colour, float saturation) override;
    void Release() override;

    const std::shared_ptr<platform::Mesh>& GetMesh() const { return mesh_; }

private:
    platform::MeshRenderer* renderer_ = nullptr;
    std::shared_ptr<platform::Mesh> mesh_;
    std::vector<platform::Vector3> vertices_;
    std::vector<platform::Vector2> uvs_;
    std::vector<platform::Color> colours_;
    std::vector<uint32_t> indices_;
    bool saturationOn_ = false;
};

class DebugPointRenderer final : public platform::Component, public IParticleRenderer {
public:
    // Shader "Player/Particles Debug", no texture.
    void Initialize();

    // One point per particle at (x, y, 0) in its colour; drawn exactly when there is at least one particle.
    void UpdateParticles(std::span<const Particle> particles) override;
    void SetVisible(bool visible) override;
    void SetColor(platform::Color, float) override {}
    void Release() override;

    const std::shared_ptr<platform::Mesh>& GetMesh() const { return mesh_; }

private:
    platform::MeshRenderer* renderer_ = nullptr;
    std::shared_ptr<platform::Mesh> mesh_;
    std::vector<platform::Vector3> vertices_;
    std::vector<platform::Color> colours_;
    std::vector<uint32_t> indices_;
};

}  // namespace plotwave::particles
